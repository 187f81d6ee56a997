/*
 * Checks how a node's display data is read from JSON, copied between nodes and classified as a
 * track source, and which number each kind constant holds. The JSON tests parse a literal, pass it
 * to the OVNodeData constructor together with a kind, and read the getters back. One of them
 * installs string mappings through a static setter, so that state outlives the data object and has
 * to be reset at the end. The NodeKind tests create no node data; they compare constants with
 * literal numbers.
 */
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "support/oc_ParsedJson.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <set>

namespace oc
{

TEST(OVNodeDataJson, ReadsItsFourTextsAndIgnoresOtherKeys)
{
    // The icon is read from "l", not from "ic", so the "x" here must not turn up in getIcon().
    // Texts without a key come back empty, and both flags start out false.
    const auto json = test::parsedJson(R"({"t": 0, "tx": "Favorites", "ic": "x", "al": "y"})");
    const OVNodeData data(NodeKind::plain, json);
    EXPECT_EQ(data.getKind(), NodeKind::plain);
    EXPECT_EQ(data.getName(), "Favorites");
    EXPECT_EQ(data.getIcon(), "");
    EXPECT_EQ(data.getTooltip(), "");
    EXPECT_EQ(data.getAccessibilityLabel(), "y");
    EXPECT_FALSE(data.getIsDisabled());
    EXPECT_FALSE(data.getIsSecondary());
}

TEST(OVNodeDataJson, KindIsTheArgumentAndUnusableTextsAreEmpty)
{
    // Null, a number and an array each stand where a text is expected, and each gives "" by
    // itself: the usable "tt" between them is still read. The "t" of 1 disagrees with the
    // groupHeader argument on purpose, and the argument wins.
    const auto json = test::parsedJson(R"({"t": 1, "tx": null, "l": 7, "tt": "Tip", "al": ["a"]})");
    const OVNodeData data(NodeKind::groupHeader, json);
    EXPECT_EQ(data.getKind(), NodeKind::groupHeader);
    EXPECT_EQ(data.getName(), "");
    EXPECT_EQ(data.getIcon(), "");
    EXPECT_EQ(data.getTooltip(), "Tip");
    EXPECT_EQ(data.getAccessibilityLabel(), "");

    // The elements look like a key and its value, but the root is an array. The constructor has to
    // test for an object before it looks up members, because rapidjson asserts on a member lookup
    // in other types.
    const auto notAnObject = test::parsedJson(R"(["tx", "Name"])");
    EXPECT_EQ(OVNodeData(NodeKind::plain, notAnObject).getName(), "");
}

TEST(OVNodeDataJson, NameIsTakenUntranslatedWithItsBytes)
{
    // With this mapping active, a name that went through translation would read "Einstellungen"
    // below.
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string("\"Settings\" = \"Einstellungen\""), false));
    const auto json = test::parsedJson(R"({"tx": "Settings", "l": "Ra\u00e4dio", "tt": "a\"b"})");
    const OVNodeData data(NodeKind::plain, json);
    EXPECT_EQ(data.getName(), "Settings");
    // The text is split because a C++ hex escape takes in the hex digits that follow it: in one
    // literal the "d" of "dio" would become part of \xA4.
    EXPECT_EQ(data.getIcon(), std::string("Ra\xC3\xA4") + "dio");
    EXPECT_EQ(data.getTooltip(), "a\"b");
    // The mappings are shared by the process; left in place, they could translate texts in tests
    // that run later.
    LocalisedStrings::setCurrentMappings(nullptr);
}

// The settings keep the current source's kind and the track-list rows their owner's: these numbers are stored.
TEST(NodeKind, TrackSourceKindsKeepTheirStoredNumbers)
{
    EXPECT_EQ(NodeKind::radioStation, 1);
    EXPECT_EQ(NodeKind::personalRadio, 4);
    EXPECT_EQ(NodeKind::playlist, 5);
    EXPECT_EQ(NodeKind::allTracks, 62);
}

TEST(OVNodeData, OnlyTrackSourceKindsAreTrackSources)
{
    for (int32_t kind : { NodeKind::radioStation, NodeKind::personalRadio, NodeKind::playlist, NodeKind::allTracks })
        EXPECT_TRUE(OVNodeData::New(kind, "", "", "", "")->isTrackSource()) << kind;
    // The list holds direct neighbours of the accepted numbers, such as 61 and 63 around allTracks
    // (62), so a range check instead of single values would fail. The value -62 makes sure that
    // the sign is not dropped.
    for (int32_t kind : { NodeKind::plain, NodeKind::serverLookup, NodeKind::separator, NodeKind::allFavorites,
                          NodeKind::radioStationsLookup, NodeKind::localLookup, -1, -NodeKind::allTracks,
                          NodeKind::yourPlaylists, NodeKind::selectionFavorites })
        EXPECT_FALSE(OVNodeData::New(kind, "", "", "", "")->isTrackSource()) << kind;
}

