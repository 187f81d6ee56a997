/*
 * Shows the favourites page as a list and checks reordering by drag and drop, the manual sort, the
 * search field, the manager command and refreshing. open() comes first in each test: it stores the
 * favourites, sets the options the page is built from and waits until the rows have arrived.
 * dropRow() hands a row to the list's drop handler without a real mouse drag, and shown() reads
 * the resulting order back. Page and test share the lookup in params, so a test can change the
 * query and announce it with paramsChanged().
 */
#include "oc_juceui/library/oc_BrowseFixture.h"

#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesNavigationPanel.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseSearchEntry.h"

namespace oc::test
{
namespace
{

class BrowseFavoritesScreenTest : public BrowseFixture
{
protected:
    // Favourites in the order they were made, then the screen as a list with the sort given.
    void open(const std::vector<std::string>& stations, int sortBy)
    {
        for (const auto& name : stations)
            addFavoriteStation(name);
        Options::ShowListViewsInsteadOfGridViews(true);
        // Rows without logos: all six fit the window, so no row scrolls another out of place.
        Options::DontShowLogoInListViews(true);
        // The sort option is set before the lookup is made, because the lookup takes its sort from
        // there; the last check of this method confirms it. In these tests 0 is the sort by name
        // and 1 the manual order.
        Options::FavoritesSortBy(sortBy);
        params = lookup<FavoritesLookup>("Favorites");
        openHost(1000, 900);
        auto made = std::make_unique<BrowseFavoritesPanel>(*coreView, library, pageView(&ILibrary::getBrowseFavorites),
                                                           params);
        favorites = made.get();
        host->show(*made);
        screen = std::move(made);
        ASSERT_TRUE(pumpUntil([&] { return shown().size() == stations.size() && favorites->getOpenRequests() == 0; }));
        ASSERT_EQ(params->getSortBy(), sortBy);
    }

    // The cast to a reference throws when the details view is of another type, so this needs the
    // list view option set by open().
    BrowseFavoritesDetailsPanel& list() { return dynamic_cast<BrowseFavoritesDetailsPanel&>(*favorites->getDetailsView()); }

    std::vector<std::string> shown()
    {
        auto* details = favorites != nullptr ? favorites->getDetailsViewInterface() : nullptr;
        return names(details != nullptr ? details->getListView() : nullptr);
    }

    // A point of row k of the list, at that fraction of its height.
    juce::Point<int> pointInRow(int row, float fraction)
    {
        // The position is relative to the tree view, with scrolling taken into account. A row at y
        // 80 that is 40 high gives y 90 for a fraction of 0.25.
        auto* item = list().getRootItem()->getSubItem(row);
        const auto bounds = item->getItemPosition(true);
        return { bounds.getCentreX(), bounds.getY() + static_cast<int>(std::floor(bounds.getHeight() * fraction)) };
    }

    // Builds the payload from the row's own data and calls itemDropped() directly, with the row
    // component as the source of the drag.
    void dropRow(int sourceRow, juce::Point<int> at)
    {
        auto* row = treeRow<BrowseDetailsEntry>(list(), sourceRow);
        ASSERT_NE(row, nullptr);
        auto* payload = new juce::DragAndDropData();
        payload->add(ReferenceCountedObjectPtr<OVTrackSource>(
            dynamic_cast<OVTrackSource*>(row->getEntry().getIOVNode()->getData().get())));
        list().itemDropped(juce::DragAndDropTarget::SourceDetails(juce::var(payload), row, at));
    }

    juce::Button* columnRow(const std::string& key)
    {
        auto view = favorites->getNavigationColumn().getListView();
        const int index = indexOfEntry(view, Resources::Translate(key));
        return index >= 0 ? treeRow<juce::Button>(favorites->getNavigationColumn(), index) : nullptr;
    }

