/*
 * Runs whole browse screens against prepared replies of the stations service and checks their
 * layout, paging, the switch between list and grid, and what remains when rows, cells or the
 * screen go while a request is open. open() picks list or grid through the option, builds the
 * screen and waits for the first result. After that a test changes the shared lookup and calls
 * paramsChanged(), clicks a pager button or raises an options change. Progress is followed by the
 * running number of calls to stationsPath and by getOpenRequests(), and requestsBalanced() checks
 * that no loading indication is left over.
 */
#include "oc_juceui/library/oc_BrowseFixture.h"

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPagerGridItem.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsTrackSourceGridItem.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetails.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsNavigationPanel.h"
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsPanel.h"
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsPanel.h"
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsPanel.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"
#include "oc_juceui/library/BrowseRecentlyPlayed/oc_BrowseRecentlyPlayedPanel.h"
#include "oc_juceui/general/oc_UiTestImages.h"

#include <cmath>
#include <set>

namespace oc::test
{
namespace
{

// Holds one radio-stations screen. The stations pointer only observes it: ownership goes to the
// fixture's screen in open(), so after closeHost() a test must call open() again before using it.
class BrowseRadioStationsScreenTest : public BrowseFixture
{
protected:
    explicit BrowseRadioStationsScreenTest(bool light = false) : BrowseFixture(light) {}

    // The screen on the library's radio-stations page in a window of that size; waits for its first answer.
    BrowseRadioStationsPanel& open(bool asList, int width = 1270, int height = 800)
    {
        Options::ShowListViewsInsteadOfGridViews(asList);
        params = lookup<RadioStationsLookup>("Radio Stations");
        openHost(width, height);
        auto made = std::make_unique<BrowseRadioStationsPanel>(*coreView, library,
                                                               pageView(&ILibrary::getBrowseRadioStations), params);
        // The raw pointer is taken before ownership moves to screen; the object itself stays where
        // it is, so stations and the returned reference remain valid.
        stations = made.get();
        host->show(*made);
        screen = std::move(made);
        // Waits for entries, not just for a view. A first reply without entries would run into the
        // twenty seconds and fail, so a test of an empty result opens with stations first and
        // changes the reply afterwards.
        EXPECT_TRUE(pumpUntil([&] { return resultView() != nullptr && resultView()->getEntryCount() > 0; },
                              std::chrono::seconds(20)));
        return *stations;
    }

    // Null while the screen has no details view. It is asked for afresh in each wait, because a
    // switch between list and grid replaces the view.
    ReferenceCountedObjectPtr<IOVListView> resultView()
    {
        auto* details = stations->getDetailsViewInterface();
        return details != nullptr ? details->getListView() : nullptr;
    }

    juce::String subtitle() { return stations->getHeader().getSubtitle().getText(); }

    // The cast gives null while the other kind of view is shown, so grid() and list() also tell
    // which one is up.
    BrowseRadioStationsDetailsGrid* grid() { return dynamic_cast<BrowseRadioStationsDetailsGrid*>(stations->getDetailsView()); }
    BrowseRadioStationsDetailsPanel* list() { return dynamic_cast<BrowseRadioStationsDetailsPanel*>(stations->getDetailsView()); }

    // Waits until the grid shows the page with that many cells after the call that far.
    bool gridShows(size_t cells, size_t calls)
    {
        // The number of calls is needed as well as the number of cells: pages one and two of 60
        // stations both have 25 cells, so the old page would pass at once. The calls are counted
        // from the start of the test, and the cells leave out the pager.
        return pumpUntil(
            [&]
            {
                auto* shown = grid();
                return api.callCount(stationsPath) >= calls && shown != nullptr &&
                       shown->getContainer().getItems().size() == cells && stations->getOpenRequests() == 0;
            },
            std::chrono::seconds(20));
    }

    BrowseDetailsPagerGridItem* gridPager() { return grid() != nullptr ? grid()->getContainer().getPager() : nullptr; }

