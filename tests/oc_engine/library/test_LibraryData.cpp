/*
 * Pins down the node trees behind the library's list views: the kind, translated name, icon, order
 * and parent of their entries, and the settings of their server lookups. The tests fetch a tree
 * from the library by number and compare it with a table by position, so an entry added or removed
 * also shifts the indexes used in the checks after the table. Further checks compare node
 * addresses, to tell nodes shared with the library from nodes built for one tree. The last test
 * switches the language to show when names are translated.
 */
#include "oc_LibraryFixture.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/library/oc_LibraryData.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{
namespace
{

// One row of an expected tree. The name is held as a resource key and translated when compared, so
// that a table does not depend on the language in use.
struct ExpectedNode
{
    int32_t kind;
    const char* nameKey; // empty: empty name
    const char* icon;    // the stored icon text
};

// Collects pointers to the tree's own nodes, not copies, so callers can compare identity. The
// const_cast is needed because a const root yields const children, while the counted pointer type
// takes a mutable node.
std::vector<ReferenceCountedObjectPtr<OVNode>> childNodesOf(const OVNode& root)
{
    std::vector<ReferenceCountedObjectPtr<OVNode>> children;
    for (const OVNode& child : root.getChildren())
        children.push_back(const_cast<OVNode*>(&child));
    return children;
}

void expectChildren(const OVNode& root, const std::vector<ExpectedNode>& expected)
{
    const auto children = childNodesOf(root);
    // A wrong count ends only this helper, before the loop could index past the shorter list; the
    // calling test goes on.
    ASSERT_EQ(children.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE("child " + std::to_string(i + 1));
        const auto data = children[i]->getData();
        EXPECT_EQ(data->getKind(), expected[i].kind);
        // An empty key stands for an empty name and is not sent through the translation.
        EXPECT_EQ(data->getName(), expected[i].nameKey[0] != '\0' ? Resources::Translate(expected[i].nameKey) : "");
        EXPECT_EQ(data->getIcon(), expected[i].icon);
        EXPECT_EQ(data->getTooltip(), "");
        EXPECT_EQ(data->getAccessibilityLabel(), "");
        EXPECT_FALSE(data->getIsDisabled());
        // Compared by address: the parent has to be this very root, not an equal one.
        EXPECT_EQ(children[i]->getParent().get(), &root);
    }
}

// Gives null when the node's data is not a server lookup, and at() throws when the index is out of
// range. The raw pointer stays usable after the temporary vector is gone because the tree still
// holds the node, so root has to outlive it.
const ServerLookup* lookupAt(const OVNode& root, size_t index)
{
    return dynamic_cast<const ServerLookup*>(childNodesOf(root).at(index)->getData().get());
}

// The five station lookups both station trees end with: lookup kind, sort by, show icon.
void expectStationLookups(const OVNode& root, size_t first)
{
    // The two arrays are read in step. With first = 6, child 6 (Search Radios) has kind 5 and sort
    // 3, children 7 to 9 share kind 3 with sorts 0, 1 and 2, and child 10 (Radios By Genre) has
    // kind 4 and sort 3.
    const int kinds[] = { 5, 3, 3, 3, 4 };
    const int sortBy[] = { 3, 0, 1, 2, 3 };
    for (size_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE("lookup " + std::to_string(i));
        const ServerLookup* lookup = lookupAt(root, first + i);
        ASSERT_NE(lookup, nullptr);
        EXPECT_EQ(lookup->getLookupKind(), kinds[i]);
        EXPECT_EQ(lookup->getSortBy(), sortBy[i]);
        EXPECT_TRUE(lookup->getActiveOnly());
        EXPECT_FALSE(lookup->getOfflineOnly());
        EXPECT_EQ(lookup->getFilterText(), "");
        EXPECT_FALSE(lookup->getIndent());
        EXPECT_EQ(lookup->getShowIcon(), i != 4) << "only the by-genre lookup hides its icon";
        EXPECT_EQ(lookup->getUrl(), "/radios/get");
    }
}

class LibraryDataTest : public test::LibraryFixture
{
};

TEST_F(LibraryDataTest, TemplateNodesAreSingleNodesOfTheirKinds)
{
    // Built on its own, without a library, so these are the nodes as the constructor leaves them.
    const LibraryData data;
    const struct
    {
        // A reference to the member of data, so data has to outlive the table.
        const ReferenceCountedObjectPtr<OVNode>& node;
        ExpectedNode expected;
    } templates[] = {
        { data.m_allFavorites, { NodeKind::allFavorites, "Favorites", "FavoriteRadios@2x.png" } },
        { data.m_allRecentlyPlayed, { NodeKind::allRecentlyPlayed, "Recently Played", "RecentRadios@2x.png" } },
        { data.m_yourPersonalRadios, { NodeKind::yourPersonalRadios, "Your Personal Radios", "PersonalRadios@2x.png" } },
        { data.m_yourRadioStations, { NodeKind::yourRadioStations, "Your Radio Stations", "RadioStations@2x.png" } },
        { data.m_yourPlaylists, { NodeKind::yourPlaylists, "Playlists", "Playlists@2x.png" } },
        { data.m_playlistSelection, { NodeKind::addToPlaylist, "Add to playlist", "Playlists@2x.png" } },
        { data.m_personalRadioSelection,
          { NodeKind::addToPersonalRadio, "Add to Personal Radio", "PersonalRadios@2x.png" } },
    };
    for (const auto& entry : templates)
    {
        SCOPED_TRACE(entry.expected.nameKey);
        ASSERT_NE(entry.node, nullptr);
        const auto nodeData = entry.node->getData();
        EXPECT_EQ(nodeData->getKind(), entry.expected.kind);
        EXPECT_EQ(nodeData->getName(), Resources::Translate(entry.expected.nameKey));
        EXPECT_EQ(nodeData->getIcon(), entry.expected.icon);
        EXPECT_EQ(nodeData->getTooltip(), "");
        EXPECT_TRUE(entry.node->getChildren().empty());
    }
    // The constructor leaves the three main menus unset, unlike the templates above.
    EXPECT_EQ(data.m_mainMenuPhone, nullptr);
    EXPECT_EQ(data.m_mainMenuTablet, nullptr);
    EXPECT_EQ(data.m_mainMenuDesktop, nullptr);
}

TEST_F(LibraryDataTest, FavoritesAndAllTracksFromTheLibrary)
{
    createLibrary();
    const auto favorites = library->getFavoritesNode();
    EXPECT_EQ(favorites->getData()->getKind(), NodeKind::allFavorites);
    EXPECT_EQ(favorites->getData()->getName(), Resources::Translate("Favorites"));
    EXPECT_TRUE(favorites->getChildren().empty());

    const auto allTracks = library->getAllTracksNode();
    ASSERT_TRUE(allTracks->getData()->isTrackSource());
    // The flag checked above and the real type have to agree; the cast then gives access to the
    // source's ID.
    const auto* source = dynamic_cast<const OVTrackSource*>(allTracks->getData().get());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getKind(), NodeKind::allTracks);
    // A fixed ID, one below the largest signed 64-bit value.
    EXPECT_EQ(source->getID(), 9223372036854775806LL);
    EXPECT_TRUE(allTracks->getChildren().empty());
}

