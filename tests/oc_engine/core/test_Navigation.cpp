// The navigation model on the real library's menus.
#include "oc_NavigationFixture.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_NavigationImpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using NavigationTest = NavigationFixture;

// Setting the current menu again must do nothing. resetMenu only makes the navigation forget which
// menu it has; the old list is let go when the next menu is set.
TEST_F(NavigationTest, TheSameMenuTwiceRaisesOneChangeUntilTheMenuIsReset)
{
    installDesktopMenu();
    navigation->setMenu(2);
    // Gives a second, unwanted notice time to arrive before the count is checked.
    pumpBriefly();
    EXPECT_EQ(seen.count("menu changed"), 1u);
    ASSERT_EQ(menus->trees, (std::vector<int> { 8 }));
    // This reference keeps the first list alive after it is replaced, so that its recorded calls
    // can still be read.
    const ReferenceCountedObjectPtr<RelayListView> first = menus->views[0];
    EXPECT_FALSE(first->called("aboutToClose"));

    navigation->resetMenu();
    EXPECT_FALSE(first->called("aboutToClose")) << "resetting leaves the list alone";
    navigation->setMenu(2);
    ASSERT_TRUE(pumpUntil([&] { return seen.count("menu changed") == 2; }));
    EXPECT_EQ(menus->trees, (std::vector<int> { 8, 8 }));
    // The listener comes off before the list is told to close, so closing can no longer notify the
    // navigation.
    EXPECT_EQ(first->calls.snapshot(), (std::vector<std::string> { "addListener", "removeListener", "aboutToClose" }));
    EXPECT_EQ(navigation->getSelectedMenuItem(), menus->views[1]->getIOVNode());
}

TEST_F(NavigationTest, MenuNumbersInstallThePhoneTabletOrDesktopTree)
{
    struct Case
    {
        int menu;
        int tree;
    };
    // 0 and 1 have trees of their own. 3 and -1 lie outside the known menus and fall back to the
    // desktop tree 8, the same as 2.
    const std::vector<Case> cases { { 0, 6 }, { 1, 7 }, { 2, 8 }, { 3, 8 }, { -1, 8 } };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.menu);
        EXPECT_EQ(NavigationImpl::treeNumberOfMenu(test.menu), test.tree);
        // Makes each round install its tree afresh, although three of the menus share tree 8.
        navigation->resetMenu();
        // Events pile up over the rounds, so each round waits for one more than it found.
        const size_t before = seen.count("menu changed");
        navigation->setMenu(test.menu);
        // The tree is installed within setMenu itself, while the change notice arrives only once
        // events are pumped.
        ASSERT_EQ(menus->trees.back(), test.tree);
        EXPECT_EQ(navigation->getSelectedMenuItem().get(), library->getListViewTree(test.tree).get());
        EXPECT_EQ(navigation->getMenuItemCount(), static_cast<int>(menuView().getEntryCount()));
        EXPECT_GT(navigation->getMenuItemCount(), 0);
        ASSERT_TRUE(pumpUntil([&] { return seen.count("menu changed") == before + 1; }));
    }
}

TEST_F(NavigationTest, MenuItemsAreTheEntriesOfTheMenuList)
{
    installDesktopMenu();
    const int count = navigation->getMenuItemCount();
    ASSERT_GT(count, 0);
    for (int index = 0; index < count; ++index)
        EXPECT_EQ(navigation->getMenuItem(index), menuView().getEntry(index)->getIOVNode());
    // An index just past the end or below zero gives null, so callers need no range check of their
    // own.
    EXPECT_EQ(navigation->getMenuItem(count), nullptr);
    EXPECT_EQ(navigation->getMenuItem(-1), nullptr);
}

TEST_F(NavigationTest, WithoutAMenuNothingIsFoundAndNothingNavigates)
{
    EXPECT_EQ(navigation->getMenuItem(0), nullptr);
    EXPECT_EQ(navigation->getMenuItemCount(), 0);
    EXPECT_EQ(navigation->getHomeMenuItem(), nullptr);
    EXPECT_EQ(navigation->getMenuItemByScreenKind(0), nullptr);
    EXPECT_EQ(navigation->getSelectedMenuItem(), nullptr);
    navigation->navigateToHome();
    navigation->navigateToFavorites();
    navigation->navigateToAllTracks();
    // With a menu installed, navigating to null raises a "started" notice; without one even that
    // must not come.
    navigation->navigateToMenuItem(nullptr);
    pumpBriefly();
    EXPECT_TRUE(seen.events().empty());
    EXPECT_TRUE(menus->trees.empty());
}