    ReferenceCountedObjectPtr<RadioStationsLookup> params;
    BrowseRadioStationsPanel* stations = nullptr;
};

class BrowseRadioStationsScreenLightTest : public BrowseRadioStationsScreenTest
{
protected:
    BrowseRadioStationsScreenLightTest() : BrowseRadioStationsScreenTest(true) {}
};

TEST(BrowseRadioStationsRange, TheSubtitleGivesTheRangeAndTheTotal)
{
    // rangeText takes a zero-based start, a page size of 25 and the total. Start 25 of 60 gives 25
    // + 1 = 26 to 25 + 25 = 50; start 50 is cut off at the total, 51 to 60; a total of 0 gives no
    // text.
    struct Case
    {
        int start;
        int total;
        const char* text;
    };
    for (const Case& test : { Case { 0, 10, "1 - 10 of 10" }, Case { 25, 60, "26 - 50 of 60" },
                              Case { 50, 60, "51 - 60 of 60" }, Case { 0, 0, "" } })
        EXPECT_EQ(BrowseRadioStationsPanel::rangeText(test.start, 25, test.total), juce::String(test.text)) << test.total;
}

TEST_F(BrowseRadioStationsScreenTest, TheScreenLaysOutHeaderColumnAndResult)
{
    serveStations(10);
    auto& screenShown = open(true, 1100, 700);
    // The header keeps 10 pixels free on the left and 20 on the right: 1100 - 30 = 1070. Below its
    // 60 pixels the column takes 250 and the result the other 850.
    EXPECT_EQ(screenShown.getHeader().getBounds(), juce::Rectangle<int>(10, 0, 1070, 60));
    EXPECT_EQ(screenShown.getNavigationColumn().getBounds(), juce::Rectangle<int>(0, 60, 250, 640));
    EXPECT_EQ(screenShown.getDetailsView()->getBounds(), juce::Rectangle<int>(250, 60, 850, 640));
    EXPECT_TRUE(pumpUntil([&] { return subtitle() == "1 - 10 of 10"; }));
}

TEST_F(BrowseRadioStationsScreenTest, TheTitledScreensLayOutTheirTitleOverANarrowerColumn)
{
    struct Case
    {
        const char* title;
        std::function<std::unique_ptr<BrowseTitledCategoryPanel>()> make;
    };
    // Functions rather than ready screens, so that each screen is built only after openHost() has
    // run for its round.
    const std::vector<Case> cases {
        { "Personal Radios",
          [&] { return std::make_unique<BrowseStationListsPanel>(*coreView, library, pageView(&ILibrary::getBrowseStationLists),
                                                                 lookup<StationListsLookup>("Lists")); } },
        { "Playlists",
          [&] { return std::make_unique<BrowsePlaylistsPanel>(*coreView, library, pageView(&ILibrary::getBrowsePlaylists),
                                                              lookup<PlaylistsLookup>("Playlists")); } },
        { "Favorites",
          [&] { return std::make_unique<BrowseFavoritesPanel>(*coreView, library, pageView(&ILibrary::getBrowseFavorites),
                                                              lookup<FavoritesLookup>("Favorites")); } },
        { "Recently Played",
          [&] { return std::make_unique<BrowseRecentlyPlayedPanel>(*coreView, library,
                                                                   pageView(&ILibrary::getBrowseRecentlyPlayed),
                                                                   lookup<RecentlyPlayedLookup>("Recently")); } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.title);
        openHost(900, 600);
        auto made = test.make();
        auto& titled = *made;
        host->show(titled);
        screen = std::move(made);
        EXPECT_EQ(titled.getTitle().getText(), Resources::JuceTranslate(test.title));
        // The title is as wide as its text, up to the 890 pixels between the left inset of 10 and
        // the window's edge at 900.
        const int textWidth = OVLookAndFeelBase::of(titled).getWidthToFitText(titled.getTitle());
        EXPECT_EQ(titled.getTitle().getBounds(),
                  juce::Rectangle<int>(10, 15, std::min(890, textWidth),
                                       static_cast<int>(std::ceil(titled.getTitle().getFont().getHeight()))));
        // The column is 220 wide here, not 250, which leaves 900 - 220 = 680 for the result.
        EXPECT_EQ(titled.getNavigationColumn().getBounds(), juce::Rectangle<int>(0, 60, 220, 540));
        EXPECT_EQ(titled.getDetailsView()->getBounds(), juce::Rectangle<int>(220, 60, 680, 540));
        EXPECT_TRUE(pumpUntil([&] { return titled.getOpenRequests() == 0; }));
        closeHost();
    }
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsScreenTest, PagingThroughTheListMovesTheRangeAndThePagerFollows)
{
    serveStations(60);
    open(true);
    ASSERT_NE(list(), nullptr);
    const auto firstView = resultView();
    EXPECT_TRUE(pumpUntil([&] { return subtitle() == "1 - 25 of 60"; }));
    // 25 stations and the pager, which is the last row, at index 25.
    ASSERT_EQ(firstView->getEntryCount(), 26u);
    auto* pager = treeRow<BrowseDetailsPagerEntry>(*list(), 25);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->getHeight(), 90);
    EXPECT_FALSE(pager->getPreviousButton().isVisible());
    ASSERT_TRUE(pager->getNextButton().isVisible());
    // The button is centred in the upper 60 of the row's 90 pixels, not in the whole row.
    EXPECT_EQ(pager->getNextButton().getPosition(),
              juce::Point<int>(15, (60 - pager->getNextButton().getHeight()) / 2));

