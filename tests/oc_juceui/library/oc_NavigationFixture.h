#pragma once

// The navigation lists among real parts: the GUI root with the real engine root on a temporary "Orvane.db"
// (library, transport, stream manager, navigation model), the mixer on the virtual output device, and a
// window on the virtual X server with a page header over a page stack.
#include "oc_RowSpy.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/core/oc_OVCoreImp.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/controls/stackcomponent/oc_StackComponent.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"
#include "oc_juceui/library/oc_BrowseTree.h"
#include "oc_juceui/library/oc_NavigationHeader.h"
#include "oc_juceui/library/oc_NavigationListEntry.h"
#include "oc_juceui/library/oc_NavigationTree.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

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

// The application's target for the commands a row may run; it writes down what it performs.
class RecordingCommandTarget : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray({ NavigationListEntry::newRadioStationCommand, NavigationListEntry::newPersonalRadioCommand,
                            NavigationListEntry::newPlaylistCommand });
    }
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

class LoadedLibrary : public IOVCore::Listener
{
public:
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> loaded) override { library = loaded; }
    ReferenceCountedObjectPtr<ILibrary> library;
};

class AddedData : public ILibrary::Listener
{
public:
    void onLibraryDataAdded(void*, ReferenceCountedObjectPtr<IOVNode>, ReferenceCountedObjectPtr<IOVNode>,
                            ReferenceCountedObjectPtr<IOVNode> newNode) override
    {
        added.push_back(newNode);
    }
    void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData>) override { ++changes; }
    std::vector<ReferenceCountedObjectPtr<IOVNode>> added;
    int changes = 0;
};

// The navigation model's request notices, counted and shown on a loading bar as the top bar does.
class RequestCounter : public INavigation::Listener
{
public:
    void onNavigationStarted() override
    {
        ++started;
        bar.requestStarted();
    }
    void onNavigationFinished() override
    {
        ++finished;
        bar.requestFinished();
    }
    int started = 0;
    int finished = 0;
    LoadingBar bar;
};

class TransportSources : public ITransport::TransportListener
{
public:
    void onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                              ReferenceCountedObjectPtr<ITrackRef>) override
    {
        changes.push_back(source);
    }
    std::vector<ReferenceCountedObjectPtr<OVTrackSource>> changes;
};

// A header above a page stack, as a window of its own.
class StackWindow : public juce::Component
{
public:
    explicit StackWindow(CoreView& coreView) : header(coreView)
    {
        addAndMakeVisible(header);
        addAndMakeVisible(stack);
        header.setTargetStack(&stack);
        setOpaque(true);
        setBounds(40, 40, 380, 760);
        addToDesktop(juce::ComponentPeer::windowIsTemporary);
        setVisible(true);
    }

    void paint(juce::Graphics& g) override { g.fillAll(OVLookAndFeelBase::of(*this).getBackgroundColor()); }

    void resized() override
    {
        header.setBounds(10, 8, getWidth() - 20, 34);
        stack.setBounds(0, 46, getWidth(), getHeight() - 46);
    }

    NavigationHeader header;
    StackComponent stack;
};

class NavigationFixture : public ::testing::Test
{
protected:
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    static void SetUpTestSuite() { IOVCore::GlobalInit(); }

