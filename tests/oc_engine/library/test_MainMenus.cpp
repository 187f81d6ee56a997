/*
 * Checks the menu trees that the library builds, opened by number as list views: 8 for the
 * desktop, 7 for the tablet, 6 for the phone and 5 for choosing a track source. A test compares
 * the kinds of the listed entries with a literal sequence, then follows single entries from the
 * view through node and data to the server lookup that a browse entry carries. The indexes used
 * after such a comparison are positions in that sequence, so moving a menu entry means renumbering
 * them too. Further tests cover node reuse between views and views without a root node.
 */
#include "oc_ListViewFixture.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNavigation.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// The tests here read menus that do not depend on stored stations, so a loaded library can be set
// up once for them all in SetUp().
class MainMenusTest : public ListViewFixture
{
protected:
    void SetUp() override { createLoadedLibrary(); }

    // Yields null for an entry whose data is not browse data, and also for browse data whose
    // parameters are not a ServerNodeLookup. Several callers dereference the result directly, so
    // they must pass the index of a browse entry.
    static ReferenceCountedObjectPtr<ServerNodeLookup> lookupOf(const IOVListView::Entry& entry)
    {
        // The reference has to stay in a local: browse is a plain pointer to the same object, and
        // data keeps that object alive until the return value has been made.
        const auto data = entry.getIOVNode()->getData();
        const auto* browse = dynamic_cast<const OVBrowseNodeData*>(data.get());
        return browse != nullptr ? dynamic_cast<ServerNodeLookup*>(browse->getParams().get()) : nullptr;
    }

    // Checks neither the index nor the pointers on the way, so the entry must exist and have a
    // node.
    static ReferenceCountedObjectPtr<IOVNodeData> dataOf(const IOVListView& view, size_t index)
    {
        return view.getEntry(index)->getIOVNode()->getData();
    }
};

TEST_F(MainMenusTest, DesktopMenuListsItsEighteenEntriesInTableOrder)
{
    auto view = open(8);
    // Kind 3 is the separator, found at indexes 2, 7, 11 and 14. Kind 88 occurs twice, at 8 and
    // 10, which is why the recording entries are fetched by index further down and not by kind.
    EXPECT_EQ(kindsOf(*view),
              (std::vector<int32_t> { 14, 15, 3, 8, 9, 10, 16, 3, 88, 89, 88, 3, 68, 67, 3, 86, 69, 87 }));
    // The menu title sits in the data of the root node, while the node's own name stays empty.
    EXPECT_EQ(view->getIOVNode()->getName(), "");
    EXPECT_EQ(view->getIOVNode()->getData()->getName(), Resources::Translate("Main Menu"));

    // Height and disabled state follow the separator kind, the secondary flag follows the
    // position. Index 7 is a separator of height 22 and still primary; index 11 has the same
    // height but is secondary, because the flag turns at index 10.
    for (size_t index = 0; index < view->getEntryCount(); ++index)
    {
        const auto* entry = view->getEntry(index);
        const bool isSeparator = dataOf(*view, index)->getKind() == NodeKind::separator;
        EXPECT_EQ(entry->getHeight(), isSeparator ? 22 : 30) << index;
        EXPECT_EQ(entry->getIsDisabled(), isSeparator) << index;
        EXPECT_EQ(dataOf(*view, index)->getIsSecondary(), index >= 10) << index;
    }

    // Both entries have the same kind and name. Apart from the secondary flag it is the tooltip
    // that differs: empty on the primary entry, filled on the secondary one.
    const auto primaryRecording = dataOf(*view, 8);
    const auto secondaryRecording = dataOf(*view, 10);
    EXPECT_EQ(primaryRecording->getName(), Resources::Translate("Recording"));
    EXPECT_EQ(primaryRecording->getTooltip(), "");
    EXPECT_EQ(secondaryRecording->getName(), Resources::Translate("Recording"));
    EXPECT_EQ(secondaryRecording->getTooltip(), Resources::Translate("Recording"));

    // A browse entry's texts are its own; the lookup inside was made with empty texts.
    EXPECT_EQ(view->getEntry(0)->getName(), Resources::Translate("Favorites"));
    EXPECT_EQ(view->getEntry(0)->getIcon(), StringUtils::GetImageName("FavoriteRadios"));
    EXPECT_EQ(dataOf(*view, 0)->getTooltip(), Resources::Translate("Favorites Desc"));
    EXPECT_EQ(lookupOf(*view->getEntry(0))->getIcon(), "");
    EXPECT_EQ(view->getEntry(16)->getName(), Resources::Translate("Settings"));
}