    pager->getNextButton().triggerClick();
    // The answer rebuilds the list, pager row included.
    const juce::Component::SafePointer<BrowseDetailsPagerEntry> clicked(pager);
    // Gives the click up to two seconds to take effect: the row is deleted or its button disabled.
    // The outcome is not checked; the subtitle below decides.
    pumpUntil([&] { return clicked == nullptr || !clicked->getNextButton().isEnabled(); }, std::chrono::seconds(2));
    EXPECT_TRUE(pumpUntil([&] { return subtitle() == "26 - 50 of 60"; }));
    EXPECT_EQ(api.calls(stationsPath).back().field("si"), "26");
    EXPECT_EQ(resultView(), firstView) << "later results reuse the first list view";
    // Fetched again, since the old pointer may belong to a deleted row.
    pager = treeRow<BrowseDetailsPagerEntry>(*list(), 25);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(pager->getPreviousButton().isVisible());
    ASSERT_TRUE(pager->getNextButton().isVisible());
    EXPECT_EQ(pager->getPreviousButton().getX(), 15);
    EXPECT_EQ(pager->getNextButton().getX(), pager->getPreviousButton().getRight() + 15);

    pager->getNextButton().triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return subtitle() == "51 - 60 of 60"; }));
    // The last page has only 10 stations, so the pager moves up to index 10 and offers no next
    // page.
    pager = treeRow<BrowseDetailsPagerEntry>(*list(), 10);
    ASSERT_NE(pager, nullptr);
    EXPECT_TRUE(pager->getPreviousButton().isVisible());
    EXPECT_FALSE(pager->getNextButton().isVisible());

    // Less than one page from the start: 10 - 25 would be -15, and the button must go to 0, sent
    // as si 1.
    params->setStartIndex(10);
    pager->getPreviousButton().triggerClick();
    EXPECT_TRUE(pumpUntil([&] { return api.calls(stationsPath).back().field("si") == "1"; }));
    EXPECT_EQ(params->getStartIndex(), 0);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsScreenTest, ThePageNodePreparedAgainChangesNothingButEndsTheLoadingIndication)
{
    serveStations(10);
    open(true);
    ASSERT_TRUE(requestsBalanced());
    const auto shownView = resultView();
    const auto shownNode = shownView->getIOVNode();
    const int finished = requests.finished;
    const auto page = stations->getListView()->getIOVNode();
    // Hands the screen its own page node as the finished one, instead of a query result. This must
    // end one loading indication but leave list view, node and subtitle as they are.
    stations->onOVListViewPrepareFinished(page, page);
    EXPECT_TRUE(pumpUntil([&] { return requests.finished == finished + 1; }));
    EXPECT_EQ(resultView(), shownView);
    EXPECT_EQ(resultView()->getIOVNode(), shownNode);
    EXPECT_EQ(subtitle(), "1 - 10 of 10");
}