    // The web service is the loopback server unless serviceOrigin names another.
    explicit NavigationFixture(bool light = false, const std::string& serviceOrigin = {})
    {
        for (const char* name : { "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN", "ORVANE_APPLE_MUSIC_ORIGIN" })
            environment.set(name, server.origin());
        environment.set("ORVANE_SERVICE_ORIGIN", serviceOrigin.empty() ? server.origin() : serviceOrigin);
        environment.set("ORVANE_ANALYTICS_APP_URL", server.url("/"));
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        Options::StorageDirectory(File((home.home() / "storage").string()));
        std::filesystem::create_directories(home.home() / "storage" / "medias");
        VirtualAudio::reset();
        if (light)
            theme = std::make_unique<OVLookAndFeelLight>();
        else
            theme = std::make_unique<OVLookAndFeel>();
        juce::LookAndFeel::setDefaultLookAndFeel(theme.get());

        commands.registerAllCommandsForTarget(&commandTarget);
        commands.setFirstCommandTarget(&commandTarget);
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        coreView = std::make_unique<CoreView>(
            &commands,
            [this](OCGuiCallQueue& queue, ReferenceCountedObjectPtr<BufferPoolHolder> pool,
                   ReferenceCountedObjectPtr<LogProvider> log, ReferenceCountedObjectPtr<VoteProvider> tracker,
                   ReferenceCountedObjectPtr<IAudioMixer> mixer)
            {
                return ReferenceCountedObjectPtr<IOVCore>(
                    new OVCoreImp(queue, pool, log, tracker, mixer,
                                  ReferenceCountedObjectPtr<INetworkReachabilityProvider>(reachability.get())));
            });
        core().addListener(&loaded, *coreView);
        core().openLibrary(Options::DatabaseFile().getFullPathName());
        EXPECT_TRUE(pumpUntil([&] { return loaded.library != nullptr; }));
        library = loaded.library;
        if (library != nullptr)
            library->addListener(&addedData, *coreView);
        core().getNavigation()->addListener(&requests, *coreView);
        librariesHeldBeforeViews = library != nullptr ? library->getReferenceCount() : 0;
        window = std::make_unique<StackWindow>(*coreView);
    }