// Checks both the node and its data, since two nodes sharing one data object would still affect
// each other.
TEST_F(LibraryDataTest, BuildersMakeANewTreeOnEveryCall)
{
    const auto first = LibraryData::createAllFavorites();
    const auto second = LibraryData::createAllFavorites();
    EXPECT_NE(first, second);
    EXPECT_NE(first->getData(), second->getData());
    // Both temporaries live until the comparison is done, so the second tree cannot land on the
    // freed address of the first.
    EXPECT_NE(LibraryData::createRadioSelection(), LibraryData::createRadioSelection());
}

TEST_F(LibraryDataTest, StationTreeHoldsTheTemplatesAndTheLookupsInOrder)
{
    createLibrary();
    // The number picks the tree: 0 gives the station tree, 1 the personal radios and 3 the station
    // selection.
    const auto radios = library->getListViewTree(0);
    ASSERT_NE(radios, nullptr);
    EXPECT_EQ(radios->getData()->getKind(), NodeKind::plain);
    EXPECT_EQ(radios->getData()->getName(), Resources::Translate("Library"));
    EXPECT_EQ(radios->getData()->getIcon(), "");
    expectChildren(*radios, {
                                { NodeKind::separator, "", "" },
                                { NodeKind::allFavorites, "Favorites", "FavoriteRadios@2x.png" },
                                { NodeKind::allRecentlyPlayed, "Recently Played", "RecentRadios@2x.png" },
                                { NodeKind::yourPlaylists, "Playlists", "Playlists@2x.png" },
                                { NodeKind::separator, "", "" },
                                { NodeKind::groupHeader, "Radio Stations", "" },
                                { NodeKind::serverLookup, "Search Radios", "search" },
                                { NodeKind::serverLookup, "Popular Radios", "PopularRadios@2x.png" },
                                { NodeKind::serverLookup, "Recommended Radios", "RecommendedRadios@2x.png" },
                                { NodeKind::serverLookup, "New Radios", "NewRadios@2x.png" },
                                { NodeKind::serverLookup, "Radios By Genre", "" },
                                { NodeKind::separator, "", "" },
                                { NodeKind::groupHeader, "Personal Radios", "" },
                                { NodeKind::yourPersonalRadios, "Your Personal Radios", "PersonalRadios@2x.png" },
                                { NodeKind::serverLookup, "Recommended Personal Radios", "RecommendedRadios@2x.png" },
                                { NodeKind::serverLookup, "New Personal Radios", "NewRadios@2x.png" },
                            });
    // The first station lookup follows the group header at index 5, so the five lookups take up
    // children 6 to 10.
    expectStationLookups(*radios, 6);

    const auto children = childNodesOf(*radios);
    // The tree holds the very nodes that the library hands out through its getters, so a change to
    // one of them shows in both places.
    EXPECT_EQ(children[1], library->getFavoritesNode());
    EXPECT_EQ(children[1]->getParent(), radios);
    EXPECT_EQ(children[3], library->getYourPlaylistsNode());
    EXPECT_EQ(children[13], library->getYourPersonalRadiosNode());
    // The two personal radio lookups share kind 6 and differ in their order: 1 for the recommended
    // ones, 2 for the new ones.
    EXPECT_EQ(lookupAt(*radios, 14)->getLookupKind(), 6);
    EXPECT_EQ(lookupAt(*radios, 14)->getSortBy(), 1);
    EXPECT_EQ(lookupAt(*radios, 15)->getSortBy(), 2);
}

