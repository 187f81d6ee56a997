/*
 * Checks the artist repository on a real library file, comparing what it returns with what a
 * second connection finds stored. Artists come in two ways: inserted through the repository, and
 * so cached, or written as bare rows that it must read first. The tests hold it to one object per
 * row, whether found by ID or by name, and to caches that follow each rename, removal and
 * clearing. Hiding the Artist table turns a read into an exception, which tells a cached answer
 * from a fresh one. Translated names and the artist folders on disk are covered as well.
 */
#include "oc_data/general/oc_ArtistRepository.h"

#include "oc_EmbeddedResources_strings.h"
#include "oc_LibraryTest.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/localisation/oc_Resources.h"

#include <fstream>

namespace oc
{
namespace
{

using ArtistPtr = ReferenceCountedObjectPtr<Artist>;

class ArtistRepositoryTest : public test::LibraryTest
{
protected:
    // The current mappings are shared by the whole program, so a translation set by one test would
    // otherwise change name lookups in the next.
    ~ArtistRepositoryTest() override { LocalisedStrings::setCurrentMappings(nullptr); }

    // A row written past the repository, so that it is stored but not cached.
    int64_t addArtistRow(const std::string& name)
    {
        // The name "NULL" goes in without quotes and becomes an SQL NULL, while an empty string is
        // stored as ''. The two are different rows for the tests of nameless artists.
        probe->exec("INSERT INTO Artist (Name) VALUES (" + (name == "NULL" ? name : "'" + name + "'") + ")");
        return sqlite3_last_insert_rowid(probe->handle());
    }

    ArtistPtr insertArtist(const std::string& name)
    {
        ArtistPtr artist = new Artist();
        artist->Name(name);
        artists.insert(artist);
        return artist;
    }

    ArtistRepository artists { database };
};

TEST_F(ArtistRepositoryTest, TheLibraryIsARealFileAtSchemaVersion25)
{
    EXPECT_TRUE(std::filesystem::exists(databasePath));
    // The number belongs to the program's own schema script, from which the fixture's library is
    // made, and has to move with it.
    EXPECT_EQ(database->DBVersion(), 25);
}

TEST_F(ArtistRepositoryTest, InsertStoresEveryFieldAndAFreshRepositoryReadsThemBack)
{
    ArtistPtr artist = new Artist();
    artist->Name("Nina Simone");
    artist->MBID("mbid-1");
    artist->FacebookID("fb-1");
    artist->FacebookLink("https://127.0.0.1/nina");
    artist->ImageSearchPerformed(true);
    // Larger than 32 bits can hold: cut down to them, 5000000000 would come back as 705032704, so
    // this checks the full width on the way in and out.
    artist->StorageSize(5000000000LL);
    artists.insert(artist);

    ASSERT_GT(artist->ArtistID(), 0);
    EXPECT_EQ(probe->row("SELECT MBID, FacebookID, FacebookLink, Name, ImageSearchPerformed, StorageSize FROM Artist "
                         "WHERE ArtistID = " +
                         std::to_string(artist->ArtistID())),
              "mbid-1|fb-1|https://127.0.0.1/nina|Nina Simone|1|5000000000");
    EXPECT_EQ(artists.getByArtistID(artist->ArtistID()), artist);
    EXPECT_EQ(artists.getByName("Nina Simone"), artist);

    // Its caches are empty, so the values below come from the file; the pointer comparison
    // confirms that the object is a new one.
    ArtistRepository fresh(database);
    const ArtistPtr read = fresh.getByArtistID(artist->ArtistID());
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, artist);
    EXPECT_EQ(read->Name(), "Nina Simone");
    EXPECT_EQ(read->MBID(), "mbid-1");
    EXPECT_EQ(read->FacebookID(), "fb-1");
    EXPECT_EQ(read->FacebookLink(), "https://127.0.0.1/nina");
    EXPECT_TRUE(read->ImageSearchPerformed());
    EXPECT_EQ(read->StorageSize(), 5000000000LL);
}

TEST_F(ArtistRepositoryTest, NullColumnsReadAsEmptyAndAnyPositiveFlagAsTrue)
{
    // Only the ID and the flag are given. The flag is 2 to show that it is tested for being above
    // zero and not for being equal to 1.
    probe->exec("INSERT INTO Artist (ArtistID, ImageSearchPerformed) VALUES (7, 2)");
    const ArtistPtr artist = artists.getByArtistID(7);
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->ArtistID(), 7);
    // The joined text is empty only if each of the four fields is.
    EXPECT_EQ(artist->Name() + artist->MBID() + artist->FacebookID() + artist->FacebookLink(), "");
    EXPECT_TRUE(artist->ImageSearchPerformed());
    EXPECT_EQ(artist->StorageSize(), 0);
    EXPECT_EQ(artists.getByArtistID(8), nullptr);
}