    ~NavigationFixture() override
    {
        closeWindow();
        // A closed list view whose lookup still runs holds the library and posts its outcome to this queue:
        // let it end before the queue does (a bounded wait: a test may keep a view of its own).
        if (library != nullptr)
            pumpUntil([&] { return library->getReferenceCount() <= librariesHeldBeforeViews; },
                      std::chrono::seconds(3));
        if (library != nullptr)
            library->removeListener(&addedData);
        if (auto* transport = core().getTransport())
            transport->removeTransportListener(&transportSources);
        core().getNavigation()->removeListener(&requests);
        core().removeListener(&loaded);
        library = nullptr;
        loaded.library = nullptr;
        core().shutdown();
        coreView->flush();
        coreView.reset();
        reachability->Close();
        reachability = nullptr;
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        VirtualAudio::reset();
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Every page is told to close first, as the main panel does; the stack deletes the pages it owns.
    void closeWindow()
    {
        if (window == nullptr)
            return;
        window->stack.aboutToClearStack();
        coreView->flush();
        window.reset();
        coreView->flush();
    }

    IOVCore& core() { return *coreView->core; }
    ITransport& transport() { return *core().getTransport(); }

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

    // Runs the message loop a little, so that anything wrongly posted would arrive.
    void pumpBriefly()
    {
        for (int i = 0; i < 10; ++i)
        {
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    // A tree as the first page of the window's stack, on the library's tree of that number.
    NavigationTree& openRoot(int tree) { return openRoot(library->createIListView(*coreView, tree, false)); }

    NavigationTree& openRoot(ReferenceCountedObjectPtr<IOVListView> view, NavigationTree* page = nullptr)
    {
        if (page == nullptr)
            page = new NavigationTree(*coreView);
        page->setLibrary(library);
        page->setListView(view);
        NavigationHeader::setTitle(page, "Library");
        window->stack.push(page, true, true, false);
        return *page;
    }

    // A plain root node over the children, listed by a view of the library.
    ReferenceCountedObjectPtr<IOVListView> viewOver(std::initializer_list<NodePtr> children)
    {
        auto root = OVNode::New(OVNodeData::New(NodeKind::plain, "Root", "", "", ""));
        for (const auto& child : children)
            root->addChild(ReferenceCountedObjectPtr<OVNode>(dynamic_cast<OVNode*>(child.get())));
        return library->createIListView(*coreView, NodePtr(root.get()), false);
    }

    static NodePtr plainNode(int32_t kind, const std::string& name)
    {
        return NodePtr(OVNode::New(OVNodeData::New(kind, name, "", "", "")).get());
    }

    static int32_t kindOf(const IOVListView::Entry& entry)
    {
        const auto node = entry.getIOVNode();
        const auto data = node != nullptr ? node->getData() : nullptr;
        return data != nullptr ? data->getKind() : -1;
    }

    static int indexOfKind(NavigationTree& tree, int32_t kind)
    {
        auto view = tree.getListView();
        for (size_t i = 0; i < view->getEntryCount(); ++i)
            if (kindOf(*view->getEntry(i)) == kind)
                return static_cast<int>(i);
        return -1;
    }

    static int indexOfName(NavigationTree& tree, const std::string& name)
    {
        auto view = tree.getListView();
        for (size_t i = 0; i < view->getEntryCount(); ++i)
            if (view->getEntry(i)->getName() == name)
                return static_cast<int>(i);
        return -1;
    }

    // The row component of the entry, once the tree has made it and laid it out.
    template <typename Row = NavigationListEntry> Row* row(NavigationTree& tree, int index)
    {
        Row* found = nullptr;
        pumpUntil(
            [&]
            {
                juce::TreeViewItem* root = tree.getRootItem();
                juce::TreeViewItem* item = root != nullptr && index >= 0 ? root->getSubItem(index) : nullptr;
                // The tree wraps each row component in an item component of its own.
                juce::Component* wrapper = item != nullptr ? tree.getItemComponent(item) : nullptr;
                found = wrapper != nullptr && wrapper->getNumChildComponents() > 0
                            ? dynamic_cast<Row*>(wrapper->getChildComponent(0))
                            : nullptr;
                return found != nullptr && found->getWidth() > 0;
            },
            std::chrono::seconds(20));
        return found;
    }

    template <typename Row = NavigationListEntry> Row* rowOfKind(NavigationTree& tree, int32_t kind)
    {
        return row<Row>(tree, indexOfKind(tree, kind));
    }

    // The page the stack shows, once it is not the given one.
    NavigationTree* focusedPageOtherThan(juce::Component* page)
    {
        juce::Component* shown = nullptr;
        pumpUntil(
            [&]
            {
                shown = window->stack.getStackFocusContent();
                return shown != nullptr && shown != page;
            },
            std::chrono::seconds(20));
        return shown != page ? dynamic_cast<NavigationTree*>(shown) : nullptr;
    }

    // Stores the objects through the library and waits until it has announced each one.
    ReferenceCountedObjectPtr<Radio> addStation(const std::string& name)
    {
        auto station = Radio::New();
        station->setName(name);
        const size_t before = addedData.added.size();
        library->addRadioStation(nullptr, nullptr, false, station, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
        return station;
    }

    void addPersonalRadio(const std::string& name, std::vector<ReferenceCountedObjectPtr<Radio>> stations)
    {
        const size_t before = addedData.added.size();
        library->addPersonalRadio(nullptr, nullptr, false, name, std::move(stations), false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
    }

    void addPlaylist(const std::string& name)
    {
        const size_t before = addedData.added.size();
        library->addPlaylist(nullptr, nullptr, false, name, {}, false, false);
        EXPECT_TRUE(pumpUntil([&] { return addedData.added.size() > before; }));
    }

    // Every request reported to the navigation model has been reported finished, and the bar is idle.
    bool requestsBalanced()
    {
        return pumpUntil(
            [&] {
                return requests.started == requests.finished && requests.bar.getStartedCount() == 0 &&
                       !requests.bar.isActive();
            },
            std::chrono::seconds(20));
    }

    TempHome home;
    HttpTestEnvironment environment;
    LoopbackServer server;
    TraceCapture trace { CTracer::WARNING };
    std::unique_ptr<OVLookAndFeelBase> theme;
    juce::ApplicationCommandManager commands;
    RecordingCommandTarget commandTarget;
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    std::unique_ptr<CoreView> coreView;
    LoadedLibrary loaded;
    AddedData addedData;
    RequestCounter requests;
    TransportSources transportSources;
    // Row listeners outlive the pages, whose closing may still deliver queued notices.
    RowSpy spy;
    RowSpy otherSpy;
    ReferenceCountedObjectPtr<ILibrary> library;
    std::unique_ptr<StackWindow> window;
    int librariesHeldBeforeViews = 0;
};

} // namespace oc::test
