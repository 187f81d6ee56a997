#pragma once

// The browse screens among real parts: the navigation fixture's engine on a temporary library and window,
// the web-API fake answering the station directory, the browse pages as the library builds them, and a
// host window for a screen or for a column beside a result list.
#include "oc_NavigationFixture.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ModalAnswerer.h"

#include <map>
#include <string>

namespace oc::test
{

// The answers of the library to the requests a test sends with its own context.
class PreparedPages : public ILibrary::Listener
{
public:
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                               ReferenceCountedObjectPtr<IOVNode> result) override
    {
        if (context == this)
            pages.push_back(result);
    }
    std::vector<ReferenceCountedObjectPtr<IOVNode>> pages;
};

// The application's commands of the browse columns; it writes down what it performs.
class BrowseCommandTarget : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& ids) override { ids.addArray({ 0x203000, 0x203010, 0x203030, 0x203040 }); }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("New " + juce::String::toHexString(id), {}, "File", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        performed.push_back(info.commandID);
        return true;
    }
    std::vector<int> performed;
};

// A window of its own holding the components a test shows, side by side from the left in the given widths
// (the last one takes the rest).
class BrowseHostWindow : public juce::Component
{
public:
    BrowseHostWindow(int width, int height)
    {
        setOpaque(true);
        setBounds(20, 20, width, height);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    void show(juce::Component& component, int width = -1)
    {
        parts.push_back({ &component, width });
        addAndMakeVisible(component);
        resized();
    }

    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }

    void resized() override
    {
        int x = 0;
        for (const auto& part : parts)
        {
            const int width = part.width < 0 ? getWidth() - x : part.width;
            part.component->setBounds(x, 0, width, getHeight());
            x += width;
        }
    }

private:
    struct Part
    {
        juce::Component* component;
        int width;
    };
    std::vector<Part> parts;
};

class BrowseFixture : public NavigationFixture
{
protected:
    static constexpr const char* stationsPath = "/api/stations/get";

    explicit BrowseFixture(bool light = false) : NavigationFixture(light)
    {
        WebAPI::Init("org.orvane.Orvane", "3.2", "en");
        commands.registerAllCommandsForTarget(&browseCommands);
        commands.setFirstCommandTarget(&browseCommands);
        library->addListener(&preparedPages, *coreView);
    }

    ~BrowseFixture() override
    {
        closeHost();
        library->removeListener(&preparedPages);
    }

    // The screen is told to close first, as the main panel does, then goes with the window.
    void closeHost()
    {
        if (screen != nullptr)
            screen->aboutToClose();
        for (auto& part : parts)
            if (auto* listening = dynamic_cast<IListeningComponent*>(part.get()))
                listening->aboutToClose();
        coreView->flush();
        host.reset();
        screen.reset();
        parts.clear();
        coreView->flush();
    }

    // The browse page the library builds for the request.
    ReferenceCountedObjectPtr<IOVNode> page(void (ILibrary::*request)(void*, ReferenceCountedObjectPtr<IOVNode>))
    {
        const size_t before = preparedPages.pages.size();
        (library.get()->*request)(&preparedPages, nullptr);
        EXPECT_TRUE(pumpUntil([&] { return preparedPages.pages.size() > before; }));
        return preparedPages.pages.size() > before ? preparedPages.pages.back() : nullptr;
    }

    ReferenceCountedObjectPtr<IOVListView> pageView(void (ILibrary::*request)(void*, ReferenceCountedObjectPtr<IOVNode>))
    {
        return library->createIListView(*coreView, page(request), false);
    }

    template <typename Lookup> static ReferenceCountedObjectPtr<Lookup> lookup(const std::string& name)
    {
        auto made = Lookup::New(name, "", "", "");
        made->initDefaults();
        return made;
    }

    BrowseHostWindow& openHost(int width = 1270, int height = 800)
    {
        host = std::make_unique<BrowseHostWindow>(width, height);
        return *host;
    }

    // A part the fixture keeps, shown in the host window at that width (-1: the rest).
    template <typename Part> Part& showPart(std::unique_ptr<Part> part, int width = -1)
    {
        Part& shown = *part;
        parts.push_back(std::move(part));
        host->show(shown, width);
        return shown;
    }