TEST_F(NavigationTest, HomeScreensSelectTheirEntryWithItsLookupSetUp)
{
    installDesktopMenu();
    auto stations = entryOfKind(NodeKind::browseRadioStations);
    auto favorites = entryOfKind(NodeKind::browseFavorites);
    auto* stationsLookup = lookupOf<RadioStationsLookup>(stations);
    auto* favoritesLookup = lookupOf<FavoritesLookup>(favorites);
    ASSERT_NE(stationsLookup, nullptr);
    ASSERT_NE(favoritesLookup, nullptr);

    struct Case
    {
        int screen;
        ReferenceCountedObjectPtr<IOVNode> entry;
        // Together with sortBy, this is what the station page must show after the call. The
        // favorites row's -1 is never compared, because that branch checks other fields.
        bool ownStations;
        int sortBy;
    };
    // Screens 2 to 5 share the stations entry and differ only in its set-up: 2 selects the user's
    // own stations, 4 sorts by 1 and 5 by 2. 9 is no known screen and opens the stations with
    // their defaults, just like 3.
    const std::vector<Case> cases {
        { 3, stations, false, 0 }, { 2, stations, true, 0 }, { 4, stations, false, 1 },
        { 5, stations, false, 2 }, { 9, stations, false, 0 }, { 0, favorites, false, -1 },
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.screen);
        // What an earlier visit of the pages left behind.
        stationsLookup->setYourRadioStationsIsSelected(test.screen != 2);
        stationsLookup->setFilterText("jazz");
        stationsLookup->setSortBy(2);
        favoritesLookup->setFilterText("rock");
        favoritesLookup->setStartIndex(7);
        // navigateToHome reads the screen from this option, so it has to be set first.
        Options::HomeScreen(test.screen);

        navigation->navigateToHome();
        EXPECT_EQ(menuView().getSelectedNode(), test.entry);
        if (test.entry == stations)
        {
            EXPECT_EQ(stationsLookup->getFilterText(), "");
            EXPECT_EQ(stationsLookup->getYourRadioStationsIsSelected(), test.ownStations);
            EXPECT_EQ(stationsLookup->getSortBy(), test.sortBy);
            EXPECT_EQ(favoritesLookup->getFilterText(), "rock") << "only the chosen entry is reset";
        }
        else
        {
            EXPECT_EQ(favorites->getData()->getKind(), NodeKind::browseFavorites);
            EXPECT_EQ(favoritesLookup->getFilterText(), "");
            EXPECT_EQ(favoritesLookup->getStartIndex(), 0);
            EXPECT_EQ(stationsLookup->getFilterText(), "jazz");
        }
        // Asking for the home entry and navigating to it must agree on the same node.
        EXPECT_EQ(navigation->getHomeMenuItem(), test.entry);
    }
}

TEST_F(NavigationTest, ScreenEntriesOfTheOtherBrowsePages)
{
    installDesktopMenu();
    const std::vector<std::pair<int, int>> cases { { 0, NodeKind::browseFavorites },
                                                   { 1, NodeKind::browseRecentlyPlayed },
                                                   { 6, NodeKind::browseStationLists },
                                                   { 7, NodeKind::browsePlaylists } };
    for (const auto& [screen, kind] : cases)
    {
        SCOPED_TRACE(screen);
        const auto entry = navigation->getMenuItemByScreenKind(screen);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->getData()->getKind(), kind);
        EXPECT_EQ(entry, entryOfKind(kind));
    }
    // The lookups in the loop must leave the selection empty; only the navigate calls below change
    // it.
    EXPECT_EQ(menuView().getSelectedNode(), nullptr) << "asking selects nothing";
    navigation->navigateToFavorites();
    EXPECT_EQ(menuView().getSelectedNode(), entryOfKind(NodeKind::browseFavorites));
    navigation->navigateToAllTracks();
    EXPECT_EQ(menuView().getSelectedNode(), entryOfKind(NodeKind::browseAllTracks));
}

TEST_F(NavigationTest, OneSelectionRaisesStartedPageStartedFinishedPageChangedInOrder)
{
    installDesktopMenu();
    const auto favorites = entryOfKind(NodeKind::browseFavorites);
    ASSERT_NE(favorites, nullptr);
    // The name becomes part of the expected events, so it is read from the entry before
    // navigating.
    const std::string name = favorites->getName();
    navigation->navigateToMenuItem(favorites);
    // Five events: one from installing the menu and four from the selection.
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 5; }));
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "menu changed", "started", "page started " + name, "finished",
                                                         "page changed " + name + " prepared" }));
    // The page handed to listeners is a node of its own, so code that compares it with the menu
    // entry finds them different.
    EXPECT_NE(seen.lastPrepared, favorites) << "the prepared page, not the entry";
    // The wait above ends as soon as five events are in, so this extra time is what would reveal a
    // sixth.
    pumpBriefly();
    EXPECT_EQ(seen.events().size(), 5u);
}