// Compares each lookup in the menu with a newly made one of the same type, with or without
// initDefaults(). Whole parameter sets are compared, so a changed default value needs no edit
// here, while an entry that gains or loses the initDefaults() step fails.
TEST_F(MainMenusTest, OnlyTheDesktopLookupsOfTheBrowseScreensHaveTheirDefaults)
{
    auto view = open(8);
    // Generic because the lookup types differ from call to call. It works on a lookup made just
    // for the call, so initDefaults() does not touch the nodes of the menu.
    auto fresh = [](auto lookup, bool withDefaults)
    {
        if (withDefaults)
            lookup->initDefaults();
        return lookup->getParams();
    };
    EXPECT_EQ(lookupOf(*view->getEntry(0))->getParams(), fresh(FavoritesLookup::New("", "", "", ""), false));
    EXPECT_EQ(lookupOf(*view->getEntry(1))->getParams(), fresh(RecentlyPlayedLookup::New("", "", "", ""), false));

    // The indexes come from the desktop table: 3 to 6 are the kinds 8, 9, 10 and 16, and 9 is the
    // log entry of kind 89.
    const std::vector<std::pair<size_t, ServerNodeLookup::Params>> withDefaults {
        { 3, fresh(RadioStationsLookup::New("", "", "", ""), true) },
        { 4, fresh(StationListsLookup::New("", "", "", ""), true) },
        { 5, fresh(PlaylistsLookup::New("", "", "", ""), true) },
        { 6, fresh(AllTracksLookup::New("", "", "", ""), true) },
        { 9, fresh(LogLookup::New("", "", "", ""), true) },
    };
    for (const auto& [index, params] : withDefaults)
        EXPECT_EQ(lookupOf(*view->getEntry(index))->getParams(), params) << index;
    // The defaults are visible in the parameters.
    EXPECT_NE(fresh(RadioStationsLookup::New("", "", "", ""), true), fresh(RadioStationsLookup::New("", "", "", ""), false));
}

