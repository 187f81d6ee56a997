/*
 * Tests the genre list loaded from a database, and the records linking a radio to a genre or a
 * language, through JSON and through rows. Genre::InitializeGenreList fills a list that the static
 * Genre::Get reads, so each test using that list loads it first instead of relying on an earlier
 * test. The fixture tests share one database, while the link test opens its own because it inserts
 * rows. Rows reach Fill and FromDB through eachRow, which owns the statement's life from prepare
 * to finalize.
 */
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_RadioGenre.h"
#include "oc_data/general/oc_RadioLanguage.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sqlite3.h>

#include <algorithm>

namespace oc
{

namespace
{
class GenreListTest : public ::testing::Test
{
protected:
    // One schema for the suite: creating it is the slow part.
    static void SetUpTestSuite()
    {
        dir = new test::TempDir();
        db = OrvaneDatabase::Init((*dir / "Orvane.db").string());
    }
    static void TearDownTestSuite()
    {
        // The suite's reference to the database is dropped before the folder holding its file
        // goes.
        db = nullptr;
        delete dir;
    }
    static test::TempDir* dir;
    static ReferenceCountedObjectPtr<OrvaneDatabase> db;

    // Keeps the order of the list, so checking the result for sortedness checks the list itself.
    static std::vector<std::string> namesIn(const std::string& language)
    {
        std::vector<std::string> names;
        for (const Genre& genre : Genre::Get())
            names.push_back(genre.NameFor(language));
        return names;
    }

