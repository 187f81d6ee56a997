/*
 * Checks how a radio stream is filled from JSON and from a database row, and what it writes back
 * as JSON. The JSON tests pass parsed text to FromJson and look at the getters; one goes on to
 * ToJson and compares the two documents. The database test writes a row with insertRow, selects it
 * with kStreamSelect and hands the stepped statement to FromDB. Two tests set values beforehand,
 * because a load has to drop whatever the object held before.
 */
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_RadioStream.h"
#include "support/oc_TempHome.h"
#include "support/oc_ParsedJson.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

namespace oc
{

namespace
{
// The text ends in an open condition, so the caller appends the number of the radio. The server
// ID, the offline count and the Icy texts are not selected, so FromDB cannot get them from this
// row.
const char* const kStreamSelect =
    "SELECT RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate, SplitpointCorrectionMethod, "
    "SearchWindowLength, SearchWindowOffset, PrePadding, PostPadding, LoudnessAnalyzeWindowSize, "
    "LoudnessFrameWindowSize FROM RadioStream WHERE RadioID = ";

// The row takes its RadioStreamID from the stream instead of letting the table number it, so a
// test can expect the same ID back.
void insertRow(Database& db, const RadioStream& stream)
{
    sqlite3_stmt* statement = nullptr;
    db.Prepare("INSERT INTO RadioStream (RadioStreamID, RadioID, Url, Active, Disabled, Format, Bitrate, "
               "SplitpointCorrectionMethod, SearchWindowLength, SearchWindowOffset, PrePadding, PostPadding, "
               "LoudnessAnalyzeWindowSize, LoudnessFrameWindowSize) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               &statement);
    // SQLite counts parameters from 1. The fourteen binds must stay in the order of the column
    // list above: two exchanged BindInt calls would still insert a row, only with the values in
    // each other's columns.
    int index = 1;
    db.BindInt64(&statement, index++, stream.RadioStreamID());
    db.BindInt64(&statement, index++, stream.getRadioID());
    db.BindText(&statement, index++, stream.Url());
    db.BindBool(&statement, index++, stream.Active());
    db.BindBool(&statement, index++, stream.Disabled());
    db.BindInt(&statement, index++, stream.Format());
    db.BindInt(&statement, index++, stream.Bitrate());
    db.BindInt(&statement, index++, stream.SplitpointCorrectionMethod());
    db.BindInt(&statement, index++, stream.SearchWindowLength());
    db.BindInt(&statement, index++, stream.SearchWindowOffset());
    db.BindInt(&statement, index++, stream.PrePadding());
    db.BindInt(&statement, index++, stream.PostPadding());
    db.BindInt(&statement, index++, stream.LoudnessAnalyzeWindowSize());
    db.BindInt(&statement, index++, stream.LoudnessFrameWindowSize());
    db.ExecInsert(&statement);
    db.Finalize(&statement);
}
} // namespace

TEST(RadioStreamJson, AnObjectWithoutMembersGivesAnActiveMp3StreamWithTheRecorderDefaults)
{
    RadioStream stream;
    // These values must not survive the load below. IcyName has no key in the JSON that ToJson
    // writes, yet it is cleared too.
    stream.Url("http://old");
    stream.Bitrate(64);
    stream.IcyName("Old");
    stream.setRadioID(9);
    stream.FromJson(test::parsedJson("{}"));
    EXPECT_EQ(stream.RadioStreamID(), 0);
    EXPECT_EQ(stream.getRadioID(), 0);
    EXPECT_EQ(stream.getRadioServerID(), 0);
    EXPECT_EQ(stream.Url(), "");
    EXPECT_EQ(stream.IcyName(), "");
    EXPECT_EQ(stream.OfflineCount(), 0);
    // The two flags differ when their key is absent: Active becomes true, Disabled becomes false.
    EXPECT_TRUE(stream.Active());
    EXPECT_FALSE(stream.Disabled());
    EXPECT_EQ(stream.SplitpointCorrectionMethod(), 0);
    EXPECT_EQ(stream.SearchWindowLength(), 30000);
    EXPECT_EQ(stream.SearchWindowOffset(), 0);
    EXPECT_EQ(stream.PrePadding(), 0);
    EXPECT_EQ(stream.PostPadding(), 0);
    EXPECT_EQ(stream.LoudnessAnalyzeWindowSize(), 20);
    EXPECT_EQ(stream.LoudnessFrameWindowSize(), 1000);
    EXPECT_EQ(stream.Format(), FeedFormat::MP3);
    EXPECT_EQ(stream.Bitrate(), 0);
}

TEST(RadioStreamJson, NullMembersKeepDefaultsAndOnlyTrueCountsForFlags)
{
    RadioStream stream;
    // A null counts as a missing member, so swl gives 30000 and laws gives 20. A flag that is
    // present must be the JSON value true: the number 1 makes Active false although a missing ac
    // would make it true, and the string "true" leaves Disabled false.
    stream.FromJson(test::parsedJson(R"({"id": null, "swl": null, "laws": null, "fmt": null, "ac": 1, "di": "true"})"));
    EXPECT_EQ(stream.RadioStreamID(), 0);
    EXPECT_EQ(stream.SearchWindowLength(), 30000);
    EXPECT_EQ(stream.LoudnessAnalyzeWindowSize(), 20);
    EXPECT_EQ(stream.Format(), FeedFormat::MP3);
    EXPECT_FALSE(stream.Active());
    EXPECT_FALSE(stream.Disabled());
}

TEST(RadioStreamJson, AFormatNumberOutsideTheKnownFormatsIsNotClassified)
{
    RadioStream stream;
    // A number past either end of the known formats becomes Unknown. That differs from a missing
    // or null fmt, which gives MP3.
    for (const char* text : { R"({"fmt": 9})", R"({"fmt": -1})" })
    {
        stream.FromJson(test::parsedJson(text));
        EXPECT_EQ(stream.Format(), FeedFormat::Unknown) << text;
    }
    // The same object is loaded again, so an earlier Unknown must not stick.
    stream.FromJson(test::parsedJson(R"({"fmt": 3})"));
    EXPECT_EQ(stream.Format(), FeedFormat::Ogg);
}

TEST(RadioStreamJson, ToJsonAfterFromJsonGivesBackEveryKeyWithLargeIds)
{
    // Both IDs need more than 32 bits: 8589934593 is 2^33 + 1 and 4294967297 is 2^32 + 1, so
    // cutting either to 32 bits would leave 1. The other numbers differ from the defaults, which
    // makes a key that was not read show up.
    const char* text = R"({"id": 8589934593, "rid": 4294967297, "url": "http://h/Live?A=1&b=2", "oc": 3,
        "ac": false, "di": true, "fmt": 2, "br": 128, "scm": 1, "swl": 15000, "swo": -500, "prep": 250,
        "posp": 750, "laws": 25, "lfws": 1200})";
    RadioStream stream;
    const auto in = test::parsedJson(text);
    stream.FromJson(in);
    EXPECT_EQ(stream.RadioStreamID(), 8589934593LL);
    // The key rid fills the server ID.
    EXPECT_EQ(stream.getRadioServerID(), 4294967297LL);
    EXPECT_EQ(stream.LoudnessAnalyzeWindowSize(), 25);
    EXPECT_EQ(stream.LoudnessFrameWindowSize(), 1200);