TEST_F(ArtistRepositoryTest, TheTranslatedUnknownArtistFindsTheArtistStoredUnderTheKey)
{
    // The row holds the untranslated key, and no object for it is cached yet.
    const int64_t unknown = addArtistRow("Unknown Artist");
    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsde_txt.text()), false));
    // Makes sure that the German table is in force; without it the lookup below would not test the
    // translation.
    ASSERT_EQ(Resources::Translate("Unknown Artist"), "Unbekannter Künstler");

    // The translated name has to be turned back into the key before the search, and the artist
    // found keeps the key as its name.
    const ArtistPtr artist = artists.getByName("Unbekannter Künstler");
    ASSERT_NE(artist, nullptr);
    EXPECT_EQ(artist->ArtistID(), unknown);
    EXPECT_EQ(artist->Name(), "Unknown Artist");
    EXPECT_EQ(artists.getByName("Unknown Artist"), artist);

    LocalisedStrings::setCurrentMappings(new LocalisedStrings(std::string(StringTables::stringsen_txt.text()), false));
    EXPECT_EQ(artists.getByName("Unknown Artist"), artist);
}

TEST_F(ArtistRepositoryTest, NamesMatchExactlyAndAnEmptyNameFindsNothing)
{
    addArtistRow("Nina Simone");
    addArtistRow("");
    const int64_t nameless = addArtistRow("NULL");
    // Shows that the row with a NULL name can be read by its ID, so the misses by name below are
    // not due to a missing row.
    ASSERT_NE(artists.getByArtistID(nameless), nullptr);

    // Differences in case, outer spaces and a mere beginning must all miss. The empty name must
    // miss too, although one stored row has exactly that name.
    for (const std::string name : { "nina simone", "NINA SIMONE", "Nina Simone ", " Nina Simone", "Nina", "" })
        EXPECT_EQ(artists.getByName(name), nullptr) << '"' << name << '"';
    EXPECT_NE(artists.getByName("Nina Simone"), nullptr);
}

TEST_F(ArtistRepositoryTest, OneStoredRowIsOneObjectHoweverItIsFound)
{
    const int64_t id = addArtistRow("Nina Simone");
    const ArtistPtr first = artists.getByName("Nina Simone");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(artists.getByName("Nina Simone"), first);
    EXPECT_EQ(artists.getByArtistID(id), first);

    // Starts from the ID this time; the lookup by name must find the object already made for the
    // row.
    const int64_t other = addArtistRow("Miles Davis");
    const ArtistPtr byID = artists.getByArtistID(other);
    EXPECT_EQ(artists.getByName("Miles Davis"), byID);
}

TEST_F(ArtistRepositoryTest, UpdateMovesTheArtistToItsNewName)
{
    const ArtistPtr artist = insertArtist("Nina Simon");
    artist->Name("Nina Simone");
    artist->MBID("mbid-2");
    artists.update(artist);

    EXPECT_EQ(probe->row("SELECT Name, MBID FROM Artist WHERE ArtistID = " + std::to_string(artist->ArtistID())),
              "Nina Simone|mbid-2");
    EXPECT_EQ(artists.getByName("Nina Simone"), artist);
    // Neither the cache nor the table may still answer to the old name.
    EXPECT_EQ(artists.getByName("Nina Simon"), nullptr);
    EXPECT_EQ(artists.getByArtistID(artist->ArtistID()), artist);
}

TEST_F(ArtistRepositoryTest, AnArtistOfTheSameNameKeepsItsEntryWhenTheOtherIsRenamedOrRemoved)
{
    const ArtistPtr first = insertArtist("Twins");
    const ArtistPtr second = insertArtist("Twins");
    // Both rows are stored, but a name leads to one object, and the later insert has taken it
    // over.
    ASSERT_EQ(artists.getByName("Twins"), second);

    // The first artist was cached as "Twins" too, but that entry now belongs to the second. The
    // rename may add "Twins I" and must leave "Twins" alone, and the removal below may take away
    // only "Twins I".
    first->Name("Twins I");
    artists.update(first);
    EXPECT_EQ(artists.getByName("Twins"), second);
    EXPECT_EQ(artists.getByName("Twins I"), first);

    artists.remove(first);
    EXPECT_EQ(artists.getByName("Twins"), second);
    EXPECT_EQ(artists.getByName("Twins I"), nullptr);
}

TEST_F(ArtistRepositoryTest, RemoveDeletesTheRowAndItsImagesAndLeavesTheObjectWithIDZero)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const ArtistPtr other = insertArtist("Miles Davis");
    // The IDs are kept as text because remove() sets the object's own ID to 0, after which it
    // could no longer name the deleted rows.
    const std::string id = std::to_string(artist->ArtistID());
    const std::string otherID = std::to_string(other->ArtistID());
    // Two images for the artist to be removed and one for the other, so that a delete without the
    // artist condition would show.
    probe->exec("INSERT INTO ArtistImage (ArtistID, Filename) VALUES (" + id + ", 'a.jpg'), (" + id + ", 'b.jpg'), (" +
                otherID + ", 'c.jpg')");

    artists.remove(artist);

    EXPECT_EQ(artist->ArtistID(), 0);
    EXPECT_EQ(count("Artist", "ArtistID = " + id), "0");
    EXPECT_EQ(count("ArtistImage", "ArtistID = " + id), "0");
    EXPECT_EQ(count("ArtistImage", "ArtistID = " + otherID), "1");
    EXPECT_EQ(artists.getByArtistID(std::stoll(id)), nullptr);
    EXPECT_EQ(artists.getByName("Nina Simone"), nullptr);
    EXPECT_EQ(artists.getByName("Miles Davis"), other);
}

