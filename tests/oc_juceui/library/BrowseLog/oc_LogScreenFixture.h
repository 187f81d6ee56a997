/*
 * Runs the log page on a complete engine and gives tests the means to wait for it. The constructor
 * points the services at a local server, builds the core around the fixture's own log provider and
 * loads the library; openScreen() puts the page into a window and closeScreen() takes it away.
 * Queries are answered later, so the helpers pump the GUI queue and the message loop until a
 * recorded answer arrives. LogAnswers keeps each answer with its requester, from which settled()
 * works out whether the screen still waits.
 */
#pragma once

// The "Log" screen among real parts: the real engine root on a temporary home whose event log provider
// dates its entries by a manual clock, the library's log page and a lookup with the defaults, in a window
// on the virtual X server.
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_OVCoreImp.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogDetailsPanel.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogEntries.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogNavigationPanel.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogPanel.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ManualClock.h"
#include "support/oc_ModalAnswerer.h"
#include "support/oc_TempHome.h"

#include "coreaudio/oc_VirtualAudio.h"
#include "systemconfiguration/oc_Reachability.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

// The library's answers to the page requests made with this context.
class LogPageAnswers : public ILibrary::Listener
{
public:
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                               ReferenceCountedObjectPtr<IOVNode> result) override
    {
        // The fixture passes this listener's own address as the context, so answers to requests of
        // the screen or other parts are left out.
        if (context == this)
            pages.push_back(result);
    }
    std::vector<ReferenceCountedObjectPtr<IOVNode>> pages;
};

// Every answer of the event log, whoever asked.
class LogAnswers : public LogProvider::Listener
{
public:
    // Answers to other requesters arrive here as well, so the requester is stored with the rows;
    // settled() picks the screen's own by it.
    void onGetLogFinished(void* requester, std::vector<Log> rows) override { answers.push_back({ requester, rows }); }
    void onLogChanged() override { ++changes; }

    struct Answer
    {
        void* requester;
        std::vector<Log> rows;
    };
    std::vector<Answer> answers;
    int changes = 0;
};

// A window of its own whose one child fills it.
class LogScreenWindow : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }
    void resized() override
    {
        for (auto* child : getChildren())
            child->setBounds(getLocalBounds());
    }
};

class LogScreenFixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { IOVCore::GlobalInit(); }

    LogScreenFixture()
    {
        // Set before the core is built, so that its requests go to the loopback server from the
        // start.
        for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                                  "ORVANE_APPLE_MUSIC_ORIGIN" })
            environment.set(name, server.origin());
        environment.set("ORVANE_ANALYTICS_APP_URL", server.url("/"));
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        Options::StorageDirectory(File((home.home() / "storage").string()));
        std::filesystem::create_directories(home.home() / "storage" / "medias");
        VirtualAudio::reset();
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);

        startup = Options::getStartupTimestamp();
        clock.set(startup - RelativeTime::hours(1));
        logProvider = new LogProvider(clock);
        // The lambda holds its own share of the status source, so the source lasts as long as the
        // provider may ask for it.
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        coreView = std::make_unique<CoreView>(
            nullptr,
            [this](OCGuiCallQueue& queue, ReferenceCountedObjectPtr<BufferPoolHolder> pool,
                   ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider> tracker,
                   ReferenceCountedObjectPtr<IAudioMixer> mixer)
            {
                // The log provider that the core view offers is left unnamed and unused; the core
                // gets the fixture's, whose clock the tests set. Pool, tracker and mixer are
                // passed through.
                return ReferenceCountedObjectPtr<IOVCore>(
                    new OVCoreImp(queue, pool, logProvider, tracker, mixer,
                                  ReferenceCountedObjectPtr<INetworkReachabilityProvider>(reachability.get())));
            });
        // The listener goes on before the library is opened, so that the loaded event cannot be
        // missed.
        coreView->core->addListener(&loaded, *coreView);
        coreView->core->openLibrary(Options::DatabaseFile().getFullPathName());
        EXPECT_TRUE(pumpUntil([&] { return loaded.library != nullptr; }));
        library = loaded.library;
        library->addListener(&pageAnswers, *coreView);
        logProvider->addListener(&logAnswers, *coreView);
    }

    ~LogScreenFixture() override
    {
        closeScreen();
        logProvider->removeListener(&logAnswers);
        library->removeListener(&pageAnswers);
        coreView->core->removeListener(&loaded);
        // Both of the fixture's references to the library are dropped before the core shuts down,
        // and the flush after that runs what is still queued while the core view exists.
        library = nullptr;
        loaded.library = nullptr;
        coreView->core->shutdown();
        coreView->flush();
        coreView.reset();
        // The provider was handed to the core, so it is stopped only after the core view has been
        // destroyed.
        logProvider->stop();
        logProvider = nullptr;
        reachability->Close();
        reachability = nullptr;
        // JUCE does not own the default look and feel, so it is withdrawn while theme, a member,
        // still exists.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        VirtualAudio::reset();
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Flushes and tests at least once, even with a timeout of zero, then alternates with 5 ms of
    // the message loop. It reports a timeout as false and leaves the failure to the caller. The
    // timeout runs on the steady clock, apart from the manual one.
    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            coreView->flush();
            if (holds())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    // About 50 ms in ten rounds: time for late effects where there is no condition to wait for.
    void pumpBriefly()
    {
        for (int i = 0; i < 10; ++i)
        {
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    static ReferenceCountedObjectPtr<OVTrackSource> station(const std::string& name)
    {
        auto radio = Radio::New();
        radio->setName(name);
        return ReferenceCountedObjectPtr<OVTrackSource>(radio.get());
    }

    // Entries of every category an hour before the start and a minute after it, a second apart; waits
    // until the provider has stored them.
    void writeEntriesAroundTheStart()
    {
        // The first three entries lie at start - 3600 s, - 3599 s and - 3598 s, the other three at
        // start + 60 s, + 61 s and + 62 s. No two share a time, so an order by date is definite.
        clock.set(startup - RelativeTime::hours(1));
        logProvider->logStartup("0.9.1");
        clock.advanceSeconds(1);
        logProvider->logTrackSourceStartedStreamingOrRecording(station("Alpha FM"), false, "");
        clock.advanceSeconds(1);
        logProvider->logTrackRenamed(station("Alpha FM"), "Old Song", "New Song");
        clock.set(startup + RelativeTime::minutes(1));
        logProvider->logStartup("1.0.7");
        clock.advanceSeconds(1);
        logProvider->logTrackSourceStoppedStreamingOrRecording(station("Bravo FM"), true, "Sleep timer");
        clock.advanceSeconds(1);
        // The underscore and the percent sign are ordinary text in this title but wildcards in an
        // SQL LIKE pattern.
        logProvider->logTrackRenamed(station("Bravo FM"), "Ping_100%", "Pong");
        clock.advanceSeconds(1);
        settleLog();
    }

    // The provider's worker has run everything queued before: its answer to this comes after.
    void settleLog()
    {
        // The request is made in the name of logAnswers, so it does not enter the screen's own
        // count in settled().
        const size_t before = logAnswers.answers.size();
        logProvider->getLog(&logAnswers, "", 0, Time(0), Time(0), 1, false);
        EXPECT_TRUE(pumpUntil([&] { return logAnswers.answers.size() > before; }));
    }

    ReferenceCountedObjectPtr<IOVNode> logPage()
    {
        // The list of pages keeps growing, so a new answer is recognised by the size and taken
        // from the back; after a timeout the result is null.
        const size_t before = pageAnswers.pages.size();
        library->getBrowseLog(&pageAnswers, nullptr);
        EXPECT_TRUE(pumpUntil([&] { return pageAnswers.pages.size() > before; }));
        return pageAnswers.pages.size() > before ? pageAnswers.pages.back() : nullptr;
    }

    // The screen as the shell makes it, with a lookup at its defaults, in a window of its own.
    BrowseLogPanel& openScreen(int width = 1060, int height = 700)
    {
        params = LogLookup::New("Log", "", "", "");
        params->initDefaults();
        auto made = ShellScreens::get().createBrowseLogPanel(*coreView, library,
                                                             library->createIListView(*coreView, logPage(), false), params);
        logScreen = dynamic_cast<BrowseLogPanel*>(made.get());
        EXPECT_NE(logScreen, nullptr);
        window = std::make_unique<LogScreenWindow>();
        window->setOpaque(true);
        window->setBounds(20, 20, width, height);
        window->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        window->setVisible(true);
        window->addAndMakeVisible(*made);
        // The window got its size before the child was added, and adding a child calls no
        // resized(), so it is called by hand to give the page its bounds.
        window->resized();
        screen = std::move(made);
        // Before the first query settled() compares 0 with 0 and is true, hence the test for
        // queries sent.
        EXPECT_TRUE(pumpUntil([&] { return logScreen->getQueriesSent() > 0 && settled(); }));
        return *logScreen;
    }

    void closeScreen()
    {
        // A page the test has already closed is not told again. With no screen open the pointer is
        // null, so the destructor may call this after a test has done so.
        if (logScreen != nullptr && logScreen->isListening())
            screen->aboutToClose();
        coreView->flush();
        window.reset();
        screen.reset();
        logScreen = nullptr;
        coreView->flush();
    }

    // No answer of the screen's own is still on its way: the provider has answered every query it sent.
    bool settled()
    {
        int own = 0;
        for (const auto& answer : logAnswers.answers)
            if (answer.requester == logScreen)
                ++own;
        return own == logScreen->getQueriesSent();
    }

    // Waits until every query of the screen is answered, then gives the messages the table shows.
    std::vector<std::string> shownMessages()
    {
        EXPECT_TRUE(pumpUntil([&] { return settled(); }));
        // The fixture may have the answer on record before the table has taken the rows in, so a
        // short pump follows.
        pumpBriefly();
        std::vector<std::string> messages;
        for (const Log& entry : table().getRows())
            messages.push_back(entry.getMessage());
        return messages;
    }

    BrowseLogNavigationPanel& column() { return logScreen->getNavigationColumn(); }
    BrowseLogDetailsPanel& table() { return logScreen->getDetailsPanel(); }

    template <typename Row = BrowseLogEntry> Row* rowNamed(const std::string& key)
    {
        auto view = column().getListView();
        for (size_t i = 0; view != nullptr && i < view->getEntryCount(); ++i)
            if (view->getEntry(i)->getName() == Resources::Translate(key))
                return treeRow<Row>(static_cast<int>(i));
        return nullptr;
    }

    template <typename Row> Row* treeRow(int index)
    {
        Row* found = nullptr;
        // A tree view makes components for the rows near its visible part, so the row is scrolled
        // into view and looked up again until it is laid out. The row itself is the first child of
        // the wrapper. The result of the wait is not checked here: a row that never appears or is
        // of another type comes back as null.
        pumpUntil(
            [&]
            {
                juce::TreeViewItem* root = column().getRootItem();
                juce::TreeViewItem* item = root != nullptr && index >= 0 ? root->getSubItem(index) : nullptr;
                if (item != nullptr)
                    column().scrollToKeepItemVisible(item);
                juce::Component* wrapper = item != nullptr ? column().getItemComponent(item) : nullptr;
                found = wrapper != nullptr && wrapper->getNumChildComponents() > 0
                            ? dynamic_cast<Row*>(wrapper->getChildComponent(0))
                            : nullptr;
                return found != nullptr && found->getWidth() > 0;
            },
            std::chrono::seconds(20));
        return found;
    }

    BrowseSearchEntry* searchRow() { return rowNamed<BrowseSearchEntry>("Search"); }

    struct LoadedLibrary : IOVCore::Listener
    {
        void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> newLibrary) override { library = newLibrary; }
        ReferenceCountedObjectPtr<ILibrary> library;
    };

    // Declared first and so destroyed last: the temporary home outlasts the members that work in
    // it.
    TempHome home;
    HttpTestEnvironment environment;
    LoopbackServer server;
    OVLookAndFeel theme;
    ManualClock clock;
    Time startup;
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    // Shared with the reachability provider through the constructor's lambda, so a test that
    // changes the status here changes the network state the core is told.
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    std::unique_ptr<CoreView> coreView;
    LoadedLibrary loaded;
    ReferenceCountedObjectPtr<ILibrary> library;
    LogPageAnswers pageAnswers;
    LogAnswers logAnswers;
    ReferenceCountedObjectPtr<LogLookup> params;
    std::unique_ptr<LogScreenWindow> window;
    std::unique_ptr<ListeningComponent> screen;
    // Borrowed from screen, which owns the panel, and null while no page is open.
    BrowseLogPanel* logScreen = nullptr;
    ModalAnswerer answerer;
};

} // namespace oc::test
