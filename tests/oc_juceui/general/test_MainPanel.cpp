/*
 * Drives a MainPanel through the events it gets from the library and the navigation, and checks
 * which page it shows, how it lays out its parts and what it registers and releases. A test sends
 * a notice through the fixture's engine, pumps messages until the effect appears, then reads the
 * panel and the fixture's log. The log's entries tell what was made, closed and deleted, and their
 * positions tell in which order. Most tests call loadLibrary first, since the panel does not
 * listen to the library before it is loaded.
 */
#include "oc_ShellFixture.h"

#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

using test::logCount;
using test::logHas;
using test::logIndex;
using test::pumpUntil;

// Each call makes a new object, so two calls with the same name and id give equal stations that
// are not the same pointer; the removal tests depend on that. The returned pointer takes its own
// reference before the local one is released.
ReferenceCountedObjectPtr<OVTrackSource> station(const std::string& name, int64_t id)
{
    auto radio = Radio::New();
    radio->setName(name);
    radio->setID(id);
    return radio.get();
}

ReferenceCountedObjectPtr<OVTrackSource> playlist(const std::string& name, int64_t id)
{
    auto list = OVPlaylist::New();
    list->setName(name);
    list->setID(id);
    return list.get();
}

class MainPanelTest : public test::ShellFixture
{
protected:
    MainPanelTest()
    {
        // The panel works on the fixture's coreView, so it is made after the fixture's base is
        // complete and destroyed before it.
        panel = std::make_unique<MainPanel>(*coreView);
        panel->setSize(1200, 800);
        // Stands in for the transport panel, which hands the commands on to the top bar.
        commands.setFirstCommandTarget(&panel->getTopPanel());
    }
    ~MainPanelTest() override
    {
        // The command manager holds a bare pointer to the top bar, so it is cleared before the
        // panel that owns the bar goes away.
        commands.setFirstCommandTarget(nullptr);
        // Closing comes before deletion, so that the panel is off its listener lists when it is
        // destroyed. Tests that close the panel themselves reach this call a second time, so
        // aboutToClose has to bear being repeated.
        panel->aboutToClose();
        panel.reset();
        coreView->flush();
    }

    void loadLibrary()
    {
        engine->loadLibrary();
        // Waits for both signs of a finished start: the request for the home screen and a top bar
        // with more than one item. Navigation entries looked up by the tests are used after this
        // point.
        ASSERT_TRUE(pumpUntil([this] { return logHas(log, "navigateToHome") && panel->getTopPanel().getItems().size() > 1; }));
    }

    void prepare(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        // Queued, not called: the panel hears of the source when messages are pumped. The node and
        // the track list stay null because these tests depend on the source alone.
        engine->library->listeners.queue(&ILibrary::Listener::onLibraryTrackSourcePrepared, static_cast<void*>(nullptr),
                                         ReferenceCountedObjectPtr<IOVNode>(), source, ReferenceCountedObjectPtr<TrackList>());
    }

    void activate(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        // Makes a source the active one, which brings up the now playing column without opening a
        // page for it.
        engine->library->listeners.queue(&ILibrary::Listener::onLibraryTrackSourceActivated,
                                         ReferenceCountedObjectPtr<IOVNode>(), source, ReferenceCountedObjectPtr<TrackList>(),
                                         ReferenceCountedObjectPtr<ITrackRef>(), int64_t(-1), true, false, false, true);
    }

    void wantRemove(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        engine->library->listeners.queue(&ILibrary::Listener::onLibraryWantRemoveTrackSource, source);
    }

    juce::String pageName() const
    {
        // Gives "none" while no page is open, so that a wait on the name can poll at any time
        // without a null check.
        return panel->getContentComponent() != nullptr ? panel->getContentComponent()->getName() : juce::String("none");
    }

    std::unique_ptr<MainPanel> panel;
};

