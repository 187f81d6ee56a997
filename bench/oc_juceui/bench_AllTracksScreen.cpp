// The "Tracks" screen over a library of 100,000 recordings in a temporary home (the rows built once per run
// as the track repository's benchmark builds them), on the real engine root, painted into images: no
// display is needed. Measured: the screen's opening, from its creator to the first page of rows laid out
// and painted, and one page down with its painting. The counter "ratio" of each is its median time over the
// median of the track view's own building of the same rows with a real sort (TrackViewImp::createArray by
// artist: the list is held in title order, which the view finds sorted and does not sort), both timed in
// the same run, alternating. The aims: opening 1.5 or less, a page down 0.1 or less.

#include "../oc_data/oc_BenchAllTracksRows.h"

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_engine/core/oc_OVCoreImp.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_TrackViewImp.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksDetailsPanel.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksPanel.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include "coreaudio/oc_VirtualAudio.h"
#include "systemconfiguration/oc_Reachability.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <vector>
#include <memory>
#include <stdexcept>
#include <string>

namespace
{

using namespace oc;

constexpr int kScreenTracks = 100000;
constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The library's answer to the page request made with this context.
class AllTracksPageAnswer : public ILibrary::Listener
{
public:
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                               ReferenceCountedObjectPtr<IOVNode> result) override
    {
        if (context == this)
            page = result;
    }
    ReferenceCountedObjectPtr<IOVNode> page;
};

class LibraryLoaded : public IOVCore::Listener
{
public:
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> loaded) override { library = loaded; }
    ReferenceCountedObjectPtr<ILibrary> library;
};

// A temporary home whose main database holds the rows, the engine root on it with the library open, and the
// all-tracks page and lookup as the library fills them for the main menu's entry.
class ScreenBenchLibrary
{
public:
    ScreenBenchLibrary()
    {
        folder = bench::makeBenchFolder("oc_bench_screen_");
        pointHomeAt(folder);
        IOVCore::GlobalInit();
        const File dataFolder = File::getSpecialLocation(File::userApplicationDataDirectory);
        dataFolder.createDirectory();
        {
            auto created = OrvaneDatabase::Create(dataFolder.getChildFile("Orvane.db").getFullPathName());
            created->ExecNonQuery("PRAGMA synchronous=OFF");
            created->InitInternal(created->getDatabaseSQL());
            bench::fillAllTracksRows(created->handle(), { kScreenTracks, 2000, 10000 });
            created->CloseImpl();
        }
        const std::filesystem::path storage = folder / "Storage";
        std::filesystem::create_directories(storage / "medias");
        bench::writeAllTracksMediaFiles(storage / "medias", kScreenTracks);
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (folder / "Music").string());
        Options::StorageDirectory(File(storage.string()));
        SystemInfo::setStorageDirectory(File(storage.string()));
        VirtualAudio::reset();
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        openEngine();
        prepareAllTracksPage();
    }

    ~ScreenBenchLibrary()
    {
        library->removeListener(&pageAnswer);
        lookup = nullptr;
        page = nullptr;
        library = nullptr;
        loaded.library = nullptr;
        coreView->core->removeListener(&loaded);
        coreView->core->shutdown();
        coreView->flush();
        coreView.reset();
        reachability->Close();
        reachability = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        VirtualAudio::reset();
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
        IOVCore::GlobalShutdown();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // Runs the message loop until the condition holds; throws when it never does.
    void pumpUntil(const std::function<bool()>& holds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        while (!holds())
        {
            if (std::chrono::steady_clock::now() > end)
                throw std::runtime_error("the screen bench waited in vain");
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        }
    }

    // The screen as the shell makes it: a new list view on the page and a new track view sorted by title.
    std::unique_ptr<ListeningComponent> createScreen()
    {
        auto trackView = library->createITrackView(*coreView, coreView->getIMixer());
        trackView->filterAndSort("", false, TrackRefColumn::title, true);
        auto screen = ShellScreens::get().createBrowseAllTracksPanel(
            *coreView, library, library->createIListView(*coreView, page, false), trackView, lookup);
        // As the main panel places a new page at once.
        screen->setBounds(0, 0, kScreenWidth, kScreenHeight);
        return screen;
    }

    void closeScreen(std::unique_ptr<ListeningComponent> screen)
    {
        screen->aboutToClose();
        screen.reset();
        coreView->flush();
    }

    // The rows of the list as the track view builds them, sorted for real.
    double secondsOfRowBuilding()
    {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(
            TrackViewImp::createArray(lookup->getTrackList(), "", false, TrackRefColumn::artist, true, nullptr));
        return secondsSince(start);
    }

    std::unique_ptr<CoreView> coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<AllTracksLookup> lookup;
    ReferenceCountedObjectPtr<IOVNode> page;

private:
    static void pointHomeAt(const std::filesystem::path& home)
    {
        setenv("HOME", home.c_str(), 1);
        for (const char* variable : { "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME" })
        {
            const std::filesystem::path sub = home / variable;
            std::filesystem::create_directories(sub);
            setenv(variable, sub.c_str(), 1);
        }
        // Nothing leaves the machine: every web service is a closed loopback port.
        for (const char* origin : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                                    "ORVANE_APPLE_MUSIC_ORIGIN", "ORVANE_ANALYTICS_APP_URL" })
            setenv(origin, "http://127.0.0.1:9", 1);
        setenv("OC_COREAUDIO_HIDE_ALSA", "1", 1);
    }

    void openEngine()
    {
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        coreView = std::make_unique<CoreView>(
            nullptr,
            [this](OCGuiCallQueue& queue, ReferenceCountedObjectPtr<BufferPoolHolder> pool,
                   ReferenceCountedObjectPtr<LogProvider> log, ReferenceCountedObjectPtr<VoteProvider> tracker,
                   ReferenceCountedObjectPtr<IAudioMixer> mixer)
            {
                return ReferenceCountedObjectPtr<IOVCore>(
                    new OVCoreImp(queue, pool, log, tracker, mixer,
                                  ReferenceCountedObjectPtr<INetworkReachabilityProvider>(reachability.get())));
            });
        coreView->core->addListener(&loaded, *coreView);
        coreView->core->openLibrary(Options::DatabaseFile().getFullPathName());
        pumpUntil([&] { return loaded.library != nullptr; });
        library = loaded.library;
        library->addListener(&pageAnswer, *coreView);
    }

    void prepareAllTracksPage()
    {
        lookup = AllTracksLookup::New("Tracks", "", "", "");
        lookup->initDefaults();
        auto entry = OVNode::New(OVBrowseNodeData::New(NodeKind::browseAllTracks,
                                                       ReferenceCountedObjectPtr<OVNodeData>(lookup.get()), "Tracks", "",
                                                       "", ""));
        library->getBrowseAllTracks(&pageAnswer, ReferenceCountedObjectPtr<IOVNode>(entry.get()));
        pumpUntil([&] { return pageAnswer.page != nullptr; });
        page = pageAnswer.page;
        if (lookup->getTrackList() == nullptr)
            throw std::runtime_error("no all-tracks list");
        // The page comes with the head of the list; the rest loads behind it.
        pumpUntil([&] { return lookup->getTrackList()->getCount() == kScreenTracks; });
    }

    std::filesystem::path folder;
    OVLookAndFeel theme;
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    LibraryLoaded loaded;
    AllTracksPageAnswer pageAnswer;
};