// Favorites and recently played have selection kinds of their own here, though their names and
// icons match those of the station tree. The two separators in a row at the start are expected.
TEST_F(LibraryDataTest, StationSelectionTreeHasItsOwnEntries)
{
    createLibrary();
    const auto selection = library->getListViewTree(3);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->getData()->getKind(), NodeKind::plain);
    EXPECT_EQ(selection->getData()->getName(), Resources::Translate("Radios"));
    expectChildren(*selection, {
                                   { NodeKind::separator, "", "" },
                                   { NodeKind::separator, "", "" },
                                   { NodeKind::selectionFavorites, "Favorites", "FavoriteRadios@2x.png" },
                                   { NodeKind::selectionRecentlyPlayed, "Recently Played", "RecentRadios@2x.png" },
                                   { NodeKind::yourRadioStations, "Your Radio Stations", "YourRadioStations@2x.png" },
                                   { NodeKind::separator, "", "" },
                                   { NodeKind::serverLookup, "Search Radios", "search" },
                                   { NodeKind::serverLookup, "Popular Radios", "PopularRadios@2x.png" },
                                   { NodeKind::serverLookup, "Recommended Radios", "RecommendedRadios@2x.png" },
                                   { NodeKind::serverLookup, "New Radios", "NewRadios@2x.png" },
                                   { NodeKind::serverLookup, "Radios By Genre", "" },
                               });
    expectStationLookups(*selection, 6);
    // The entry has the kind and name of the library's own station node but is a separate node,
    // with a different icon.
    EXPECT_NE(childNodesOf(*selection)[4], library->getYourRadioStationsNode());
}

TEST_F(LibraryDataTest, PersonalRadioTreeHasTheTwoPersonalRadioLookups)
{
    createLibrary();
    const auto tree = library->getListViewTree(1);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->getData()->getName(), Resources::Translate("Personal Radios"));
    expectChildren(*tree, {
                              { NodeKind::separator, "", "" },
                              { NodeKind::serverLookup, "Recommended Personal Radios", "RecommendedRadios@2x.png" },
                              { NodeKind::serverLookup, "New Personal Radios", "NewRadios@2x.png" },
                          });
    for (size_t i = 1; i < 3; ++i)
    {
        const ServerLookup* lookup = lookupAt(*tree, i);
        EXPECT_EQ(lookup->getLookupKind(), 6);
        // Index and sort order happen to coincide here: child 1 (recommended) sorts by 1 and child
        // 2 (new) by 2.
        EXPECT_EQ(lookup->getSortBy(), static_cast<int>(i));
        EXPECT_TRUE(lookup->getShowIcon());
        EXPECT_TRUE(lookup->getActiveOnly());
        EXPECT_FALSE(lookup->getOfflineOnly());
    }
}

class GermanLibraryDataTest : public test::LibraryFixture
{
protected:
    // The language goes to the base fixture's constructor, so it is passed on before the test body
    // creates the library.
    GermanLibraryDataTest() : LibraryFixture("de") {}
};

// A name is fixed when its node is built: the library's nodes keep their German names after the
// switch to English, and only a tree built afterwards gets English ones.
TEST_F(GermanLibraryDataTest, NamesAreTranslatedWhenBuiltAndStaySo)
{
    createLibrary();
    Options::setLanguageStrings("en");
    // Confirms that the switch took effect; otherwise the German names below would prove nothing.
    EXPECT_EQ(Resources::Translate("Favorites"), "Favorites");

    EXPECT_EQ(library->getFavoritesNode()->getData()->getName(), "Favoriten");
    // Fetched only after the switch and still German, so this tree's names were translated before
    // it was asked for.
    const auto radios = library->getListViewTree(0);
    EXPECT_EQ(radios->getData()->getName(), "Bibliothek");
    EXPECT_EQ(childNodesOf(*radios)[6]->getData()->getName(), "Sender suchen");
    EXPECT_EQ(childNodesOf(*radios)[10]->getData()->getName(), "Sender nach Genre");
    // Built anew by this call, so it takes the language in force now.
    EXPECT_EQ(LibraryData::createAllFavorites()->getData()->getName(), "Favorites");
}

} // namespace
} // namespace oc