// Both trees begin with a separator that the view leaves out, so the root has one child more than
// the view has entries: 15 against 14 on the tablet, 26 against 25 on the phone.
TEST_F(MainMenusTest, TabletAndPhoneMenusSkipTheirLeadingSeparator)
{
    auto tablet = open(7);
    EXPECT_EQ(kindsOf(*tablet),
              (std::vector<int32_t> { NodeKind::browseFavorites, NodeKind::browseRecentlyPlayed, NodeKind::separator,
                                      NodeKind::browseRadioStations, NodeKind::browseStationLists,
                                      NodeKind::browsePlaylists, NodeKind::browseAllTracks, NodeKind::separator,
                                      NodeKind::suggestRadio, NodeKind::giveFeedback, NodeKind::separator,
                                      NodeKind::sleepTimer, NodeKind::settings, NodeKind::helpAndAbout }));
    // getChildren() is reached through OVNode, hence the cast. A missing root counts as 0
    // children, which fails the comparison instead of dereferencing null.
    EXPECT_EQ(tablet->getIOVNode().get() != nullptr
                  ? dynamic_cast<OVNode*>(tablet->getIOVNode().get())->getChildren().size()
                  : 0,
              15u);

    auto phone = open(6);
    // Kinds repeat within a group, for instance browseRadioStations at 3 to 6, so this sequence
    // cannot tell such entries apart. The names and lookup settings checked below do that.
    EXPECT_EQ(kindsOf(*phone), (std::vector<int32_t> { NodeKind::browseFavorites,
                                                       NodeKind::browseRecentlyPlayed,
                                                       NodeKind::separator,
                                                       NodeKind::browseRadioStations,
                                                       NodeKind::browseRadioStations,
                                                       NodeKind::browseRadioStations,
                                                       NodeKind::browseRadioStations,
                                                       NodeKind::radioStationsNavigation,
                                                       NodeKind::separator,
                                                       NodeKind::browseStationLists,
                                                       NodeKind::browseStationLists,
                                                       NodeKind::browseStationLists,
                                                       NodeKind::stationListsNavigation,
                                                       NodeKind::separator,
                                                       NodeKind::browsePlaylists,
                                                       NodeKind::playlistsNavigation,
                                                       NodeKind::separator,
                                                       NodeKind::allTracks,
                                                       NodeKind::separator,
                                                       NodeKind::giveFeedback,
                                                       NodeKind::suggestRadio,
                                                       NodeKind::separator,
                                                       NodeKind::sleepTimer,
                                                       NodeKind::settings,
                                                       NodeKind::helpAndAbout }));
    EXPECT_EQ(dynamic_cast<OVNode*>(phone->getIOVNode().get())->getChildren().size(), 26u);
    // Entry 19 of the table is the library's own all-tracks node.
    EXPECT_EQ(phone->getEntry(17)->getIOVNode().get(), library->getAllTracksNode().get());

    const std::vector<std::pair<size_t, std::string>> names {
        { 3, "Your Radio Stations" }, { 4, "Popular Radios" },       { 5, "Recommended Radios" },
        { 6, "New Radios" },          { 9, "Your Personal Radios" }, { 10, "All Station Lists" },
        { 11, "New Personal Radios" }, { 14, "Your Playlists" },
    };
    for (const auto& [index, key] : names)
        EXPECT_EQ(phone->getEntry(index)->getName(), Resources::Translate(key)) << index;

    // Pairs of view index and expected navigation kind. A navigation entry closes its group: 7
    // follows the radio stations at 3 to 6, 12 the station lists at 9 to 11, and 15 the playlists
    // entry at 14.
    const std::vector<std::pair<size_t, int32_t>> navigations { { 7, 5 }, { 12, 3 }, { 15, 1 } };
    for (const auto& [index, navigationKind] : navigations)
    {
        const auto data = dataOf(*phone, index);
        const auto* navigation = dynamic_cast<const OVBrowseNavigation*>(data.get());
        // Has to be an ASSERT, since the next lines dereference the pointer, which is null when
        // the data has another type.
        ASSERT_NE(navigation, nullptr) << index;
        EXPECT_EQ(navigation->getNavigationKind(), navigationKind) << index;
        EXPECT_EQ(navigation->getValue(), 0) << index;
    }
    // Only a plain pointer is kept; the counted pointer from lookupOf() is released at the end of
    // this statement. The phone view therefore has to stay open while the lookup is read.
    const auto recommended = dynamic_cast<RadioStationsLookup*>(lookupOf(*phone->getEntry(5)).get());
    ASSERT_NE(recommended, nullptr);
    EXPECT_EQ(recommended->getSortBy(), 1);
    const auto yours = dynamic_cast<RadioStationsLookup*>(lookupOf(*phone->getEntry(3)).get());
    ASSERT_NE(yours, nullptr);
    EXPECT_TRUE(yours->getYourRadioStationsIsSelected());
    const auto allLists = dynamic_cast<StationListsLookup*>(lookupOf(*phone->getEntry(10)).get());
    ASSERT_NE(allLists, nullptr);
    EXPECT_FALSE(allLists->getYourStationListsIsSelected());
    EXPECT_EQ(allLists->getSortBy(), 3);
}