TEST_F(MainPanelTest, OpensTheHomeScreenOnTheDesktopMenuOnceTheLibraryIsLoaded)
{
    EXPECT_FALSE(logHas(log, "library addListener")); // not before the library is there
    loadLibrary();

    // The order matters: the panel listens to the library first, then sets the menu, then hands
    // the library to the now playing column, and asks for the home screen last.
    EXPECT_LT(logIndex(log, "library addListener"), logIndex(log, "setMenu 2"));
    EXPECT_LT(logIndex(log, "setMenu 2"), logIndex(log, "now playing library"));
    EXPECT_LT(logIndex(log, "now playing library"), logIndex(log, "navigateToHome"));
    EXPECT_FALSE(panel->getNowPlayingPanel()->isVisible());

    // The same library again changes nothing.
    engine->reportLibraryLoaded(engine->library.get());
    // There is no event to wait for when nothing should happen, so messages run for a short while
    // before the count is checked.
    test::pumpBriefly();
    EXPECT_EQ(logCount(log, "navigateToHome"), 1u);
}

TEST_F(MainPanelTest, TwoPreparedSourcesOpenTheSecondPageAfterTheFirstClosedAndIsDeletedLater)
{
    loadLibrary();
    prepare(station("One", 1));
    prepare(playlist("Two", 2));
    // The deletion of the first page is the last step of the switch, so once it is logged the
    // entries compared below are there too.
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "page One deleted"); }));

    EXPECT_EQ(pageName(), "page Two");
    EXPECT_LT(logIndex(log, "page One aboutToClose"), logIndex(log, "page Two made"));
    EXPECT_LT(logIndex(log, "page One aboutToClose"), logIndex(log, "page One deleted"));
    EXPECT_FALSE(logHas(log, "page Two aboutToClose"));
    EXPECT_EQ(panel->getShownSource()->getName(), "Two");
    // The page fills what the 64 high top bar leaves: 800 - 64 = 736 in height, and the full width
    // as no source is active.
    EXPECT_EQ(panel->getContentComponent()->getBounds(), juce::Rectangle<int>(0, 64, 1200, 800 - 64));
}

TEST_F(MainPanelTest, RemovingTheShownSourceReturnsHomeAndRemovingTheActiveOneHidesTheColumn)
{
    loadLibrary();
    const auto shown = station("Shown", 1);
    const auto active = station("Active", 2);
    activate(active);
    ASSERT_TRUE(pumpUntil([this] { return panel->getNowPlayingPanel()->isVisible(); }));
    // The column is 360 wide at the right edge, so it starts at x = 840 and leaves that width to
    // the page.
    EXPECT_EQ(panel->getNowPlayingPanel()->getBounds(), juce::Rectangle<int>(1200 - 360, 64, 360, 800 - 64));
    prepare(shown);
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "page Shown"; }));
    EXPECT_EQ(panel->getContentComponent()->getWidth(), 1200 - 360);

    // A copy of the shown station, as the library hands it over, counts as the same source.
    wantRemove(station("Shown", 1));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "deleteActiveTrackSource Shown"); }));
    EXPECT_EQ(panel->getContentComponent(), nullptr);
    EXPECT_EQ(panel->getShownSource(), nullptr);
    // One request came from loading the library, the second from removing the shown source.
    EXPECT_EQ(logCount(log, "navigateToHome"), 2u);
    EXPECT_TRUE(panel->getNowPlayingPanel()->isVisible());

    // The active source is not the shown one, so this hides the column and the count of home
    // requests stays at 2.
    wantRemove(active);
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "deleteActiveTrackSource Active"); }));
    EXPECT_FALSE(panel->getNowPlayingPanel()->isVisible());
    EXPECT_EQ(logCount(log, "navigateToHome"), 2u);

    // Neither shown nor active: only the stream manager hears of it.
    wantRemove(station("Other", 3));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "deleteActiveTrackSource Other"); }));
    EXPECT_EQ(logCount(log, "navigateToHome"), 2u);
}

