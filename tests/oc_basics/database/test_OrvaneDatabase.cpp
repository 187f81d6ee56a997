/*
 * Creates and upgrades OrvaneDatabase files and compares the result with literal rows and a stored
 * structure listing. A test starts either from no file or from a fixture script of version 2, 21
 * or 24, adds rows through SqlProbe, runs upgrade() and reads the file back with another probe.
 * Probes and database objects share nothing but the file, so a probe used for setup sits in a
 * scope or a temporary that ends before the next upgrade opens the file. Structure listings are
 * sorted on both sides, which the comparisons depend on.
 */
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"

#include "oc_SqlProbe.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace oc;
using oc::test::fixtureText;
using oc::test::SqlProbe;
using oc::test::TempDir;

namespace
{

using Rows = std::vector<std::string>;

// Every table with its columns and every index with its columns, one line each, sorted.
Rows structureOf(SqlProbe& probe)
{
    Rows lines;
    for (const auto& table : probe.rows("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"))
    {
        std::string line = "table " + table + ": ";
        // Builds one text per column, such as "ActivityID INTEGER PRIMARY KEY" or "Timestamp
        // DATETIME NOT NULL". A column without a default has a NULL dflt_value; joining text to
        // NULL gives NULL, which IFNULL turns into an empty string. notnull needs the quotes
        // because it is also an SQL keyword. Sorting by cid keeps the column order of the table,
        // so a moved column counts as a difference.
        const auto columns = probe.rows("SELECT name || ' ' || type || CASE WHEN pk THEN ' PRIMARY KEY' ELSE '' END"
                                        " || CASE WHEN \"notnull\" THEN ' NOT NULL' ELSE '' END"
                                        " || IFNULL(' DEFAULT ' || dflt_value, '') FROM pragma_table_info('" +
                                        table + "') ORDER BY cid");
        for (size_t i = 0; i < columns.size(); ++i)
            line += (i > 0 ? ", " : "") + columns[i];
        lines.push_back(line);
    }
    for (const auto& row :
         probe.rows("SELECT name, tbl_name FROM sqlite_master WHERE type='index' AND sql IS NOT NULL ORDER BY name"))
    {
        // The probe joins the columns of a row with a bar, so the text before the first bar is the
        // index name and the rest is its table.
        const auto bar = row.find('|');
        const std::string name = row.substr(0, bar);
        std::string line = "index " + name + ": " + row.substr(bar + 1) + " (";
        const auto columns = probe.rows("SELECT name FROM pragma_index_info('" + name + "') ORDER BY seqno");
        for (size_t i = 0; i < columns.size(); ++i)
            line += (i > 0 ? ", " : "") + columns[i];
        lines.push_back(line + ")");
    }
    // The queries sort tables and indexes separately. This sort puts all lines into the same byte
    // order that linesOf uses, so that the two lists can be compared directly.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Turns a structure fixture into the form that structureOf returns. The lines in the fixture may
// stand in any order and be separated by blank lines.
Rows linesOf(const std::string& text)
{
    Rows lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Lines of a that are not in b.
Rows missingFrom(const Rows& a, const Rows& b)
{
    // set_difference needs both inputs sorted in the same order, which structureOf and linesOf
    // ensure. The result is sorted too.
    Rows result;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(result));
    return result;
}

// Runs one complete open and upgrade. The database object is local, so its reference is gone when
// the function returns or throws, and the next probe or upgrade starts from the file alone. A
// target below the current version stops the file at an intermediate version, whose state can then
// be checked or changed.
void upgrade(const std::filesystem::path& file, int target = OrvaneDatabase::kCurrentVersion)
{
    auto db = OrvaneDatabase::Init(file.string());
    db->Upgrade(target);
}

// Reads the stored version without calling Upgrade, so checking the version does not move the file
// on.
long long versionOf(const std::filesystem::path& file)
{
    return OrvaneDatabase::Create(file.string())->DBVersion();
}

// Naming the columns fixes the order of the 27 values in the expected station rows. They can be
// matched by position: the name is the 7th value and FavoriteSortOrder the 23rd.
const char* const kRadioColumns =
    "SELECT RadioID, ServerID, ServerLastChanged, Logo, LogoRendered, LogoInfo, Name, Genres, Description, Active, "
    "Disabled, ProvidesMetadata, ArtistTitleMetadataInverted, PreferedPlayMode, Homepage, City, CountryID, Format, "
    "Bitrate, UserStarted, UserRecorded, Favorite, FavoriteSortOrder, LastFeedActivity, TrackSourceScriptingPlugin, "
    "RecorderScriptingPlugin, RecorderScriptingPluginDefault FROM Radio ORDER BY RadioID";

// DoubleValue is left out here, so a test that cares about it has to query it separately, as the
// one with the Volume setting does.
const char* const kSettingsRows = "SELECT KeyName, IntValue, StringValue FROM Property ORDER BY KeyName";

// Gives each test its own directory and database path. Members are initialised in the order of
// their declaration, so dir has to stay above file, which is built from it.
class OrvaneDatabaseTest : public ::testing::Test
{
protected:
    TempDir dir;
    std::filesystem::path file = dir / "Orvane.db";

    // Runs the fixture script directly through the probe, without OrvaneDatabase, so the file has
    // the old schema and no upgrade has touched it. Call it before anything else creates the file.
    // The probe is closed on return.
    void buildFrom(const std::string& fixture)
    {
        SqlProbe probe(file);
        probe.exec(fixtureText(fixture));
    }
};

} // namespace

TEST_F(OrvaneDatabaseTest, ANewFileHasTheWholeSchemaAndNeedsNoUpgrade)
{
    upgrade(file);
    EXPECT_EQ(versionOf(file), 25);
    SqlProbe probe(file);
    EXPECT_EQ(structureOf(probe), linesOf(fixtureText("orvane_v25_structure.txt")));
    // The version is the only setting in a new file, and its StringValue is NULL. In a file
    // upgraded from version 2 the same value is an empty string, which the probe prints as nothing
    // after the last bar.
    EXPECT_EQ(probe.rows(kSettingsRows), Rows { "DBVersion|25|NULL" });
}

TEST_F(OrvaneDatabaseTest, ANewFileHasTheGenreList)
{
    upgrade(file);
    SqlProbe probe(file);
    const Rows genres =
        probe.rows("SELECT GenreID, ParentGenreID, Name_en, Name_de, Important FROM Genre ORDER BY GenreID");
    // Stops here if the count is wrong, before the long comparison. The 35 rows are the IDs 1 to
    // 32 and 100 to 102; 26 to 32 have the genre 7, Decades, as their parent.
    ASSERT_EQ(genres.size(), 35u);
    const Rows expected = {
        "1|0|Alternative & Punk|Alternative & Punk|1",
        "2|0|Blues & Soul|Blues & Soul|0",
        "3|0|Classical|Klassik|0",
        "4|0|Classic Rock|Classic Rock|0",
        "5|0|Country|Country|0",
        "6|0|Children|Kinder|0",
        "7|0|Decades|Jahrzehnte|0",
        "8|0|Easy Listening|Easy Listening|0",
        "9|0|Electronic, Dance & Techno|Electronic, Dance & Techno|0",
        "10|0|Folk|Folk|0",
        "11|0|World Music|Weltmusik|0",
        "12|0|Jazz|Jazz|0",
        "13|0|Latin|Latin|0",
        "14|0|Oldies|Oldies|0",
        "15|0|Pop|Pop|1",
        "16|0|Rap & Hip-Hop|Rap & Hip-Hop|1",
        "17|0|Religious|Religiös|0",
        "18|0|Reggae|Reggae|0",
        "19|0|Soundtracks|Soundtracks|0",
        "20|0|Rock & Metal|Rock & Metal|1",
        "21|0|R & B|R&B|0",
        "22|0|Top 40|Top 40|0",
        "23|0|Talk, Comedy & Drama|Talk, Comedy & Drama|0",
        "24|0|News|Nachrichten|0",
        "25|0|Vollprogramme|Vollprogramme|0",
        "26|7|70s|70s|1",
        "27|7|60s|60s|0",
        "28|7|50s|50s|0",
        "29|7|40s|40s|0",
        "30|7|80s|80s|1",
        "31|7|90s|90s|1",
        "32|7|00|00|1",
        "100|0|Holiday & Seasonal|Holiday & Seasonal|0",
        "101|0|Live|Live|0",
        "102|0|J-Pop & K-Pop|J-Pop & K-Pop|0",
    };
    EXPECT_EQ(genres, expected);
}

TEST_F(OrvaneDatabaseTest, AFileOfANewerVersionIsLeftAsItIs)
{
    upgrade(file);
    // 26 is one above the current version 25. The second upgrade must neither throw nor write 25
    // back.
    SqlProbe(file).exec("UPDATE Property SET IntValue=26 WHERE KeyName='DBVersion'");
    upgrade(file);
    EXPECT_EQ(versionOf(file), 26);
}

// Takes a version 2 file to the current version in three steps, 3, 14 and 25. The stops allow
// checks of an intermediate state and let rows be added to tables and columns that version 2 does
// not have yet.
TEST_F(OrvaneDatabaseTest, AnEarlyLibraryKeepsItsDataThroughEveryScript)
{
    buildFrom("orvane_v2.sql");
    {
        SqlProbe probe(file);
        // The values are chosen so that the later checks can tell the rows apart. Media 1 names
        // station 10 as its source with kind 0, while media 2 has source 99 with kind 1, for which
        // there is no station. Quiet has no activity, and most of the settings hold values that
        // the scripts must replace, while UserName must stay.
        probe.exec(R"(
            INSERT INTO Radio VALUES (10, 'logo10.png', 'Radio Ten', 'Pop', 1, 'http://ten.example', 128, 1, 0);
            INSERT INTO Radio VALUES (11, NULL, 'Radio Eleven', 'Jazz', 0, 'http://eleven.example', 64, 0, 1600000000);
            INSERT INTO Radio VALUES (12, NULL, 'Quiet', 'News', 0, 'http://quiet.example', 32, 0, 0);
            INSERT INTO Playlist VALUES (1, 'Old list');
            INSERT INTO PlaylistEntry VALUES (1, 1, 100, NULL, 0, 1500000000);
            INSERT INTO PlaylistEntry VALUES (2, 1, 101, NULL, 1, 1500000001);
            INSERT INTO Artist VALUES (1, 'mbid-a', NULL, NULL, 'Artist One', 1, 0);
            INSERT INTO Album VALUES (1, 1, 'mbid-al', 'Album One', 'http://shop', 1, 1999);
            INSERT INTO Track VALUES (1, 'Song One', 3, 'mbid-t', 1, 1);
            INSERT INTO Track VALUES (2, 'Song Two', 4, NULL, 1, 1);
            INSERT INTO TrackMedia VALUES (1, 1, 'medias/1.mp3', 'audio/mpeg', 7, 1000, 576, 2000, 10, 90000,
                                           4410000, 2, 44100, 4410000, 3000000, 10, 0, 1500000000);
            INSERT INTO TrackMedia VALUES (2, 2, 'medias/2.aac', 'audio/aac', 8, 5000, 1024, 0, 0, 70000,
                                           3000000, 2, 48000, 3000000, 2000000, 99, 1, 1500000100);
            INSERT INTO TrackList VALUES (1, 10, 0, 1, 500);
            INSERT INTO TrackRef VALUES (1, 1, 1, 1, 0, 1);
            INSERT INTO TrackRef VALUES (2, 1, 2, 2, 1, 0);
            INSERT INTO PersonalRadioFeed VALUES (1, 10, 0);
            INSERT INTO Property VALUES ('MinimumRemainingStorage', 3, NULL, NULL);
            INSERT INTO Property VALUES ('ShowIconInDock', 0, NULL, NULL);
            INSERT INTO Property VALUES ('ShowTrayIcon', 1, NULL, NULL);
            INSERT INTO Property VALUES ('CurrentTrackSourceID', 4, 'x', NULL);
            INSERT INTO Property VALUES ('TrackFirstVisitTimestamp', 123, NULL, NULL);
            INSERT INTO Property VALUES ('RadioListsLength', 10, NULL, NULL);
            INSERT INTO Property VALUES ('ShowPlaceholdersForMissingAlbumCovers', 0, NULL, NULL);
            INSERT INTO Property VALUES ('UserName', 0, 'kept', 0.5);
        )");
    }

    // Version 3: a file as that version left it, with the data it added.
    upgrade(file, 3);
    EXPECT_EQ(versionOf(file), 3);
    {
        SqlProbe probe(file);
        EXPECT_EQ(
            probe.rows(
                "SELECT RadioID, Name, Description, Active, Disabled, Cuttable, Homepage FROM Radio ORDER BY RadioID"),
            (Rows { "10|Radio Ten||1|0|1|http://ten.example", "11|Radio Eleven||1|0|0|http://eleven.example",
                    "12|Quiet||1|0|0|http://quiet.example" }));
        EXPECT_EQ(probe.rows("SELECT PlaylistEntryID, PlaylistID, MediaID FROM PlaylistEntry ORDER BY 1"),
                  (Rows { "1|1|100", "2|1|101" }));
        // No statement above inserts a personal radio, yet version 3 must have one that is tied to
        // playlist 1.
        EXPECT_EQ(probe.row("SELECT PersonalRadioID, PlaylistID, Title, Subtitle, IsUserCreated FROM PersonalRadio"),
                  "1|1|My Radio||1");
        // Links that personal radio to station 10. The row must come out of the remaining scripts
        // unchanged, as 1|1|10|0.
        probe.exec("INSERT INTO PersonalRadioRadioSource VALUES (1, 1, 10, 0)");
    }

    // Version 14: script 15 must leave each station value in its own column, and the station's play
    // mode must survive the later rebuilds.
    upgrade(file, 14);
    // The two values differ, 1 and 2, so a script that swaps or merges the columns shows up in the
    // final row of station 11.
    SqlProbe(file).exec("UPDATE Radio SET ArtistTitleMetadataInverted = 1, PreferedPlayMode = 2 WHERE RadioID = 11");

    upgrade(file);
    EXPECT_EQ(versionOf(file), 25);
    SqlProbe probe(file);
    // The logo of station 10 is gone, ServerID has taken the value of RadioID, and
    // FavoriteSortOrder is -1. Station 11, with an activity of 1600000000, ends with UserStarted
    // 1, whereas Quiet, with 0, ends with UserStarted 0.
    EXPECT_EQ(probe.rows(kRadioColumns),
              (Rows {
                  "10|10|0|NULL|NULL|NULL|Radio "
                  "Ten|Pop||1|0|NULL|0|0|http://ten.example|NULL|NULL|1|128|1|0|1|-1|0|NULL|NULL|NULL",
                  "11|11|0|NULL|NULL|NULL|Radio "
                  "Eleven|Jazz||1|0|NULL|1|2|http://eleven.example|NULL|NULL|1|64|1|0|0|-1|1600000000|NULL|NULL|NULL",
                  "12|12|0|NULL|NULL|NULL|Quiet|News||1|0|NULL|0|0|http://"
                  "quiet.example|NULL|NULL|1|32|0|0|0|-1|0|NULL|NULL|NULL",
              }));
    // Media 1 gets the name and homepage of station 10 copied into its row. Media 2, with source
    // 99 and kind 1, gets NULL for both. The sizes and positions before them stay as they were
    // inserted.
    EXPECT_EQ(
        probe.rows("SELECT * FROM TrackMedia ORDER BY TrackMediaID"),
        (Rows {
            "1|1|medias/1.mp3|audio/mpeg|7|1000|576|2000|10|90000|4410000|2|44100|4410000|3000000|0|1|1|0|0|10|0|Radio "
            "Ten|http://ten.example|1500000000|NULL",
            "2|2|medias/2.aac|audio/"
            "aac|8|5000|1024|0|0|70000|3000000|2|48000|3000000|2000000|0|1|1|0|0|99|1|NULL|NULL|1500000100|NULL",
        }));
    EXPECT_EQ(probe.rows("SELECT * FROM Track ORDER BY TrackID"),
              (Rows { "1|Song One|3|mbid-t|1|1|NULL|NULL|NULL|0|0", "2|Song Two|4|NULL|1|1|NULL|NULL|NULL|0|0" }));
    EXPECT_EQ(probe.rows("SELECT * FROM TrackRef ORDER BY TrackRefID"), (Rows { "1|1|1|1|0|1", "2|1|2|2|1|0" }));
    EXPECT_EQ(probe.row("SELECT * FROM TrackList"), "1|10|0|1|500");
    EXPECT_EQ(probe.row("SELECT * FROM PersonalRadioFeed"), "1|10|0");
    // The sixth value went in as 1 and must come out as 0, while the year and the other values
    // stay.
    EXPECT_EQ(probe.row("SELECT * FROM Album"), "1|1|mbid-al|Album One|http://shop|0|1999");
    EXPECT_EQ(probe.row("SELECT * FROM Artist"), "1|mbid-a|NULL|NULL|Artist One|1|0");
    // The personal radio seen at version 3 is now a TrackSource row, with the same title and still
    // tied to playlist 1.
    EXPECT_EQ(probe.row("SELECT TrackSourceID, TypeID, PlaylistID, Title, Subtitle, Favorite, IsUserCreated, "
                        "LastActivity FROM TrackSource"),
              "1|0|1|My Radio||0|1|0");
    EXPECT_EQ(probe.row("SELECT * FROM PersonalRadioRadioSource"), "1|1|10|0");
    EXPECT_EQ(probe.rows("SELECT PlaylistEntryID, PlaylistID, MediaID, Pos, Created FROM PlaylistEntry ORDER BY 1"),
              (Rows { "1|1|100|0|1500000000", "2|1|101|1|1500000001" }));
    EXPECT_EQ(probe.rows("SELECT PlaylistID, UserStarted, FavoriteSortOrder FROM Playlist"), Rows { "1|1|-1" });
    EXPECT_EQ(probe.rows("SELECT GenreID, Name_de FROM Genre WHERE GenreID IN (7, 17) ORDER BY GenreID"),
              (Rows { "7|Jahrzehnte", "17|Religiös" }));
    // Most settings are overwritten: MinimumRemainingStorage goes from 3 to 786432000,
    // RadioListsLength from 10 to 25, and the two icon settings swap their values.
    // CurrentTrackSourceID keeps its 4 but gets a new text in place of 'x'. Only UserName keeps
    // both values shown here.
    EXPECT_EQ(probe.rows(kSettingsRows), (Rows {
                                             "CurrentTrackSourceID|4|CurrentPersonalRadioID",
                                             "DBVersion|25|",
                                             "MinimumRemainingStorage|786432000|NULL",
                                             "RadioListsLength|25|NULL",
                                             "ShowIconInDock|1|NULL",
                                             "ShowPlaceholdersForMissingAlbumCovers|1|NULL",
                                             "ShowTrayIcon|0|NULL",
                                             "TrackFirstVisitTimestamp|0|NULL",
                                             "UserName|0|kept",
                                         }));
    // No helper table or index may be left behind. The underscore is a wildcard in LIKE, so this
    // matches any name that starts with temp and has at least one more character.
    EXPECT_TRUE(probe.rows("SELECT name FROM sqlite_master WHERE name LIKE 'temp_%'").empty());

    // The upgraded file differs from a new one only where the scripts make it so.
    const Rows upgraded = structureOf(probe);
    const Rows fresh = linesOf(fixtureText("orvane_v25_structure.txt"));
    // The search goes on after the inserted text, so a replacement that contains the searched text
    // is not replaced again. from must not be empty, or the loop would not end.
    const auto replaceAll = [](std::string s, const std::string& from, const std::string& to)
    {
        for (auto at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
            s.replace(at, from.size(), to);
        return s;
    };
    Rows expectedOnlyInUpgraded, expectedOnlyInFresh;
    // Derives the expected differences from the listing of a new file instead of storing a second
    // one. Radio, Playlist and PersonalRadio have -1 as the default of FavoriteSortOrder, and
    // TrackSource lacks that column, so its index covers Favorite alone. The colon in each prefix
    // matters: "table Radio:" must not match RadioStream.
    for (const auto& line : fresh)
    {
        std::string changed = line;
        if (line.rfind("table Radio:", 0) == 0 || line.rfind("table Playlist:", 0) == 0 ||
            line.rfind("table PersonalRadio:", 0) == 0)
            changed = replaceAll(line, "FavoriteSortOrder INTEGER DEFAULT 0", "FavoriteSortOrder INTEGER DEFAULT -1");
        if (line.rfind("table TrackSource:", 0) == 0)
            changed = replaceAll(line, " FavoriteSortOrder INTEGER DEFAULT 0,", "");
        if (line.rfind("index Idx_TrackSource_Favorite:", 0) == 0)
            changed = "index Idx_TrackSource_Favorite: TrackSource (Favorite)";
        if (changed != line)
        {
            expectedOnlyInFresh.push_back(line);
            expectedOnlyInUpgraded.push_back(changed);
        }
    }
    // The Activity table and its index exist only in an upgraded file, so they have no counterpart
    // in the listing of a new one.
    expectedOnlyInUpgraded.push_back("index Idx_Activity_Timestamp: Activity (Timestamp)");
    expectedOnlyInUpgraded.push_back("table Activity: ActivityID INTEGER PRIMARY KEY, Timestamp DATETIME NOT NULL, "
                                     "Data TEXT NOT NULL");
    // Changing a line can move its place in the order, and missingFrom returns sorted lines, so
    // both lists are sorted again before they are compared.
    std::sort(expectedOnlyInUpgraded.begin(), expectedOnlyInUpgraded.end());
    std::sort(expectedOnlyInFresh.begin(), expectedOnlyInFresh.end());
    // Comparing in both directions catches extra lines as well as lost ones.
    EXPECT_EQ(missingFrom(upgraded, fresh), expectedOnlyInUpgraded);
    EXPECT_EQ(missingFrom(fresh, upgraded), expectedOnlyInFresh);
}

TEST_F(OrvaneDatabaseTest, Version21StationsKeepEverythingButTheirLogos)
{
    buildFrom("orvane_v21.sql");
    // Station 5 has a value in every column and station 6 has NULL or plain values, so both a lost
    // value and a wrongly filled one would show. The inserts name no columns and therefore depend
    // on the exact column order of the version 21 fixture.
    SqlProbe(file).exec(R"(
        INSERT INTO Radio VALUES (5, 5005, 1700000000, 'small.png', '#ffffff', 'Station Five', 'Rock', 'Best rock',
                                  1, 0, 1, 1, 2, 'http://five.example', 2, 192, 1, 1, 3, 1650000000,
                                  'ts.js', 'rec.js', 'recdef.js');
        INSERT INTO Radio VALUES (6, 6006, 0, NULL, NULL, 'Station Six', NULL, NULL, 0, 1, 0, 0, 0, NULL, 1, 64, 0, 0,
                                  -1, 0, NULL, NULL, NULL);
        INSERT INTO RadioStream VALUES (1, 5, 'http://five.example/stream', 1, 0, 1, 2, 192, 1, 8000, 2000, 100, 200, 10, 20);
        INSERT INTO PersonalRadio VALUES (3, 303, 1700000001, 'Mix', 'Pop,Rock', 1, 1, 2, 1640000000, 'pr.js');
        INSERT INTO Playlist VALUES (4, 404, 7, 'Chill', 1, 1, 5, 1630000000, 'pl.js');
        INSERT INTO TrackMedia VALUES (1, 1, 'medias/1.mp3', 'audio/mpeg', 7, 1000, 576, 2000, 10, 90000, 4410000, 2,
                                       44100, 4410000, 3000000, 0, 1, 1, 1, 5, 0, 'Station Five',
                                       'http://five.example', 1650000000, 'a comment');
        INSERT INTO Track VALUES (1, 'Song', 1, 'mbid', 1, 1, 'Rock', 'http://shop', 1, 1);
        INSERT INTO Album VALUES (1, 1, NULL, 'Album', NULL, 1, 2001);
        INSERT INTO Property VALUES ('Volume', 0, '', 0.75);
    )");

    upgrade(file);
    EXPECT_EQ(versionOf(file), 25);
    SqlProbe probe(file);
    // Only the logo columns lose their content. The new columns City and CountryID are NULL and
    // UserRecorded is 0; station 5 keeps its sort order 3 and station 6 its -1.
    EXPECT_EQ(
        probe.rows(kRadioColumns),
        (Rows {
            "5|5005|1700000000|NULL|NULL|NULL|Station Five|Rock|Best "
            "rock|1|0|1|1|2|http://five.example|NULL|NULL|2|192|1|0|1|3|1650000000|ts.js|rec.js|recdef.js",
            "6|6006|0|NULL|NULL|NULL|Station Six|NULL|NULL|0|1|0|0|0|NULL|NULL|NULL|1|64|0|0|0|-1|0|NULL|NULL|NULL",
        }));
    EXPECT_EQ(probe.row("SELECT * FROM RadioStream"),
              "1|5|http://five.example/stream|1|0|1|2|192|1|8000|2000|100|200|10|20");
    EXPECT_EQ(probe.row("SELECT * FROM PersonalRadio"), "3|303|1700000001|Mix|Pop,Rock|1|0|1|2|1640000000|pr.js");
    EXPECT_EQ(probe.row("SELECT * FROM Playlist"), "4|404|7|Chill|1|1|5|1630000000|pl.js");
    EXPECT_EQ(probe.row("SELECT * FROM TrackMedia"),
              "1|1|medias/1.mp3|audio/mpeg|7|1000|576|2000|10|90000|4410000|2|44100|4410000|3000000|0|0|1|1|1|5|0|"
              "Station Five|http://five.example|1650000000|a comment");
    // The text genre 'Rock' is dropped and the shop address stays. The last value goes from 1 to 0
    // here, whereas a track that starts at version 24 keeps its 1, so the reset belongs to a
    // script between those versions.
    EXPECT_EQ(probe.row("SELECT * FROM Track"), "1|Song|1|mbid|1|1|NULL|NULL|http://shop|1|0");
    EXPECT_EQ(probe.row("SELECT AlbumArtSearchPerformed FROM Album"), "0");
    EXPECT_EQ(probe.row("SELECT IntValue, StringValue, DoubleValue FROM Property WHERE KeyName='Volume'"), "0||0.75");
    EXPECT_EQ(probe.columns("RadioLanguage"), "RadioID,LanguageID");
}

// Only script 25 runs here, which separates its effect from that of the earlier scripts.
TEST_F(OrvaneDatabaseTest, Version24TracksLoseOnlyTheirTextGenre)
{
    buildFrom("orvane_v24.sql");
    const char* stationRows = "SELECT * FROM Radio";
    Rows stationsBefore;
    {
        SqlProbe probe(file);
        probe.exec(R"(
            INSERT INTO Radio (RadioID, ServerID, Name, Format, Bitrate, UserRecorded, Favorite, FavoriteSortOrder)
                VALUES (1, 11, 'One', 2, 128, 1, 1, 4);
            INSERT INTO Track VALUES (1, 'First', 1, 'm1', 1, 1, 'Pop', 'http://shop/1', 0, 1);
            INSERT INTO Track VALUES (2, 'Second', 2, NULL, 2, 3, NULL, NULL, 1, 0);
        )");
        // Station rows are compared with their own earlier state, so this test needs no column
        // list. With a single station the missing ORDER BY does not matter.
        stationsBefore = probe.rows(stationRows);
    }
    upgrade(file);
    EXPECT_EQ(versionOf(file), 25);
    SqlProbe probe(file);
    EXPECT_EQ(probe.rows("SELECT * FROM Track ORDER BY TrackID"),
              (Rows { "1|First|1|m1|1|1|NULL|NULL|http://shop/1|0|1", "2|Second|2|NULL|2|3|NULL|NULL|NULL|1|0" }));
    EXPECT_EQ(probe.rows(stationRows), stationsBefore);
    // Unlike a file from version 2, one from version 24 must end with exactly the structure of a
    // new file.
    EXPECT_EQ(structureOf(probe), linesOf(fixtureText("orvane_v25_structure.txt")));
}

// Scripts 22 and 23 succeed and 24 fails, so the file must stay at 23 with nothing of script 24 in
// it, and a later upgrade must be able to go on from there.
TEST_F(OrvaneDatabaseTest, AnUpgradeThatFailsHalfwayLeavesAReadableFileAtItsLastGoodVersion)
{
    buildFrom("orvane_v21.sql");
    // Dropping this index makes script 24 fail, since it expects to drop the index itself. The
    // rows are there to show that a failure loses no data.
    SqlProbe(file).exec(R"(
        INSERT INTO Radio (RadioID, ServerID, Name, Homepage, Format, Bitrate) VALUES (1, 11, 'One', 'http://one', 2, 128);
        INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, SourceFeedID, SourceFeedKind, Created)
            VALUES (1, 1, 'medias/1.mp3', 'audio/mpeg', 1, 0, 1650000000);
        DROP INDEX Idx_TrackMedia_TrackID;
    )");

    try
    {
        upgrade(file);
        // FAIL returns from the test, so it is reached only if no exception came and the handler
        // below does not see it.
        FAIL() << "script 24 drops an index that is not there";
    }
    catch (const OrvaException& e)
    {
        EXPECT_STREQ(e.what(), "sqlite3_prepare_v2 failed with error code 1: no such index: Idx_TrackMedia_TrackID");
    }
    EXPECT_EQ(versionOf(file), 23);
    {
        SqlProbe probe(file);
        EXPECT_EQ(probe.row("SELECT RadioID, Name, Homepage, City, Format, Bitrate FROM Radio"),
                  "1|One|http://one|NULL|2|128");
        // UserRecorded is missing while City is already there: the work of the earlier scripts is
        // kept and that of script 24 is undone.
        EXPECT_EQ(probe.columns("Radio").find("UserRecorded"), std::string::npos);
        EXPECT_EQ(probe.row("SELECT TrackMediaID, Filename, Created FROM TrackMedia"), "1|medias/1.mp3|1650000000");
        EXPECT_TRUE(probe.rows("SELECT name FROM sqlite_master WHERE name LIKE 'temp_%'").empty());
        // Restores what script 24 needs, so that the second upgrade can run it from version 23.
        probe.exec("CREATE INDEX Idx_TrackMedia_TrackID ON TrackMedia (TrackID)");
    }
    upgrade(file);
    EXPECT_EQ(versionOf(file), 25);
    EXPECT_EQ(SqlProbe(file).row("SELECT RadioID, Name, UserRecorded FROM Radio"), "1|One|0");
}
