/*
 * Checks browse navigation nodes and browse entry nodes, both built from plain values and read
 * from parsed JSON. A table pairs each navigation class with its expected kinds and two factories,
 * so the first three tests can run the same expectations over every row. The later tests build
 * single nodes directly, to cover unusable JSON, the setters and the shared ownership of an
 * entry's parameters. The table is the only state the tests share, and none of them changes it.
 */
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNavigation.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVBrowseScreenNavigations.h"
#include "support/oc_ParsedJson.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>

namespace oc
{

namespace
{
// One row per navigation class. The factories return the base pointer, which lets classes with
// separate static New functions share one vector.
struct ScreenNavigation
{
    // Streamed into each expectation, since a failure inside the loop would not otherwise tell
    // which class it came from.
    const char* className;
    int32_t nodeKind;
    // Holds only for nodes made from values. Read from JSON without "nk", the same class gives 0.
    int32_t defaultNavigationKind;
    std::function<ReferenceCountedObjectPtr<OVBrowseNavigation>(const std::string&)> fromValues;
    std::function<ReferenceCountedObjectPtr<OVBrowseNavigation>(const rapidjson::Value&)> fromJson;
};

// The class is fixed at compile time inside the two lambdas. Only the name is passed through; the
// first test expects the other three strings literally, so change both places together.
template <typename Navigation> ScreenNavigation screen(const char* className, int32_t nodeKind, int32_t navigationKind)
{
    return { className, nodeKind, navigationKind,
             [](const std::string& name) { return Navigation::New(name, "search", "Tip", "Label"); },
             [](const rapidjson::Value& json) { return Navigation::New(json); } };
}

const std::vector<ScreenNavigation>& screens()
{
    // Built on the first call. The first number is what getKind() must return, the second what
    // getNavigationKind() must return after fromValues.
    static const std::vector<ScreenNavigation> table = {
        screen<OVBrowseFavoritesNavigation>("Favorites", 50, 2),
        screen<OVBrowseRecentlyPlayedNavigation>("RecentlyPlayed", 51, 1),
        screen<OVBrowseRadioStationsNavigation>("RadioStations", 52, 0),
        screen<OVBrowseStationListsNavigation>("StationLists", 53, 0),
        screen<OVBrowsePlaylistsNavigation>("Playlists", 54, 0),
        screen<OVBrowseAllTracksNavigation>("AllTracks", 55, 0),
        screen<OVBrowseLogNavigation>("Log", 90, 0),
    };
    return table;
}
} // namespace

TEST(OVBrowseScreenNavigations, MadeFromValuesCarryTheirKindsAndValueZero)
{
    for (const auto& s : screens())
    {
        const auto navigation = s.fromValues("Search");
        EXPECT_EQ(navigation->getKind(), s.nodeKind) << s.className;
        EXPECT_EQ(navigation->getNavigationKind(), s.defaultNavigationKind) << s.className;
        EXPECT_EQ(navigation->getValue(), 0) << s.className;
        EXPECT_EQ(navigation->getName(), "Search") << s.className;
        EXPECT_EQ(navigation->getIcon(), "search") << s.className;
        EXPECT_EQ(navigation->getTooltip(), "Tip") << s.className;
        EXPECT_EQ(navigation->getAccessibilityLabel(), "Label") << s.className;
        EXPECT_FALSE(navigation->isTrackSource()) << s.className;
    }
}

// Favorites is the telling row: made from values it has navigation kind 2, yet from this JSON it
// must give 0, so the class default must not leak into the JSON path.
TEST(OVBrowseScreenNavigations, FromJsonWithoutNkAndNvAreZeroWhateverTheClass)
{
    const auto json = test::parsedJson(R"({"tx": "All", "l": "i", "tt": "t", "al": "a"})");
    for (const auto& s : screens())
    {
        const auto navigation = s.fromJson(json);
        EXPECT_EQ(navigation->getKind(), s.nodeKind) << s.className;
        EXPECT_EQ(navigation->getNavigationKind(), 0) << s.className;
        EXPECT_EQ(navigation->getValue(), 0) << s.className;
        EXPECT_EQ(navigation->getName(), "All") << s.className;
        EXPECT_EQ(navigation->getAccessibilityLabel(), "a") << s.className;
    }
}

TEST(OVBrowseScreenNavigations, FromJsonTakeNkAndNv)
{
    const auto json = test::parsedJson(R"({"tx": "128 kbps", "nk": 2, "nv": 128})");
    for (const auto& s : screens())
    {
        const auto navigation = s.fromJson(json);
        EXPECT_EQ(navigation->getNavigationKind(), 2) << s.className;
        EXPECT_EQ(navigation->getValue(), 128) << s.className;
    }
}

// Covers null, a string holding digits, a fraction, a bool, 3000000000, which is above the int32
// maximum of 2147483647, and a root that is an array. rapidjson asserts when a member is looked up
// on a non-object, so the last case needs the root's type checked first.
TEST(OVBrowseNavigation, UnusableNkOrNvReadAsZero)
{
    for (const char* text :
         { R"({"nk": null, "nv": null})", R"({"nk": "3", "nv": 1.5})", R"({"nk": 3000000000, "nv": true})", "[]" })
    {
        const auto json = test::parsedJson(text);
        // The 4 passed here must not show through either: the result is still 0.
        const auto navigation = OVBrowseNavigation::New(NodeKind::radioStationsNavigation, 4, json);
        EXPECT_EQ(navigation->getNavigationKind(), 0) << text;
        EXPECT_EQ(navigation->getValue(), 0) << text;
    }
}

TEST(OVBrowseNavigation, BuilderSetsKindAndValueAfterwards)
{
    auto navigation = OVBrowseFavoritesNavigation::New("Sort Manually", "", "", "");
    EXPECT_EQ(navigation->getNavigationKind(), 2);
    EXPECT_EQ(navigation->getValue(), 0);
    // Both values differ from the starting 2 and 0, so the getters prove that the setters took
    // effect, while the node kind stays as it was.
    navigation->setNavigationKind(6);
    navigation->setValue(1);
    EXPECT_EQ(navigation->getNavigationKind(), 6);
    EXPECT_EQ(navigation->getValue(), 1);
    EXPECT_EQ(navigation->getKind(), NodeKind::favoritesNavigation);

    // The base class takes the navigation kind as an argument. The Log row of the table defaults
    // to 0, so the 2 can only come from the call.
    const auto plain = OVBrowseNavigation::New(NodeKind::logNavigation, 2, "Everything", "", "", "");
    EXPECT_EQ(plain->getKind(), NodeKind::logNavigation);
    EXPECT_EQ(plain->getNavigationKind(), 2);
    EXPECT_EQ(plain->getValue(), 0);
}

TEST(OVBrowseNodeData, HoldsItsParameterNodeData)
{
    auto lookup = OVNodeData::New(NodeKind::favoritesLookup, "", "", "", "");
    const auto entry =
        OVBrowseNodeData::New(NodeKind::browseFavorites, lookup, "Favorites", "FavoriteRadios", "Tip", "Label");
    EXPECT_EQ(entry->getKind(), NodeKind::browseFavorites);
    // Compares addresses: the entry hands back the very object it was given, not a copy.
    EXPECT_EQ(entry->getParams().get(), lookup.get());
    EXPECT_EQ(entry->getName(), "Favorites");
    EXPECT_EQ(entry->getIcon(), "FavoriteRadios");
    EXPECT_EQ(entry->getTooltip(), "Tip");
    EXPECT_EQ(entry->getAccessibilityLabel(), "Label");
    // One reference is held by the local variable and one by the entry. This has to stay above the
    // next entry, which takes the same lookup and would raise the count.
    EXPECT_EQ(lookup->getReferenceCount(), 2);

    const auto json = test::parsedJson(R"({"tx": "Log", "l": "Log"})");
    const auto fromJson = OVBrowseNodeData::New(NodeKind::browseLog, lookup, json);
    EXPECT_EQ(fromJson->getKind(), NodeKind::browseLog);
    EXPECT_EQ(fromJson->getParams().get(), lookup.get());
    EXPECT_EQ(fromJson->getName(), "Log");
    EXPECT_EQ(fromJson->getIcon(), "Log");
}

// Null parameters are accepted by both ways of making an entry and come back as null.
TEST(OVBrowseNodeData, WithoutParametersGetParamsIsNull)
{
    EXPECT_EQ(OVBrowseNodeData::New(NodeKind::browsePlaylists, nullptr, "Playlists", "", "", "")->getParams(), nullptr);
    const auto json = test::parsedJson("{}");
    EXPECT_EQ(OVBrowseNodeData::New(NodeKind::browsePlaylists, nullptr, json)->getParams(), nullptr);
}

} // namespace oc