TEST_F(MainPanelTest, ABrowsePageOverTheShownSourceIsClosedWhenThatSourceIsRemoved)
{
    loadLibrary();
    prepare(station("Earlier", 4));
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "page Earlier"; }));
    // The favourites page covers the station's page, yet the station still counts as the shown
    // source; removing it therefore closes the page on top and returns home.
    auto favourites = engine->navigation->itemOfKind(NodeKind::browseFavorites);
    engine->navigation->reportPageChanged(favourites, favourites);
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "favorites"; }));

    wantRemove(station("Earlier", 4));
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "favorites deleted"); }));
    EXPECT_EQ(panel->getContentComponent(), nullptr);
    EXPECT_EQ(logCount(log, "navigateToHome"), 2u);
}

TEST_F(MainPanelTest, MenuEntriesOpenTheirPagesWithNewListViewsAndAFailedPreparationKeepsThePage)
{
    loadLibrary();
    const struct
    {
        int32_t kind;
        const char* page;
    } cases[] = {
        { NodeKind::browseRadioStations, "radio stations" }, { NodeKind::browseStationLists, "station lists" },
        { NodeKind::browsePlaylists, "playlists" },          { NodeKind::browseFavorites, "favorites" },
        { NodeKind::browseRecentlyPlayed, "recently played" }, { NodeKind::browseAllTracks, "tracks" },
        { NodeKind::browseLog, "log" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        auto entry = engine->navigation->itemOfKind(c.kind);
        ASSERT_NE(entry, nullptr);
        // Counted before the page opens and compared as a difference, so that list views made
        // earlier for the same entry do not matter.
        const size_t listViews = logCount(log, "createIListView " + entry->getData()->getName());
        engine->navigation->reportPageChanged(entry, entry);
        ASSERT_TRUE(pumpUntil([&] { return pageName() == c.page; }));
        EXPECT_EQ(logCount(log, "createIListView " + entry->getData()->getName()), listViews + 1);

        // A null second argument reports a failed preparation. The page has to stay, and its
        // "made" count of 1 shows that it was not built again.
        engine->navigation->reportPageChanged(entry, nullptr);
        test::pumpBriefly();
        EXPECT_EQ(pageName(), c.page);
        EXPECT_EQ(logCount(log, std::string(c.page) + " made"), 1u);
    }
    EXPECT_TRUE(logHas(log, "createITrackView"));
}

TEST_F(MainPanelTest, TheRecordingEntryOpensItsViewEvenWhenItsPreparationFailed)
{
    loadLibrary();
    auto recording = engine->navigation->itemOfKind(NodeKind::recording);
    // The same null that leaves the other entries' pages alone must still open this one.
    engine->navigation->reportPageChanged(recording, nullptr);
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "recording"; }));
}

TEST_F(MainPanelTest, CommandEntriesKeepThePageAndOpenTheirDialog)
{
    loadLibrary();
    prepare(station("Kept", 5));
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "page Kept"; }));
    const struct
    {
        int32_t kind;
        const char* dialog;
    } cases[] = {
        { NodeKind::settings, "settings made" },
        { NodeKind::giveFeedback, "give feedback made" },
        { NodeKind::suggestRadio, "suggest radio made" },
        { NodeKind::sleepTimer, "sleep timer made" },
        { NodeKind::helpAndAbout, "about made" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dialog);
        // These entries are commands and have no page, so the null second argument is their normal
        // case and the station's page stays underneath.
        engine->navigation->reportPageChanged(engine->navigation->itemOfKind(c.kind), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return logHas(log, c.dialog); }));
        EXPECT_EQ(pageName(), "page Kept");
        // Closes this case's dialog so that the next one starts without an open modal.
        test::closeModals();
    }
}

TEST_F(MainPanelTest, AnEntryWhoseLookupIsNotOfItsKindOpensNothing)
{
    loadLibrary();
    prepare(station("Before", 6));
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "page Before"; }));
    // A stations entry that carries a favourites lookup.
    auto wrong = OVNode::New(OVBrowseNodeData::New(NodeKind::browseRadioStations, FavoritesLookup::New("", "", "", ""),
                                                   "Wrong", "", "", ""));
    // The entry is reported as prepared, so only the mismatch between its kind and its lookup can
    // keep the page from opening.
    engine->navigation->reportPageChanged(wrong.get(), wrong.get());
    test::pumpBriefly();
    EXPECT_EQ(pageName(), "page Before");
    EXPECT_FALSE(logHas(log, "radio stations made"));
}