    // One page of the directory: stations first + 1 .. of the total, as many as asked for.
    static std::string stationsReply(int first, int count, int total)
    {
        std::string entities;
        for (int i = 0; i < count; ++i)
        {
            const int id = first + i + 1;
            entities += (i > 0 ? "," : "") + std::string(R"({"t":1,"id":)") + std::to_string(1000 + id) +
                        R"(,"tx":"Station )" + std::to_string(id) + "\"}";
        }
        return R"({"s":true,"r":{"t":11,"to":)" + std::to_string(total) + R"(,"entities":[)" + entities + "]}}";
    }

    // The directory holds that many stations and answers each call with the page it asks for.
    void serveStations(int total)
    {
        api.route(stationsPath,
                  [total](const WebAPICall& call)
                  {
                      const int first = std::max(0, std::atoi(call.field("si").c_str()) - 1);
                      const int max = std::max(1, std::atoi(call.field("mr").c_str()));
                      const int count = std::max(0, std::min(max, total - first));
                      return WebAPIReply { 200, "application/json", stationsReply(first, count, total) };
                  });
    }

    // A mount of the navigation fixture's loopback server that streams a tone with a stream title.
    std::string streamingMount(const std::string& mount)
    {
        const std::filesystem::path file = home.home() / ("tone" + std::to_string(++tones) + ".mp3");
        ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=20", "-c:a", "libmp3lame", "-b:a",
                 "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        IcyStream stream;
        stream.audio = readFileBytes(file);
        stream.titles = { "Artist One - Song One" };
        server.icyStream(mount, stream);
        return server.url(mount);
    }

    // A station of the library that streams from the loopback server, made a favourite.
    ReferenceCountedObjectPtr<Radio> addStreamingFavorite(const std::string& name, const std::string& mount)
    {
        auto station = Radio::New();
        station->setName(name);
        std::vector<RadioStream> streams(1);
        streams[0].Url(streamingMount(mount));
        station->Streams(streams);
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        library->toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource>(station.get()));
        return station;
    }

    // The source's recording flags on the real transport, once they hold.
    bool waitForRecording(const ReferenceCountedObjectPtr<OVTrackSource>& source, bool recording, bool split,
                          bool background)
    {
        return pumpUntil(
            [&]
            {
                bool r = false, p = false, b = false, s = false;
                transport().getRecordingFlags(source, r, p, b, s);
                return r == recording && (!recording || (s == split && b == background));
            });
    }

    // Stores the station through the library and makes it a favourite.
    ReferenceCountedObjectPtr<Radio> addFavoriteStation(const std::string& name)
    {
        auto station = addStation(name);
        library->toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource>(station.get()));
        return station;
    }

    // The names of the entries of a list view, in order.
    static std::vector<std::string> names(const ReferenceCountedObjectPtr<IOVListView>& view)
    {
        std::vector<std::string> shown;
        for (size_t i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            shown.push_back(view->getEntry(i)->getName());
        return shown;
    }

    // Real pointer moves on the X server, through XTest as a user's mouse.
    static void movePointer(juce::Point<int> screen)
    {
        juce::ChildProcess xdotool;
        ASSERT_TRUE(xdotool.start(juce::StringArray { "xdotool", "mousemove", juce::String(screen.x), juce::String(screen.y) }));
        xdotool.waitForProcessToFinish(5000);
    }

    // Points at the component and waits until the program sees the pointer there.
    void pointAt(juce::Component& component, juce::Point<int> offset)
    {
        movePointer(component.localPointToGlobal(offset));
        pumpUntil(
            [&]
            {
                auto* under = juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
                return under == &component || component.isParentOf(under);
            },
            std::chrono::seconds(2));
        pumpBriefly();
    }

    // The row component of a tree's entry, once made and laid out.
    template <typename Row> Row* treeRow(juce::TreeView& tree, int index)
    {
        Row* found = nullptr;
        pumpUntil(
            [&]
            {
                juce::TreeViewItem* root = tree.getRootItem();
                juce::TreeViewItem* item = root != nullptr && index >= 0 ? root->getSubItem(index) : nullptr;
                if (item != nullptr)
                    tree.scrollToKeepItemVisible(item);
                juce::Component* wrapper = item != nullptr ? tree.getItemComponent(item) : nullptr;
                found = wrapper != nullptr && wrapper->getNumChildComponents() > 0
                            ? dynamic_cast<Row*>(wrapper->getChildComponent(0))
                            : nullptr;
                return found != nullptr && found->getWidth() > 0;
            },
            std::chrono::seconds(20));
        return found;
    }

    static int indexOfEntry(const ReferenceCountedObjectPtr<IOVListView>& view, const std::string& name)
    {
        for (size_t i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            if (view->getEntry(i)->getName() == name)
                return static_cast<int>(i);
        return -1;
    }

    int tones = 0;
    FakeWebAPI api;
    BrowseCommandTarget browseCommands;
    PreparedPages preparedPages;
    std::unique_ptr<BrowseHostWindow> host;
    std::unique_ptr<ListeningComponent> screen;
    // Columns and result views a test shows without a screen; told to close before they go.
    std::vector<std::unique_ptr<juce::Component>> parts;
    ModalAnswerer answerer;
};

} // namespace oc::test