    rapidjson::Document out(rapidjson::kObjectType);
    stream.ToJson(out, out.GetAllocator());
    // RapidJSON compares objects without regard to member order, so this covers names and values
    // only; the order is checked further down.
    EXPECT_EQ(out, in) << JsonUtils::ToString(out, false);
    // An ID written as a double could still compare equal above, so the stored number type is
    // checked as well.
    EXPECT_TRUE(out["id"].IsInt64());

    std::vector<std::string> keys;
    for (const auto& member : out.GetObject())
        keys.emplace_back(member.name.GetString());
    const std::vector<std::string> order { "id",  "rid", "url", "oc",   "ac",   "di",   "fmt", "br",
                                           "scm", "swl", "swo", "prep", "posp", "laws", "lfws" };
    EXPECT_EQ(keys, order);
}

TEST(RadioStreamDatabase, ARowKeepsTheRecordingValuesAndLosesTheProbeValues)
{
    // The directory is declared before the database, so the database is released first and its
    // file is no longer in use when the directory goes.
    test::TempDir dir;
    auto db = OrvaneDatabase::Init((dir / "Orvane.db").string());
    RadioStream stream;
    stream.RadioStreamID(77);
    stream.setRadioID(5);
    stream.setRadioServerID(900);
    stream.Url("http://h/Stream");
    stream.OfflineCount(4);
    stream.Active(false);
    stream.Disabled(true);
    stream.Format(FeedFormat::AAC);
    stream.Bitrate(96);
    stream.SplitpointCorrectionMethod(static_cast<RadioStream::ESplitpointCorrectionMethod>(2));
    stream.SearchWindowLength(12000);
    stream.SearchWindowOffset(-300);
    stream.PrePadding(100);
    stream.PostPadding(200);
    stream.LoudnessAnalyzeWindowSize(30);
    stream.LoudnessFrameWindowSize(900);
    stream.IcyName("Name");
    stream.IcyUrl("http://site");
    stream.IcyGenre("Jazz");
    insertRow(*db, stream);

    sqlite3_stmt* statement = nullptr;
    db->Prepare(std::string(kStreamSelect) + "5", &statement);
    // FromDB reads the current row, so the statement must stand on one before it is called. ASSERT
    // ends the test here if the select found nothing.
    ASSERT_EQ(db->Step(&statement), SQLITE_ROW);
    RadioStream read;
    // FromDB has to clear this even though the row has no column for it.
    read.IcyName("Stale");
    read.FromDB(*db, statement);
    db->Finalize(&statement);

    EXPECT_EQ(read.RadioStreamID(), 77);
    EXPECT_EQ(read.getRadioID(), 5);
    EXPECT_EQ(read.Url(), "http://h/Stream");
    EXPECT_FALSE(read.Active());
    EXPECT_TRUE(read.Disabled());
    EXPECT_EQ(read.Format(), FeedFormat::AAC);
    EXPECT_EQ(read.Bitrate(), 96);
    EXPECT_EQ(read.SplitpointCorrectionMethod(), 2);
    EXPECT_EQ(read.SearchWindowLength(), 12000);
    EXPECT_EQ(read.SearchWindowOffset(), -300);
    EXPECT_EQ(read.PrePadding(), 100);
    EXPECT_EQ(read.PostPadding(), 200);
    EXPECT_EQ(read.LoudnessAnalyzeWindowSize(), 30);
    EXPECT_EQ(read.LoudnessFrameWindowSize(), 900);
    // The values from here on were set on the stored stream but have no column in the insert, so
    // they come back as 0 or empty.
    EXPECT_EQ(read.getRadioServerID(), 0);
    EXPECT_EQ(read.OfflineCount(), 0);
    EXPECT_EQ(read.IcyName(), "");
    EXPECT_EQ(read.IcyUrl(), "");
    EXPECT_EQ(read.IcyGenre(), "");
}

} // namespace oc