TEST_F(MainPanelTest, TheAllTracksSourceNavigatesToTheTracksEntryInsteadOfAPage)
{
    loadLibrary();
    prepare(station("Stays", 7));
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "page Stays"; }));
    prepare(AllTracksTrackSource::New().get());
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "navigateToAllTracks"); }));
    EXPECT_EQ(pageName(), "page Stays");
}

TEST_F(MainPanelTest, LayoutFollowsTheTopBarHeightAndTheTrimOverlaySpansTheWidthCentred)
{
    loadLibrary();
    activate(station("Playing", 8));
    ASSERT_TRUE(pumpUntil([this] { return panel->getNowPlayingPanel()->isVisible(); }));
    panel->setSize(1000, 760);
    // At this size the top bar is 108 high instead of 64, and the column follows: it starts at
    // 1000 - 360 = 640 and is 760 - 108 = 652 high.
    EXPECT_EQ(panel->getTopPanel().getBounds(), juce::Rectangle<int>(0, 0, 1000, 108));
    EXPECT_EQ(panel->getNowPlayingPanel()->getBounds(), juce::Rectangle<int>(640, 108, 360, 652));

    auto trim = std::make_unique<juce::Component>();
    // The width of 10 is given up for the panel's full width, while the height of 400 is kept.
    trim->setSize(10, 400);
    panel->setTrimPanel(std::move(trim));
    // Centred on the height of the whole panel, top bar included: (760 - 400) / 2 = 180, and (900
    // - 400) / 2 = 250 after the resize below.
    EXPECT_EQ(panel->getTrimPanel()->getBounds(), juce::Rectangle<int>(0, 180, 1000, 400));
    panel->setSize(1300, 900);
    EXPECT_EQ(panel->getTopPanel().getHeight(), 64);
    EXPECT_EQ(panel->getTrimPanel()->getBounds(), juce::Rectangle<int>(0, 250, 1300, 400));
}

// The first notice drains the queue before it switches, which delivers the second inside it.
TEST_F(MainPanelTest, ALibraryNoticeDeliveredDuringAnotherRegistersOnlyOnce)
{
    // The engine is called directly because the loadLibrary helper would pump until the first
    // notice is done. Here both notices must be sent before any message runs.
    engine->loadLibrary();
    engine->reportLibraryLoaded(engine->library.get());
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "navigateToHome"); }));
    test::pumpBriefly();
    EXPECT_EQ(logCount(log, "library addListener"), 1u);
    EXPECT_EQ(logCount(log, "navigateToHome"), 1u);

    panel->aboutToClose();
    // A second registration would show as one more add than remove, so the two counts must agree
    // after closing.
    EXPECT_EQ(logCount(log, "library addListener"), logCount(log, "library removeListener"));
    EXPECT_EQ(logCount(log, "navigation addListener"), logCount(log, "navigation removeListener"));
}

TEST_F(MainPanelTest, ClosingRemovesEveryRegistrationAndThePage)
{
    loadLibrary();
    prepare(station("Last", 9));
    ASSERT_TRUE(pumpUntil([this] { return pageName() == "page Last"; }));
    panel->aboutToClose();
    EXPECT_TRUE(logHas(log, "library removeListener"));
    EXPECT_TRUE(logHas(log, "page Last aboutToClose"));
    EXPECT_TRUE(logHas(log, "now playing aboutToClose"));
    EXPECT_EQ(logCount(log, "navigation removeListener"), 2u); // the panel and its top bar
    // Closing does not delete the page at once; messages have to run before its deletion is
    // logged.
    ASSERT_TRUE(pumpUntil([this] { return logHas(log, "page Last deleted"); }));
}

} // namespace
} // namespace oc