TEST_F(MainMenusTest, MenusAreBuiltOnceTheSelectionTreeOnEveryCall)
{
    // Both views of a comparison live until the end of the expression, so equal pointers mean one
    // shared root node and not an address that was used again.
    for (int tree : { 6, 7, 8 })
        EXPECT_EQ(open(tree)->getIOVNode(), open(tree)->getIOVNode()) << tree;

    // Both views stay open for the whole test. The two trees exist side by side, so differing
    // pointers really show two separate builds.
    auto first = open(5);
    auto second = open(5);
    EXPECT_NE(first->getIOVNode(), second->getIOVNode());
    const auto favorites = first->getChildIOVNodeByKind(NodeKind::allFavorites);
    ASSERT_NE(favorites, nullptr);
    EXPECT_NE(favorites, second->getChildIOVNodeByKind(NodeKind::allFavorites));
    // The library's own favorites node is not reused in this tree, unlike its all-tracks node,
    // which the phone menu lists directly.
    EXPECT_NE(favorites.get(), library->getFavoritesNode().get());
    SharedData<LibraryState>::ReadAccess state(library->getSharedState());
    EXPECT_NE(first->getChildIOVNodeByKind(NodeKind::allRecentlyPlayed).get(), state->data.m_allRecentlyPlayed.get());
}

TEST_F(MainMenusTest, TrackSourceSelectionListsThirteenEntries)
{
    auto view = open(5);
    EXPECT_EQ(view->getIOVNode()->getData()->getName(), Resources::Translate("Library"));
    // The leading separator is listed here as entry 0, unlike in the tablet and phone menus, so
    // the first source stands at index 1 and the five server lookups at 8 to 12.
    EXPECT_EQ(kindsOf(*view),
              (std::vector<int32_t> { NodeKind::separator, NodeKind::allFavorites, NodeKind::allRecentlyPlayed,
                                      NodeKind::separator, NodeKind::yourRadioStations, NodeKind::yourPersonalRadios,
                                      NodeKind::yourPlaylists, NodeKind::separator, NodeKind::serverLookup,
                                      NodeKind::serverLookup, NodeKind::serverLookup, NodeKind::serverLookup,
                                      NodeKind::serverLookup }));
    EXPECT_EQ(view->getEntry(1)->getName(), Resources::Translate("Favorites"));
    EXPECT_EQ(view->getEntry(4)->getName(), Resources::Translate("Your Radio Stations"));
    EXPECT_EQ(view->getEntry(5)->getName(), Resources::Translate("Personal Radios"));
    EXPECT_EQ(view->getEntry(6)->getName(), Resources::Translate("Playlists"));
    for (size_t index : { 4, 5, 6 })
        EXPECT_EQ(view->getEntry(index)->getIcon(), "") << index;
    EXPECT_EQ(view->getEntry(8)->getName(), Resources::Translate("Search Radios"));
    EXPECT_EQ(view->getEntry(8)->getIcon(), "search");
    EXPECT_FALSE(view->getEntry(12)->getShowIcon());
}

TEST_F(MainMenusTest, TreesWithoutANodeGiveAnEmptyViewThatStillWorks)
{
    // Numbers without a tree, a negative one among them, still give a view, only with a null root.
    // That is why the calls below use view without checking it.
    for (int tree : { 2, 9, -1 })
    {
        auto view = open(tree);
        EXPECT_EQ(view->getIOVNode(), nullptr) << tree;
        EXPECT_EQ(view->getEntryCount(), 0u) << tree;
        EXPECT_EQ(view->getChildIOVNodeByKind(NodeKind::separator), nullptr) << tree;

        // Declared after view and therefore destroyed before it, so it must be removed from the
        // view before the pass ends.
        ListViewRecorder recorder;
        view->addListener(&recorder);
        // This node is not listed in the view. Selecting it is still answered, once the GUI queue
        // is pumped.
        const auto settings = plainNode(NodeKind::settings, "Settings");
        view->selectNode(settings);
        EXPECT_TRUE(pumpUntil([&] { return recorder.count("finished") == 1; })) << tree;
        // The selected node is now the only entry, yet the selection is empty: setNode() drops it
        // even when the new tree contains the selected node.
        view->setNode(withChildren(plainNode(NodeKind::plain, "Root"), { settings }));
        EXPECT_EQ(view->getEntryCount(), 1u) << tree;
        EXPECT_EQ(view->getSelectedNode(), nullptr) << tree;
        view->removeListener(&recorder);
        EXPECT_TRUE(settleView(view));
    }
}

} // namespace
} // namespace oc::test