    // Gives the list's size when the id is absent, so a position means something only for an id
    // known to be there.
    static size_t positionOf(int64_t id)
    {
        const auto& list = Genre::Get();
        return static_cast<size_t>(
            std::find_if(list.begin(), list.end(), [id](const Genre& g) { return g.GenreID() == id; }) - list.begin());
    }
};

test::TempDir* GenreListTest::dir = nullptr;
ReferenceCountedObjectPtr<OrvaneDatabase> GenreListTest::db;

// Runs the statement and hands each row to the reader.
template <typename Reader> void eachRow(Database& db, const std::string& sql, Reader read)
{
    sqlite3_stmt* statement = nullptr;
    db.Prepare(sql, &statement);
    // Without a matching row the reader is never called and whatever it would fill keeps its old
    // value.
    while (db.Step(&statement) == SQLITE_ROW)
        read(statement);
    db.Finalize(&statement);
}
} // namespace

TEST_F(GenreListTest, OrderedByTheNameOfTheLanguageAndReplacedOnEveryLoad)
{
    Genre::InitializeGenreList(db, "de");
    ASSERT_EQ(Genre::Get().size(), 35u);
    const auto german = namesIn("de");
    // std::string compares bytes, so the list has to be in byte order too: an "ö", which starts
    // with byte 0xC3, sorts after "z", 0x7A.
    EXPECT_TRUE(std::is_sorted(german.begin(), german.end()));
    EXPECT_EQ(Genre::Get(3).NameFor("de"), "Klassik");
    const size_t classicalInGerman = positionOf(3);

    Genre::InitializeGenreList(db, "en");
    // Still 35 and not 70: a second load replaces the list instead of adding to it.
    ASSERT_EQ(Genre::Get().size(), 35u);
    const auto english = namesIn("en");
    EXPECT_TRUE(std::is_sorted(english.begin(), english.end()));
    EXPECT_EQ(Genre::Get(3).NameFor("en"), "Classical");
    // "Klassik" and "Classical" sort to different places, which shows the order follows the
    // language given.
    EXPECT_NE(positionOf(3), classicalInGerman);
    // Name() follows the system's language, whichever language the list was loaded with.
    EXPECT_EQ(Genre::Get(3).Name(), Genre::Get(3).NameFor(SystemInfo::getLanguage()));

    Genre::InitializeGenreList(db);
    EXPECT_EQ(Genre::Get().size(), 35u);
}

TEST_F(GenreListTest, RowsCarryParentsAndImportanceAndUnknownIdsGiveTheDefault)
{
    Genre::InitializeGenreList(db, "en");
    const Genre eighties = Genre::Get(30);
    EXPECT_EQ(eighties.GenreID(), 30);
    EXPECT_EQ(eighties.ParentGenreID(), 7);
    EXPECT_EQ(eighties.Name_en(), "80s");
    EXPECT_TRUE(eighties.Important());
    const Genre religious = Genre::Get(17);
    // The two escapes are the UTF-8 bytes of "ö". A hex escape runs on through any hex digits, and
    // the "s" ends it here.
    EXPECT_EQ(religious.Name_de(), "Religi\xc3\xb6s");
    EXPECT_FALSE(religious.Important());

    // An unknown id gives a genre with id 0 and empty names, so a caller can tell it by the id.
    const Genre none = Genre::Get(999);
    EXPECT_EQ(none.GenreID(), 0);
    EXPECT_EQ(none.ParentGenreID(), 0);
    EXPECT_EQ(none.Name_en(), "");
    EXPECT_EQ(none.Name_de(), "");
    EXPECT_FALSE(none.Important());
}

TEST_F(GenreListTest, FillReadsFiveColumnsFromTheGivenOneAndAdvances)
{
    // Fill takes the column by reference. The five genre columns are 1 to 5, between the fillers
    // at 0 and 6, so it must end on 6, ready for whatever is read next.
    int column = 1;
    Genre genre;
    eachRow(*db, "SELECT 'x', GenreID, ParentGenreID, Name_en, Name_de, Important, 'y' FROM Genre WHERE GenreID = 26",
            [&](sqlite3_stmt* statement) { genre.Fill(*db, statement, column); });
    EXPECT_EQ(column, 6);
    EXPECT_EQ(genre.GenreID(), 26);
    EXPECT_EQ(genre.ParentGenreID(), 7);
    EXPECT_EQ(genre.Name_de(), "70s");
}

TEST(StationLinks, JsonWithLargeIdsAndWithoutNamesAndRowsWithoutNames)
{
    // Every id needs more than 32 bits: cut to 32, 8589934593 would become 1 and 4294967301 would
    // become 5.
    rapidjson::Document json;
    json.Parse(R"({"rid": 8589934593, "gid": 4294967301, "lid": 4294967302})");
    RadioGenre genre;
    // Set beforehand so the test sees that JSON without "tx" clears the name rather than leaving
    // the old one.
    genre.Name("stale");
    genre.FromJson(json);
    EXPECT_EQ(genre.RadioID(), 8589934593LL);
    EXPECT_EQ(genre.GenreID(), 4294967301LL);
    EXPECT_EQ(genre.Name(), "");
    RadioLanguage language;
    language.setName("stale");
    language.FromJson(json);
    EXPECT_EQ(language.getRadioID(), 8589934593LL);
    EXPECT_EQ(language.getLanguageID(), 4294967302LL);
    EXPECT_EQ(language.getName(), "");

    // Names are set again for two reasons: they must appear as "tx" in the output, and the rows
    // read further down must clear them.
    genre.Name("Jazz");
    language.setName("Deutsch");
    rapidjson::Document out(rapidjson::kArrayType);
    rapidjson::Value genreJson(rapidjson::kObjectType);
    genre.ToJson(genreJson, out.GetAllocator());
    rapidjson::Value languageJson(rapidjson::kObjectType);
    language.ToJson(languageJson, out.GetAllocator());
    // PushBack moves the value into the array, so genreJson is null afterwards. Both objects were
    // built with the allocator of the document that now holds them.
    out.PushBack(genreJson, out.GetAllocator());
    out.PushBack(languageJson, out.GetAllocator());
    // rapidjson writes members in the order they were added, so this also pins the order in which
    // ToJson adds them.
    EXPECT_EQ(JsonUtils::ToString(out, false), R"([{"rid":8589934593,"gid":4294967301,"tx":"Jazz"},)"
                                               R"({"rid":8589934593,"lid":4294967302,"tx":"Deutsch"}])");

    test::TempDir dir;
    // Declared after the folder, so it is released first when the test ends.
    auto db = OrvaneDatabase::Init((dir / "Orvane.db").string());
    db->ExecNonQuery("INSERT INTO RadioGenre (RadioID, GenreID) VALUES (8589934593, 12)");
    db->ExecNonQuery("INSERT INTO RadioLanguage (RadioID, LanguageID) VALUES (8589934593, 4294967302)");
    eachRow(*db, "SELECT RadioID, GenreID FROM RadioGenre", [&](sqlite3_stmt* row) { genre.FromDB(row); });
    eachRow(*db, "SELECT RadioID, LanguageID FROM RadioLanguage", [&](sqlite3_stmt* row) { language.FromDB(row); });
    EXPECT_EQ(genre.RadioID(), 8589934593LL);
    EXPECT_EQ(genre.GenreID(), 12);
    EXPECT_EQ(genre.Name(), "");
    EXPECT_EQ(language.getLanguageID(), 4294967302LL);
    EXPECT_EQ(language.getName(), "");
}

} // namespace oc