TEST_F(BrowseRadioStationsScreenTest, AnEmptyResultHasNoPagerAndKeepsTheSubtitle)
{
    serveStations(10);
    open(true);
    EXPECT_TRUE(pumpUntil([&] { return subtitle() == "1 - 10 of 10"; }));
    // The total of 0 leaves the earlier subtitle standing, although rangeText gives an empty text
    // for it. The list then has no root, so not even a pager row.
    api.reply(stationsPath, R"({"s":true,"r":{"t":11,"to":0,"entities":[]}})");
    params->paramsChanged();
    EXPECT_TRUE(pumpUntil([&] { return resultView()->getEntryCount() == 0 && stations->getOpenRequests() == 0; }));
    EXPECT_EQ(list()->getRootItem(), nullptr);
    EXPECT_EQ(subtitle(), "1 - 10 of 10");
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsScreenTest, SwitchingListAndGridRunsTheSamePageAgainAndTheLogoSettingOnlyRebuildsTheList)
{
    // Calls to the service add up through the test: 1 for opening, 2 for the next page, 3 for the
    // switch to the list, 4 for the logo setting, 5 for the switch back. A step that must do
    // nothing is checked by the number staying put.
    serveStations(60);
    open(false);
    ASSERT_NE(grid(), nullptr);
    gridPager()->getNextButton().triggerClick();
    ASSERT_TRUE(gridShows(25, 2));
    Options::ShowListViewsInsteadOfGridViews(true);
    Options::raiseOptionsChanged();
    ASSERT_TRUE(pumpUntil([&] { return list() != nullptr && api.callCount(stationsPath) == 3; }));
    // The start index lives in the lookup and not in the view, so the new list asks for the second
    // page again.
    EXPECT_EQ(api.calls(stationsPath).back().field("si"), "26");
    EXPECT_TRUE(pumpUntil([&] { return list()->getRootItem() != nullptr; }));

    // A rebuilt view may take the old one's address: watch the old one go instead.
    juce::Component::SafePointer<juce::Component> shownList(stations->getDetailsView());
    Options::DontShowLogoInListViews(true);
    Options::raiseOptionsChanged();
    ASSERT_TRUE(pumpUntil([&] { return shownList == nullptr; }));
    ASSERT_TRUE(pumpUntil([&] { return api.callCount(stationsPath) == 4 && stations->getOpenRequests() == 0; }));
    shownList = stations->getDetailsView();
    // Raised with no option changed; the pump gives an unwanted rebuild time to happen before the
    // pointer is checked.
    Options::raiseOptionsChanged();
    pumpBriefly();
    EXPECT_NE(shownList, nullptr) << "an unrelated change rebuilds nothing";
    EXPECT_EQ(api.callCount(stationsPath), 4u);

    Options::ShowListViewsInsteadOfGridViews(false);
    Options::raiseOptionsChanged();
    ASSERT_TRUE(gridShows(25, 5));
    juce::Component::SafePointer<juce::Component> shownGrid(stations->getDetailsView());
    Options::DontShowLogoInListViews(false);
    Options::raiseOptionsChanged();
    pumpBriefly();
    EXPECT_NE(shownGrid, nullptr) << "the logo setting leaves the grid alone";
    EXPECT_EQ(api.callCount(stationsPath), 5u);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsScreenTest, TheGridWrapsIntoColumnsByItsWidth)
{
    // The pairs lie on both sides of each step: 399 still gives one column, 400 already two.
    const std::vector<std::pair<int, int>> widths { { 399, 1 }, { 400, 2 }, { 639, 2 }, { 640, 3 }, { 899, 3 },
                                                    { 900, 4 }, { 1199, 4 }, { 1200, 5 }, { 1599, 5 }, { 1600, 6 } };
    for (const auto& [width, columns] : widths)
        EXPECT_EQ(BrowseDetailsGrid::GridItemContainer::columnsForWidth(width), columns) << width;

    serveStations(25);
    // The column takes 250, so the grid is 1020 wide. Less 20 that leaves 1000, and each of four
    // columns gets 1000 / 4 - 1 = 249.
    open(false, 250 + 1020, 800);
    ASSERT_TRUE(gridShows(25, 1));
    const auto& items = grid()->getContainer().getItems();
    EXPECT_EQ(grid()->getWidth(), 1020);
    std::set<int> lefts;
    for (const auto& item : items)
    {
        EXPECT_EQ(item->getWidth(), 249);
        lefts.insert(item->getX());
    }
    // 25 cells make six full lines and one cell over, which must share a left edge with the
    // others; a fifth value would mean that it is placed apart.
    EXPECT_EQ(lefts.size(), 4u);
}