    ReferenceCountedObjectPtr<FavoritesLookup> params;
    BrowseFavoritesPanel* favorites = nullptr;
};

TEST_F(BrowseFavoritesScreenTest, ADropMovesTheDraggedFavouriteToTheGapUnderThePointer)
{
    std::vector<std::string> order { "A", "B", "C", "D", "E", "F" };
    open(order, 1);
    ASSERT_TRUE(list().getAllowDragAndDrop());
    ASSERT_EQ(shown(), order);
    struct Case
    {
        const char* what;
        int row;
        float fraction;
        int expectedTo; // -1: the order stays
    };
    // The source is always row 2.
    const std::vector<Case> cases {
        { "upper half of row 5", 5, 0.25f, 4 },
        { "lower half of row 0", 0, 0.75f, 1 },
        { "lower half of row 1", 1, 0.75f, -1 },
        { "upper half of row 2", 2, 0.25f, -1 },
        { "just above the middle of row 4", 4, 0.45f, 3 },
        { "just below the middle of row 0", 0, 0.55f, 1 },
    };
    // The order carries over from case to case, so row 2 is not the same favourite throughout:
    // ABCDEF becomes ABDECF, then ADBECF, stays so twice, then turns into ADEBCF and AEDBCF.
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        const size_t queries = api.calls().size();
        // A gap is the index in front of which the row lands: the upper half of row n gives n, the
        // lower half n + 1. With row 2 as the source, gaps 2 and 3 lie on either side of it and
        // change nothing; a later gap counts one less once the row is taken out, so gap 5 ends at
        // index 4.
        EXPECT_EQ(list().insertionGapAt(pointInRow(test.row, test.fraction)),
                  test.row + (test.fraction < 0.5f ? 0 : 1));
        dropRow(2, pointInRow(test.row, test.fraction));
        if (test.expectedTo < 0)
        {
            // A move that must not happen cannot be waited for; the short pump gives a wrong one
            // time to show.
            pumpBriefly();
            EXPECT_EQ(shown(), order);
            continue;
        }
        const std::string moved = order[2];
        order.erase(order.begin() + 2);
        order.insert(order.begin() + test.expectedTo, moved);
        EXPECT_TRUE(pumpUntil([&] { return shown() == order; })) << testing::PrintToString(shown());
        EXPECT_EQ(api.calls().size(), queries) << "favourites come from the library";
    }
    // Below all rows: the end.
    const auto bottom = list().getRootItem()->getSubItem(5)->getItemPosition(true).getBottom();
    EXPECT_EQ(list().insertionGapAt({ 100, bottom + 20 }), 6);
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseFavoritesScreenTest, NoReorderingByNameByOneTypeOrWithASearchTextNorFromElsewhere)
{
    const std::vector<std::string> order { "A", "B", "C", "D" };
    open(order, 0);
    struct Case
    {
        const char* what;
        std::function<void()> set;
    };
    // The cases share params and build on one another. The last two set the manual sort after
    // choosing the types, so that the single type or the text is what forbids reordering.
    const std::vector<Case> cases {
        { "sorted by name", [] {} },
        { "one type", [&] { params->setSortBy(1); params->setRadioStationsIsSelected(true); params->setSortBy(1); } },
        { "a search text", [&] { params->setAllIsSelected(true); params->setSortBy(1); params->setFilterText("A"); } },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        test.set();
        params->paramsChanged();
        ASSERT_TRUE(pumpUntil([&] { return favorites->getOpenRequests() == 0 && !shown().empty(); }));
        const auto before = shown();
        EXPECT_FALSE(list().getAllowDragAndDrop());
        auto* row = treeRow<BrowseDetailsEntry>(list(), 0);
        ASSERT_NE(row, nullptr);
        EXPECT_FALSE(list().isInterestedInDragSource(
            juce::DragAndDropTarget::SourceDetails(juce::var(), row, pointInRow(0, 0.25f))));
        // A search may leave a single row, which has no other place to be dropped.
        if (before.size() > 1)
            dropRow(0, pointInRow(before.size() - 1, 0.75f));
        pumpBriefly();
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(list().getShownInsertionGap(), -1);
    }

    // All types and the manual sort are still set from the last case, so clearing the text is
    // enough to allow dragging again. The drop that follows is then refused for what is dropped
    // and not for the state of the list.
    params->setFilterText("");
    params->paramsChanged();
    ASSERT_TRUE(pumpUntil([&] { return shown() == order && list().getAllowDragAndDrop(); }));
    juce::Label stranger;
    list().itemDropped(juce::DragAndDropTarget::SourceDetails(juce::var(), &stranger, pointInRow(3, 0.75f)));
    pumpBriefly();
    EXPECT_EQ(shown(), order) << "a drop from elsewhere changes nothing";
}

TEST_F(BrowseFavoritesScreenTest, SortManuallyIsStoredAtOnceAndSearchKeepsThePage)
{
    open({ "Alpha", "Bravo" }, 0);
    auto* manual = columnRow("Sort Manually");
    ASSERT_NE(manual, nullptr);
    manual->triggerClick();
    ASSERT_TRUE(pumpUntil([&] { return params->getSortBy() == 1; }));
    EXPECT_EQ(Options::FavoritesSortBy(), 1);
    EXPECT_TRUE(pumpUntil([&] { return favorites->getOpenRequests() == 0 && list().getAllowDragAndDrop(); }));

    auto view = favorites->getNavigationColumn().getListView();
    auto* search = treeRow<BrowseSearchEntry>(favorites->getNavigationColumn(), indexOfEntry(view, Resources::Translate("Search")));
    ASSERT_NE(search, nullptr);
    // A start index that would be lost if the search went back to the first page.
    params->setStartIndex(25);
    search->getTextField().setText("Bra", false);
    search->getTextField().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_TRUE(pumpUntil([&] { return params->getFilterText() == "Bra"; }));
    EXPECT_EQ(params->getStartIndex(), 25);

    // An unchanged text on focus loss touches nothing.
    params->setFilterText("other");
    // Field and lookup hold the same text here and setText() sends no change message, so the focus
    // loss has nothing to store.
    search->getTextField().setText("other", false);
    search->getTextField().focusLost(juce::Component::focusChangedDirectly);
    pumpBriefly();
    EXPECT_EQ(params->getFilterText(), "other");
    EXPECT_TRUE(requestsBalanced());
}

TEST_F(BrowseFavoritesScreenTest, TheFavouritesManagerRowRunsItsCommandAndARefreshQueriesAgain)
{
    open({ "Alpha" }, 0);
    auto* manager = columnRow("Favorites Manager");
    ASSERT_NE(manager, nullptr);
    manager->triggerClick();
    pumpBriefly();
    EXPECT_EQ(browseCommands.performed, (std::vector<int> { 0x203040 }));
    EXPECT_EQ(favorites->getOpenRequests(), 0);

    addFavoriteStation("Bravo");
    auto* refreshable = dynamic_cast<ShellScreens::RefreshablePage*>(screen.get());
    ASSERT_NE(refreshable, nullptr);
    refreshable->refresh();
    EXPECT_TRUE(pumpUntil([&] { return shown().size() == 2; }));
    EXPECT_TRUE(requestsBalanced());
}

} // namespace
} // namespace oc::test