TEST_F(ArtistRepositoryTest, RemovingAnIDThatIsNotStoredChangesNothing)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    // Uses the overload that takes an ID, here one that no row has; it must neither throw nor
    // disturb the stored artist or its cache entries.
    artists.remove(artist->ArtistID() + 100);
    EXPECT_EQ(count("Artist"), "1");
    EXPECT_EQ(artists.getByArtistID(artist->ArtistID()), artist);
    EXPECT_EQ(artists.getByName("Nina Simone"), artist);
}

TEST_F(ArtistRepositoryTest, RemoveFilesDeletesTheArtistFolderWithItsContents)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const ArtistPtr other = insertArtist("Miles Davis");
    const auto folder = storage / "artists" / std::to_string(artist->ArtistID());
    EXPECT_EQ(artist->Folder().getFullPathName(), folder.string());
    EXPECT_EQ(Artist::ArtistFolder(42).getFullPathName(), (storage / "artists" / "42").string());
    // A folder inside the folder, with a file in each, so that only a recursive delete can remove
    // it.
    std::filesystem::create_directories(folder / "large");
    std::ofstream(folder / "1.jpg") << "image";
    std::ofstream(folder / "large" / "2.jpg") << "image";
    std::filesystem::create_directories(other->Folder().getFullPathName());

    artist->removeFiles();

    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(std::filesystem::exists(other->Folder().getFullPathName()));
    // The folder is already gone; removing it again must do nothing and throw nothing.
    artist->removeFiles();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(ArtistRepositoryTest, AnArtistIsInUseOnlyWhileATrackNamesIt)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const int64_t stored = addArtistRow("Miles Davis");
    // Being cached does not count as use: the artist is known to the repository here, and the
    // answer below is still false.
    ASSERT_EQ(artists.getByArtistID(artist->ArtistID()), artist);

    EXPECT_FALSE(artists.isInUse(artist->ArtistID()));
    EXPECT_FALSE(artists.isInUse(stored));

    addTrackRow(artist->ArtistID(), 0);
    EXPECT_TRUE(artists.isInUse(artist->ArtistID()));
    EXPECT_FALSE(artists.isInUse(stored));
    // This artist was never loaded as an object, so the answer has to come from its ID and the
    // Track rows alone.
    addTrackRow(stored, 0);
    EXPECT_TRUE(artists.isInUse(stored));
}

TEST_F(ArtistRepositoryTest, LoadAllCachesNamedArtistsOnceAndKeepsCachedObjects)
{
    const int64_t cachedID = addArtistRow("Nina Simone");
    const int64_t loadedID = addArtistRow("Miles Davis");
    const int64_t namelessID = addArtistRow("NULL");
    // Read before loadAll(), which must keep this object and not replace it with a second one for
    // the same row.
    const ArtistPtr cached = artists.getByArtistID(cachedID);

    artists.loadAll();
    EXPECT_EQ(artists.getByArtistID(cachedID), cached);
    EXPECT_EQ(artists.getByName("Nina Simone"), cached);

    // From here on any read of the table would fail.
    hideTable("Artist");
    // Returns without touching the hidden table, so the rows are loaded only once.
    artists.loadAll();
    const ArtistPtr loaded = artists.getByArtistID(loadedID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(artists.getByName("Miles Davis"), loaded);
    // loadAll() leaves out an artist without a name, so this lookup has to go to the table and
    // fails on it.
    EXPECT_THROW(artists.getByArtistID(namelessID), OrvaException);
}

TEST_F(ArtistRepositoryTest, ClearDeletesEveryArtistAndImageAndEmptiesTheCaches)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    // The second image belongs to ID 99, which has no artist row; clear() must delete it as well,
    // so it cannot go by the stored artists alone.
    probe->exec("INSERT INTO ArtistImage (ArtistID, Filename) VALUES (" + std::to_string(artist->ArtistID()) +
                ", 'a.jpg'), (99, 'b.jpg')");

    artists.clear();

    EXPECT_EQ(count("Artist"), "0");
    EXPECT_EQ(count("ArtistImage"), "0");
    EXPECT_EQ(artists.getByArtistID(artist->ArtistID()), nullptr);
    EXPECT_EQ(artists.getByName("Nina Simone"), nullptr);
}

TEST_F(ArtistRepositoryTest, DatabaseFailuresReachTheCaller)
{
    // Reads and inserts must both report the failure, since a null result would pass for an
    // unknown artist.
    hideTable("Artist");
    EXPECT_THROW(artists.getByName("Nina Simone"), OrvaException);
    EXPECT_THROW(insertArtist("Nina Simone"), OrvaException);
    EXPECT_THROW(artists.loadAll(), OrvaException);
}

} // namespace
} // namespace oc