TEST_F(BrowseRadioStationsScreenTest, LinesOfCellsEndWithThePagerStripAcrossTheWidth)
{
    serveStations(25);
    // W = 700 - 20: three columns.
    open(false, 250 + 700, 900);
    ASSERT_TRUE(gridShows(25, 1));
    const auto& items = grid()->getContainer().getItems();
    std::set<int> tops;
    for (const auto& item : items)
        tops.insert(item->getY());
    // Eight full lines of three and one line with a single cell.
    EXPECT_EQ(tops.size(), 9u);
    auto* pager = gridPager();
    ASSERT_NE(pager, nullptr);
    // The strip starts right under the last cell and ends the container, so scrolling to the
    // bottom reaches it.
    EXPECT_EQ(pager->getBounds(), juce::Rectangle<int>(0, items.back()->getBottom(), 680, 90));
    EXPECT_EQ(grid()->getContainer().getHeight(), pager->getBottom());

    // Two cells in three columns sit at the edges.
    serveStations(2);
    params->paramsChanged();
    ASSERT_TRUE(gridShows(2, 2));
    EXPECT_EQ(items[0]->getX(), 0);
    EXPECT_EQ(items[1]->getRight(), 680);

    // A page of only a pager shows it at the top.
    api.reply(stationsPath, R"({"s":true,"r":{"t":11,"to":5}})");
    params->paramsChanged();
    ASSERT_TRUE(gridShows(0, 3));
    ASSERT_NE(gridPager(), nullptr);
    EXPECT_EQ(gridPager()->getBounds(), juce::Rectangle<int>(0, 0, 680, 90));
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsScreenTest, TheGridScrollsToTheTopOnARefreshButKeepsItsPlaceOnALookAndFeelChange)
{
    serveStations(25);
    open(false, 250 + 500, 500);
    ASSERT_TRUE(gridShows(25, 1));
    auto& viewport = grid()->getViewport();
    viewport.setViewPosition(0, 700);
    // The viewport limits the position to what can be scrolled, so the value reached is read back
    // instead of assuming 700. It must be above 0, or the last check would prove nothing.
    const int scrolled = viewport.getViewPositionY();
    ASSERT_GT(scrolled, 0);
    grid()->sendLookAndFeelChange();
    EXPECT_EQ(viewport.getViewPositionY(), scrolled);
    grid()->refreshEntries();
    EXPECT_EQ(viewport.getViewPositionY(), 0);
}

TEST_F(BrowseRadioStationsScreenTest, ThePagerStripUsesThePrimaryStyleFromTheLeftMargin)
{
    serveStations(60);
    open(false);
    ASSERT_TRUE(gridShows(25, 1));
    params->setStartIndex(25);
    params->paramsChanged();
    ASSERT_TRUE(gridShows(25, 2));
    auto* pager = gridPager();
    ASSERT_NE(pager, nullptr);
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*pager);
    for (OVTextButton* button : { &pager->getPreviousButton(), &pager->getNextButton() })
    {
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->getFillColour(), lf.getPrimaryButtonFillColour());
    }
    EXPECT_EQ(pager->getPreviousButton().getX(), 10);
    // The left margin of 10, the first button's width and a gap of 20 add up to this position.
    EXPECT_EQ(pager->getNextButton().getX(), pager->getPreviousButton().getWidth() + 30);
}

// A track-source cell whose badges a test sets: the transport's and the entry's states are the real ones.
TEST_F(BrowseRadioStationsScreenTest, ACellLaysOutItsLogoFrameAndBadges)
{
    serveStations(3);
    // W = 2 x 220 + 2 cells: two columns of 220 pixels.
    open(false, 250 + 462, 800);
    ASSERT_TRUE(gridShows(3, 1));
    auto* cell = dynamic_cast<BrowseDetailsTrackSourceGridItem*>(grid()->getContainer().getItems()[0].get());
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->getWidth(), 220);
    // The logo keeps 10 pixels free on either side: 220 - 20 = 200.
    EXPECT_EQ(cell->getLogo().getBounds(), juce::Rectangle<int>(10, 0, 200, 113));
    EXPECT_FALSE(cell->getStatusPanel().isVisible()) << "no badge, no panel";
    EXPECT_FALSE(cell->getOverlay().isVisible());
    EXPECT_EQ(cell->getOverlay().getNumChildComponents(), 0) << "the overlay is made on the first hover";
}