std::unique_ptr<ScreenBenchLibrary>& benchSlot()
{
    static std::unique_ptr<ScreenBenchLibrary> slot;
    return slot;
}

ScreenBenchLibrary& benchLibrary()
{
    auto& slot = benchSlot();
    if (slot == nullptr)
        slot = std::make_unique<ScreenBenchLibrary>();
    return *slot;
}

TrackListBox& tableOf(ListeningComponent& screen)
{
    return dynamic_cast<BrowseAllTracksPanel&>(screen).getDetailsPanel().getTable();
}

// Once the table holds every row (its first page laid out with them), the screen is painted.
void layOutAndPaint(ScreenBenchLibrary& bench, ListeningComponent& screen)
{
    TrackListBox& table = tableOf(screen);
    bench.pumpUntil([&] { return table.getNumRows() == kScreenTracks; });
    benchmark::DoNotOptimize(screen.createComponentSnapshot(screen.getLocalBounds()));
}

void BM_AllTracksScreenOpen(benchmark::State& state)
{
    ScreenBenchLibrary& bench = benchLibrary();
    // Fonts, icons and the look's caches are made before the first measured opening.
    for (int i = 0; i < 2; ++i)
    {
        auto warm = bench.createScreen();
        layOutAndPaint(bench, *warm);
        bench.closeScreen(std::move(warm));
    }
    std::vector<double> opens;
    std::vector<double> rows;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        auto screen = bench.createScreen();
        layOutAndPaint(bench, *screen);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        opens.push_back(seconds);
        bench.closeScreen(std::move(screen));
        rows.push_back(bench.secondsOfRowBuilding());
    }
    state.counters["ratio"] = median(opens) / median(rows);
}

void BM_AllTracksScreenPageDown(benchmark::State& state)
{
    ScreenBenchLibrary& bench = benchLibrary();
    auto screen = bench.createScreen();
    layOutAndPaint(bench, *screen);
    TrackListBox& table = tableOf(*screen);
    juce::Viewport& viewport = *table.getViewport();
    const int bottom = viewport.getViewedComponent()->getHeight() - viewport.getViewHeight();
    std::vector<double> pages;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const int next = viewport.getViewPositionY() + viewport.getViewHeight();
        viewport.setViewPosition(0, next > bottom ? 0 : next);
        // A page down changes the table only: that is what gets painted again.
        benchmark::DoNotOptimize(table.createComponentSnapshot(table.getLocalBounds()));
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        pages.push_back(seconds);
    }
    bench.closeScreen(std::move(screen));
    std::vector<double> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(bench.secondsOfRowBuilding());
    state.counters["ratio"] = median(pages) / median(rows);
}

} // namespace

BENCHMARK(BM_AllTracksScreenOpen)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllTracksScreenPageDown)->UseManualTime()->Unit(benchmark::kMillisecond);

// JUCE's message loop runs on the main thread for the whole run; the library goes before it ends.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        benchmark::RunSpecifiedBenchmarks();
        benchSlot().reset();
    }
    benchmark::Shutdown();
    return 0;
}