TEST_F(NavigationTest, AFailedPreparationChangesThePageToNothing)
{
    installDesktopMenu();
    // Has to be set before navigating, because the preparation starts with the selection.
    menuView().failPreparations = true;
    const auto stations = entryOfKind(NodeKind::browseRadioStations);
    const std::string name = stations->getName();
    navigation->navigateToMainMenuItem(stations);
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 5; }));
    // "finished" still comes after a failure, so whoever showed progress on "started" can end it.
    // The page change then carries null instead of a prepared page.
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "menu changed", "started", "page started " + name, "finished",
                                                         "page changed " + name + " null" }));
    EXPECT_EQ(seen.lastPrepared, nullptr);
}

TEST_F(NavigationTest, NavigatingToNothingClearsTheSelectionAndOnlyStarts)
{
    installDesktopMenu();
    const auto favorites = entryOfKind(NodeKind::browseFavorites);
    navigation->navigateToMenuItem(favorites);
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 5; }));
    // The first selection and the menu account for five events, so this call may add only one. No
    // page is started, and therefore no "finished" follows either.
    navigation->navigateToMenuItem(nullptr);
    // The selection is cleared within the call; only the notice has to be waited for.
    EXPECT_EQ(menuView().getSelectedNode(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 6; }));
    pumpBriefly();
    EXPECT_EQ(seen.events().size(), 6u);
    EXPECT_EQ(seen.events().back(), "started");
}

TEST_F(NavigationTest, MainMenuItemsOpenWithTheirLookupDefaultsAndOthersAsTheyAre)
{
    installDesktopMenu();
    const auto stations = entryOfKind(NodeKind::browseRadioStations);
    auto* lookup = lookupOf<RadioStationsLookup>(stations);
    ASSERT_NE(lookup, nullptr);
    lookup->setFilterText("jazz");
    lookup->setSortBy(2);
    // Opening an entry as a main menu item first puts its lookup back to the defaults, which
    // clears the filter and the sort order left above.
    navigation->navigateToMainMenuItem(stations);
    EXPECT_EQ(menuView().getSelectedNode(), stations);
    EXPECT_EQ(lookup->getFilterText(), "");
    EXPECT_EQ(lookup->getSortBy(), 0);

    // A plain entry has nothing to reset; its data stays as it is.
    const auto settings = entryOfKind(NodeKind::settings);
    ASSERT_NE(settings, nullptr);
    const std::string name = settings->getName();
    // Set on the stations again after their reset, so that the two calls below would show it if
    // either of them touched this lookup.
    lookup->setFilterText("blues");
    navigation->navigateToMainMenuItem(settings);
    EXPECT_EQ(menuView().getSelectedNode(), settings);
    EXPECT_EQ(settings->getName(), name);
    EXPECT_EQ(lookup->getFilterText(), "blues");

    // Selecting an entry as it is keeps its parameters.
    navigation->navigateToMenuItem(stations);
    EXPECT_EQ(lookup->getFilterText(), "blues");
}

TEST_F(NavigationTest, RequestNoticesKeepTheirOrderWithTheSelectionNotices)
{
    installDesktopMenu();
    navigation->requestStarted();
    // The three requests come back in the order they were made, and behind the menu change raised
    // earlier, so a listener can pair each start with its finish.
    navigation->requestFinished();
    navigation->requestStarted();
    ASSERT_TRUE(pumpUntil([&] { return seen.events().size() == 4; }));
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "menu changed", "started", "finished", "started" }));
}

TEST(NavigationBeforeStartTest, RequestsWaitForTheWorkerAndEndWithIt)
{
    // The test needs a navigation whose worker has not started, so it builds one with a queue of
    // its own.
    OCGuiCallQueue gui;
    NavigationEvents seen;
    auto navigation = Navigation::New(gui);
    navigation->addListener(&seen, gui);
    navigation->requestStarted();
    navigation->requestFinished();
    // Five rounds of about 5 ms give a worker that ran too early the chance to deliver something.
    for (int i = 0; i < 5; ++i)
    {
        gui.flush();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    EXPECT_TRUE(seen.events().empty()) << "the worker does not run before start";
    navigation->start(nullptr);
    // Stopping does not drop requests that are already queued: both made before start are carried
    // out first.
    navigation->stop();
    // The worker only queues the notices for the GUI; this flush is what hands them to the
    // listener.
    gui.flush();
    EXPECT_EQ(seen.events(), (std::vector<std::string> { "started", "finished" }))
        << "stop runs what was queued before it";
    // The listener was registered by address, so it is taken off before the local object goes.
    navigation->removeListener(&seen);
}

} // namespace
} // namespace oc::test