TEST(OVNodeData, CopyTakesEveryDisplayFieldAndBothFlags)
{
    // The target starts with other texts than the source and with the opposite state of both
    // flags, so a field that copy() leaves out shows up below.
    auto target = OVNodeData::New(NodeKind::separator, "a", "b", "c", "d");
    target->setIsSecondary(true);
    auto source = OVNodeData::New(NodeKind::settings, "Name", "Icon", "Tip", "Label");
    source->setIsDisabled(true);
    target->copy(source);
    // The kind is not part of the copy: the target stays a separator although the source is a
    // settings node.
    EXPECT_EQ(target->getKind(), NodeKind::separator);
    EXPECT_EQ(target->getName(), "Name");
    EXPECT_EQ(target->getIcon(), "Icon");
    EXPECT_EQ(target->getTooltip(), "Tip");
    EXPECT_EQ(target->getAccessibilityLabel(), "Label");
    EXPECT_TRUE(target->getIsDisabled());
    // A false flag is carried over as well; merging the flags with "or" would leave this one true.
    EXPECT_FALSE(target->getIsSecondary());
}

// The numbers are stored in the settings and in track-list rows: a changed value misfiles a user's lists.
TEST(NodeKind, EveryKindKeepsItsStoredNumber)
{
    // The left side is the constant, the right side its number written out. The numbering has gaps
    // (20 to 50, 80 to 82, 82 to 86), and closing one would change the numbers behind it.
    const std::vector<std::pair<int32_t, int32_t>> table = {
        { NodeKind::plain, 0 },
        { NodeKind::radioStation, 1 },
        { NodeKind::serverLookup, 2 },
        { NodeKind::separator, 3 },
        { NodeKind::personalRadio, 4 },
        { NodeKind::playlist, 5 },
        { NodeKind::allFavorites, 6 },
        { NodeKind::allRecentlyPlayed, 7 },
        { NodeKind::browseRadioStations, 8 },
        { NodeKind::browseStationLists, 9 },
        { NodeKind::browsePlaylists, 10 },
        { NodeKind::radioStationsLookup, 11 },
        { NodeKind::stationListsLookup, 12 },
        { NodeKind::groupHeader, 13 },
        { NodeKind::browseFavorites, 14 },
        { NodeKind::browseRecentlyPlayed, 15 },
        { NodeKind::browseAllTracks, 16 },
        { NodeKind::favoritesLookup, 17 },
        { NodeKind::recentlyPlayedLookup, 18 },
        { NodeKind::playlistsLookup, 19 },
        { NodeKind::localLookup, 20 },
        { NodeKind::favoritesNavigation, 50 },
        { NodeKind::recentlyPlayedNavigation, 51 },
        { NodeKind::radioStationsNavigation, 52 },
        { NodeKind::stationListsNavigation, 53 },
        { NodeKind::playlistsNavigation, 54 },
        { NodeKind::allTracksNavigation, 55 },
        { NodeKind::radioStationsFilterPage, 56 },
        { NodeKind::stationListsFilterPage, 57 },
        { NodeKind::pager, 58 },
        { NodeKind::yourPersonalRadios, 59 },
        { NodeKind::yourRadioStations, 60 },
        { NodeKind::yourPlaylists, 61 },
        { NodeKind::allTracks, 62 },
        { NodeKind::selectionFavorites, 63 },
        { NodeKind::selectionRecentlyPlayed, 64 },
        { NodeKind::addToPersonalRadio, 65 },
        { NodeKind::addToPlaylist, 66 },
        { NodeKind::giveFeedback, 67 },
        { NodeKind::suggestRadio, 68 },
        { NodeKind::settings, 69 },
        { NodeKind::newRadioStation, 70 },
        { NodeKind::newPersonalRadio, 71 },
        { NodeKind::newPlaylist, 72 },
        { NodeKind::trackPlayNext, 73 },
        { NodeKind::trackAppendToNowPlaying, 74 },
        { NodeKind::trackTrim, 75 },
        { NodeKind::trackPin, 76 },
        { NodeKind::trackRemoveFromPlaylist, 77 },
        { NodeKind::trackDelete, 78 },
        { NodeKind::trackExport, 79 },
        { NodeKind::trackEditInfos, 80 },
        { NodeKind::trackListenOnAppleMusic, 82 },
        { NodeKind::sleepTimer, 86 },
        { NodeKind::helpAndAbout, 87 },
        { NodeKind::recording, 88 },
        { NodeKind::browseLog, 89 },
        { NodeKind::logNavigation, 90 },
    };
    // Finds a kind that is listed twice. A row repeated unchanged passes the number comparison,
    // but its second insert() returns false.
    std::set<int32_t> seen;
    for (const auto& [constant, stored] : table)
    {
        EXPECT_EQ(constant, stored);
        EXPECT_TRUE(seen.insert(constant).second) << "kind " << constant << " named twice";
    }
}

} // namespace oc