TEST_F(BrowseRadioStationsScreenTest, ClosingTheScreenWhileAQueryRunsEndsTheLoadingIndication)
{
    serveStations(60);
    open(false);
    ASSERT_TRUE(gridShows(25, 1));
    // Routed only now, so that opening stays quick. The delay of 800 ms keeps the query running
    // while the host is closed.
    api.route(stationsPath,
              [](const WebAPICall& call)
              {
                  juce::Thread::sleep(800);
                  return WebAPIReply { 200, "application/json", stationsReply(0, 25, 60) };
              });
    gridPager()->getNextButton().triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return stations->getOpenRequests() > 0; }));
    // Two quick clicks: the first preparation is interrupted by the second.
    params->paramsChanged();
    // Closed without waiting for the answer, so the requests still open must be ended by the
    // closing itself.
    closeHost();
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseRadioStationsScreenTest, RowsAndCellsDeletedWhileTheirOwnNodeIsPreparedEndTheirRequest)
{
    serveStations(10);
    for (const bool asList : { true, false })
    {
        SCOPED_TRACE(asList ? "list" : "grid");
        open(asList);
        ASSERT_TRUE(pumpUntil([&] { return stations->getOpenRequests() == 0; }));
        ASSERT_TRUE(requestsBalanced());
        const int started = requests.started;
        // The notice that the row's or cell's own node is being prepared, as its view passes it on; the rows
        // and cells go (a refresh) before any answer comes.
        if (asList)
        {
            auto* row = treeRow<BrowseDetailsEntry>(*list(), 0);
            ASSERT_NE(row, nullptr);
            row->onNavigationTreeSelectNode(row->getEntry().getIOVNode());
            // The row notes its request at once, while the counter in requests may rise only when
            // messages are pumped; hence the check here and the wait below.
            EXPECT_TRUE(row->hasOpenRequest());
        }
        else
        {
            auto& cell = *grid()->getContainer().getItems()[0];
            cell.onBrowseDetailsGridSelectNode(cell.getEntry().getIOVNode());
            EXPECT_TRUE(cell.hasOpenRequest());
        }
        ASSERT_TRUE(pumpUntil([&] { return requests.started > started; }, std::chrono::seconds(5)));
        // Deletes the rows or cells, so pointers and references to them must not be used after
        // this.
        stations->getDetailsViewInterface()->refreshEntries();
        EXPECT_TRUE(requestsBalanced());
        closeHost();
    }
}

TEST_F(BrowseRadioStationsScreenTest, RowsAndCellsRebuiltWhileTheirCallOutIsAskedForOpenNothing)
{
    serveStations(3);
    // Looks among the components placed directly on the desktop, where the call-out box opens.
    auto callOutShown = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
                return box;
        // The cast gives both returns the same type, which the deduced return type of the lambda
        // requires.
        return static_cast<juce::CallOutBox*>(nullptr);
    };
    for (const bool asList : { true, false })
    {
        SCOPED_TRACE(asList ? "list" : "grid");
        open(asList);
        ASSERT_TRUE(pumpUntil([&] { return stations->getOpenRequests() == 0; }));
        // Asks for the call-out next to the first row's or cell's part.
        auto ask = [&]
        {
            // The row or cell is looked up on each call, because the refresh between the two calls
            // deletes the earlier one.
            if (asList)
            {
                auto* row = treeRow<BrowseDetailsEntry>(*list(), 0);
                auto station = row->getEntry().getIOVNode()->getData();
                list()->showAddToStationListDialog(row, station);
            }
            else
            {
                auto* cell = dynamic_cast<BrowseDetailsTrackSourceGridItem*>(grid()->getContainer().getItems()[0].get());
                grid()->showAddToStationListDialog(&cell->getLogo(), cell->getSource());
            }
        };
        ask();
        // Runs before any message is pumped, so the anchor is gone by the time the call-out would
        // open.
        stations->getDetailsViewInterface()->refreshEntries();
        pumpBriefly();
        pumpBriefly();
        EXPECT_EQ(callOutShown(), nullptr);

        // With the anchor still there, the call-out opens.
        ask();
        EXPECT_TRUE(pumpUntil([&] { return callOutShown() != nullptr; }, std::chrono::seconds(10)));
        if (auto* box = callOutShown())
            box->dismiss();
        // Waits until the box is gone; otherwise the grid round would find it where it expects
        // none.
        pumpUntil([&] { return callOutShown() == nullptr; }, std::chrono::seconds(5));
        closeHost();
    }
}

} // namespace
} // namespace oc::test
