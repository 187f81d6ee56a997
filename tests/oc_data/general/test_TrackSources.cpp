/*
 * Checks how track sources are read from JSON, compared, ordered and turned into playback flags,
 * and then the fixed source that stands for all tracks. Two helpers build the sources: one parses
 * JSON text, the other sets a local ID on a source with fixed texts. Local ID and server ID are
 * separate throughout: equality uses the local one, and the server one decides whether a source is
 * user-defined. The tests for the all-tracks source change global translations, which their
 * fixture resets afterwards.
 */
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "support/oc_ParsedJson.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <rapidjson/document.h>

#include <tuple>

namespace oc
{

namespace
{
// Opens both base constructors to the tests, from JSON and from fixed texts. The override writes
// none of its flags.
class StoredSource : public OVTrackSource
{
public:
    StoredSource(int32_t kind, const rapidjson::Value& json) : OVTrackSource(kind, json) {}
    explicit StoredSource(int32_t kind) : OVTrackSource(kind, "Name", "Icon", "Tip") {}
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override {}
};

// The parsed JSON is a local that ends with this function, so whatever the tests read later must
// have been taken over during construction.
ReferenceCountedObjectPtr<StoredSource> sourceFromJson(int32_t kind, const char* text)
{
    const auto json = test::parsedJson(text);
    return ReferenceCountedObjectPtr<StoredSource>(new StoredSource(kind, json));
}

// Sets only the local ID; the server ID stays 0, so these sources start out user-defined.
ReferenceCountedObjectPtr<StoredSource> source(int32_t kind, int64_t id)
{
    ReferenceCountedObjectPtr<StoredSource> made(new StoredSource(kind));
    made->setID(id);
    return made;
}
} // namespace

TEST(OVTrackSourceJson, ReadsServerIdTimesAndGenresAfterTheNodeTexts)
{
    // "cr" and "lc" are in seconds and Time counts milliseconds, so 100 becomes 100000. "id" fills
    // the server ID, and being non-zero it makes the station not user-defined.
    const auto station = sourceFromJson(
        NodeKind::radioStation, R"({"tx": "Jazz FM", "l": "logo", "id": 42, "cr": 100, "lc": 200, "st": "Rock Pop"})");
    EXPECT_EQ(station->getKind(), NodeKind::radioStation);
    EXPECT_EQ(station->getName(), "Jazz FM");
    EXPECT_EQ(station->getIcon(), "logo");
    EXPECT_EQ(station->getServerID(), 42);
    EXPECT_EQ(station->getServerCreated().toMilliseconds(), 100000);
    EXPECT_EQ(station->getServerLastChanged().toMilliseconds(), 200000);
    EXPECT_EQ(station->getGenres(), "Rock Pop");
    EXPECT_FALSE(station->isUserDefined());
}

TEST(OVTrackSourceJson, LocalStateNeverComesFromTheServer)
{
    // The 7 may only reach the server ID. The other members look like local state and must be
    // ignored, so the local ID stays 0 and not 9.
    const auto station = sourceFromJson(NodeKind::radioStation,
                                        R"({"id": 7, "RadioID": 9, "lid": 9, "f": true, "us": true, "ur": true})");
    EXPECT_EQ(station->getID(), 0);
    EXPECT_FALSE(station->getFavorite());
    EXPECT_FALSE(station->getUserStarted());
    EXPECT_FALSE(station->getUserRecorded());
    EXPECT_EQ(station->getFavoriteSortOrder(), 0);
    EXPECT_EQ(station->getLastFeedActivity().toMilliseconds(), 0);
    EXPECT_EQ(station->getTrackSourceScriptingPlugin(), "");
}

TEST(OVTrackSourceJson, MissingOrUnusableMembersKeepTheirDefaults)
{
    // The cases are an empty object, null members, members of the wrong type, and an array in
    // place of the object. Wrong types are not converted: the string "42" leaves the server ID at
    // 0, and 1.5 leaves the time at 0.
    for (const char* text : { "{}", R"({"id": null, "cr": null, "lc": null, "st": null})",
                              R"({"id": "42", "cr": "100", "lc": 1.5, "st": 3})", "[42]" })
    {
        const auto station = sourceFromJson(NodeKind::radioStation, text);
        EXPECT_EQ(station->getServerID(), 0) << text;
        EXPECT_TRUE(station->isUserDefined()) << text;
        EXPECT_EQ(station->getServerCreated().toMilliseconds(), 0) << text;
        EXPECT_EQ(station->getServerLastChanged().toMilliseconds(), 0) << text;
        EXPECT_EQ(station->getGenres(), "") << text;
    }
}

// Ids and times beyond 32 bits: a directory station must not turn into a user-defined one.
TEST(OVTrackSourceJson, IdsAndTimesAreReadWith64Bits)
{
    // 3000000000 is above 2147483647, the largest signed 32-bit value. The time 2200000000 is
    // above it too, and its conversion to 2200000000000 milliseconds needs 64 bits as well.
    const auto big =
        sourceFromJson(NodeKind::radioStation, R"({"id": 3000000000, "cr": 2200000000, "lc": 4102444800})");
    EXPECT_EQ(big->getServerID(), 3000000000LL);
    EXPECT_FALSE(big->isUserDefined());
    EXPECT_EQ(big->getServerCreated().toMilliseconds(), 2200000000000LL);
    EXPECT_EQ(big->getServerLastChanged().toMilliseconds(), 4102444800000LL);

    // Negative values are kept, not treated as missing: -1 second reads as -1000 milliseconds, and
    // -5 is a server ID like any other non-zero one.
    const auto negative = sourceFromJson(NodeKind::personalRadio, R"({"id": -5, "cr": -1})");
    EXPECT_EQ(negative->getServerID(), -5);
    EXPECT_FALSE(negative->isUserDefined());
    EXPECT_EQ(negative->getServerCreated().toMilliseconds(), -1000);
}

TEST(OVTrackSourceJson, TimesTooLargeForMillisecondsReadAsTheEpoch)
{
    // Multiplying either time by 1000 would overflow 64 bits, so both fall back to 0. The ID is
    // the largest unsigned 64-bit value, does not fit a signed one, and leaves the default 0.
    const auto station =
        sourceFromJson(NodeKind::radioStation,
                       R"({"cr": 9223372036854775807, "lc": -9223372036854775807, "id": 18446744073709551615})");
    EXPECT_EQ(station->getServerCreated().toMilliseconds(), 0);
    EXPECT_EQ(station->getServerLastChanged().toMilliseconds(), 0);
    EXPECT_EQ(station->getServerID(), 0);
}

TEST(OVTrackSource, EqualMeansSameKindAndLocalId)
{
    const auto station = source(NodeKind::radioStation, 3);
    const auto sameStation = source(NodeKind::radioStation, 3);
    const auto otherStation = source(NodeKind::radioStation, 4);
    const auto playlist = source(NodeKind::playlist, 3);
    // Server ID and name are made different on purpose: neither may affect equality.
    sameStation->setServerID(99);
    sameStation->setName("Other name");
    EXPECT_TRUE(*station == *sameStation);
    EXPECT_FALSE(*station != *sameStation);
    EXPECT_FALSE(*station == *otherStation);
    EXPECT_TRUE(*station != *otherStation);
    EXPECT_FALSE(*station == *playlist);
    EXPECT_TRUE(*station != *playlist);
}

TEST(OVTrackSource, OrderIsByLastActivity)
{
    // The older source has the larger ID and another kind, so ordering by ID would give the
    // opposite result.
    const auto older = source(NodeKind::playlist, 9);
    const auto newer = source(NodeKind::radioStation, 1);
    older->setLastFeedActivity(Time(1000));
    newer->setLastFeedActivity(Time(2000));
    EXPECT_TRUE(*older < *newer);
    EXPECT_FALSE(*newer < *older);
    EXPECT_TRUE(*newer > *older);
    EXPECT_FALSE(*older > *newer);
    // With equal times neither source is less or greater, yet they remain unequal because kind and
    // ID differ. Code that sorts must not take such a tie for equality.
    newer->setLastFeedActivity(Time(1000));
    EXPECT_FALSE(*older < *newer);
    EXPECT_FALSE(*older > *newer);
}

TEST(OVTrackSource, UserDefinedOnlyWithoutServerId)
{
    const auto station = source(NodeKind::radioStation, 1);
    // Only 0 means user-defined; -1 and a value beyond 32 bits count as server IDs.
    for (int64_t serverID : { 0LL, 1LL, -1LL, 3000000000LL })
    {
        station->setServerID(serverID);
        EXPECT_EQ(station->isUserDefined(), serverID == 0) << serverID;
    }
}

TEST(OVTrackSource, KindTestsAskTheKind)
{
    const std::vector<int32_t> kinds = { NodeKind::radioStation, NodeKind::personalRadio, NodeKind::playlist,
                                         NodeKind::allTracks };
    // For each kind exactly one of the four specific tests may be true, while isTrackSource holds
    // for all of them.
    for (int32_t kind : kinds)
    {
        const auto made = source(kind, 1);
        EXPECT_TRUE(made->isTrackSource()) << kind;
        EXPECT_EQ(made->isRadioStation(), kind == NodeKind::radioStation) << kind;
        EXPECT_EQ(made->isPersonalRadio(), kind == NodeKind::personalRadio) << kind;
        EXPECT_EQ(made->isPlaylist(), kind == NodeKind::playlist) << kind;
        EXPECT_EQ(made->isAllTracks(), kind == NodeKind::allTracks) << kind;
        EXPECT_EQ(made->getFeedCount(), 0) << kind;
        EXPECT_EQ(made->getAccessibilityLabel(), "") << kind;
    }
}

TEST(OVTrackSource, PlayModeToPlaybackFlags)
{
    struct Case
    {
        int32_t mode;
        bool tracksOnly, live, splitStream;
    };
    // Modes 0, 1 and 2 each set one flag and mode 3 sets none. Values outside that range, here 4,
    // 5 and -1, give the same flags as mode 0.
    const Case cases[] = {
        { 0, true, false, false }, { 1, false, true, false }, { 2, false, false, true },  { 3, false, false, false },
        { 4, true, false, false }, { 5, true, false, false }, { -1, true, false, false },
    };
    for (const Case& c : cases)
    {
        // Start from the opposite of the expected value, so every flag must be written.
        bool tracksOnly = !c.tracksOnly, live = !c.live, splitStream = !c.splitStream;
        OVTrackSource::PlayModeToPlaybackFlags(c.mode, tracksOnly, live, splitStream);
        // Comparing tuples checks the three flags at once, and the mode is printed to tell which
        // row failed.
        EXPECT_EQ(std::make_tuple(tracksOnly, live, splitStream), std::make_tuple(c.tracksOnly, c.live, c.splitStream))
            << "mode " << c.mode;
    }
}

class AllTracksTrackSourceTest : public ::testing::Test
{
protected:
    // The current mappings are static state in both classes. Without this reset a later test in
    // the same process could still see the translations set here.
    void TearDown() override
    {
        LocalisedStrings::setCurrentMappings(nullptr);
        juce::LocalisedStrings::setCurrentMappings(nullptr);
    }
};

TEST_F(AllTracksTrackSourceTest, IsTheFixedSourceOfKind62)
{
    Options::setLanguageStrings("en");
    const auto all = AllTracksTrackSource::New();
    EXPECT_EQ(all->getKind(), NodeKind::allTracks);
    // One below the largest signed 64-bit value, the same number as the hexadecimal one on the
    // next line.
    EXPECT_EQ(all->getID(), 9223372036854775806LL);
    EXPECT_EQ(AllTracksTrackSource::Identifier(), 0x7FFFFFFFFFFFFFFELL);
    EXPECT_EQ(all->getName(), "Tracks");
    EXPECT_EQ(all->getIcon(), "");
    EXPECT_EQ(all->getTooltip(), "");
    EXPECT_EQ(all->getAccessibilityLabel(), "");
    EXPECT_EQ(all->getServerID(), 0);
    EXPECT_TRUE(all->isAllTracks());
    EXPECT_TRUE(all->isUserDefined());
    EXPECT_TRUE(all->isTrackSource());
    EXPECT_FALSE(all->isPlaylist());
    EXPECT_EQ(all->getFeedCount(), 0);

    // Each flag starts as the opposite of what is expected, so all three must be written. Tracks
    // only together with split stream is a pair that none of the play modes tested above gives.
    bool tracksOnly = false, live = true, splitStream = false;
    all->getResumePlayModeFlags(tracksOnly, live, splitStream);
    EXPECT_TRUE(tracksOnly);
    EXPECT_FALSE(live);
    EXPECT_TRUE(splitStream);
}

TEST_F(AllTracksTrackSourceTest, NameIsTranslatedWhenMade)
{
    // The mapping has to be in place before New(), because the name is looked up while the source
    // is made.
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string("\"Tracks\" = \"Titel\""), false));
    EXPECT_EQ(AllTracksTrackSource::New()->getName(), "Titel");
}

} // namespace oc
