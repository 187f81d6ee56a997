/*
 * Checks the album repository on a real library file from three sides: the stored row as a second
 * connection sees it, the object a lookup returns, and which lookups get by without the table.
 * Albums are either inserted through the repository, which stores and caches them, or written as
 * bare rows, which it has to read first. Many comparisons are of pointers, because one row must
 * stay one object. Where a test builds a second pair of repositories on the same database, their
 * caches start empty and show what was really stored. Renaming a table away makes reads of it
 * throw, which shows that an answer came from memory.
 */
#include "oc_data/general/oc_AlbumRepository.h"

#include "oc_LibraryTest.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_data/general/oc_ArtistRepository.h"

#include <fstream>

namespace oc
{
namespace
{

using AlbumPtr = ReferenceCountedObjectPtr<Album>;
using ArtistPtr = ReferenceCountedObjectPtr<Artist>;

class AlbumRepositoryTest : public test::LibraryTest
{
protected:
    ArtistPtr insertArtist(const std::string& name)
    {
        ArtistPtr artist = new Artist();
        artist->Name(name);
        artists.insert(artist);
        return artist;
    }

    // A null artist is allowed and gives an album with ArtistID 0. The returned object is the one
    // that later lookups must hand out again.
    AlbumPtr insertAlbum(const ArtistPtr& artist, const std::string& name)
    {
        AlbumPtr album = new Album();
        album->setArtist(artist);
        album->setName(name);
        albums.insert(album);
        return album;
    }

    // A row written past the repository, so that it is stored but not cached.
    int64_t addAlbumRow(int64_t artistID, const std::string& name)
    {
        probe->exec("INSERT INTO Album (ArtistID, Name) VALUES (" + std::to_string(artistID) + ", '" + name + "')");
        // SQLite keeps the last row ID per connection, so it has to be asked of the probe, which
        // ran the INSERT, and not of the library's own connection.
        return sqlite3_last_insert_rowid(probe->handle());
    }

    // Leaves the artist out of the artist cache, so that reading one of its albums has to go to
    // the Artist table.
    int64_t addArtistRowPastTheRepository(const std::string& name)
    {
        probe->exec("INSERT INTO Artist (Name) VALUES ('" + name + "')");
        return sqlite3_last_insert_rowid(probe->handle());
    }

    // The order matters: members are built as declared, and the album repository is handed the
    // artist repository, through which its albums get their artist objects.
    ArtistRepository artists { database };
    AlbumRepository albums { database, artists };
};

TEST_F(AlbumRepositoryTest, TheFourArtFilesAreNamedAfterTheAlbumIDInTheAlbumsFolder)
{
    // The album is never stored: the paths follow from the ID and the storage directory that the
    // fixture has set.
    Album album;
    album.setAlbumID(17);
    const auto folder = storage / "albums";
    EXPECT_EQ(album.getNowPlayingImagePath().getFullPathName(), (folder / "17_nowplaying.jpg").string());
    EXPECT_EQ(album.getSlideshowPortraitImagePath().getFullPathName(), (folder / "17_slideshow_portrait.jpg").string());
    EXPECT_EQ(album.getSlideshowLandscapeImagePath().getFullPathName(),
              (folder / "17_slideshow_landscape.jpg").string());
    EXPECT_EQ(album.getPlaylistImagePath().getFullPathName(), (folder / "17_playlist.jpg").string());
}

TEST_F(AlbumRepositoryTest, RemoveFilesDeletesTheAlbumsArtAndNothingElse)
{
    const auto folder = storage / "albums";
    std::filesystem::create_directories(folder);
    // "171_playlist.jpg" starts with the same digits as album 17 and would be lost if files were
    // matched by "17" alone. The landscape picture of 17 is not made, so the removal also meets a
    // file that is not there.
    for (const char* name : { "17_nowplaying.jpg", "17_slideshow_portrait.jpg", "17_playlist.jpg", "171_playlist.jpg",
                              "18_nowplaying.jpg" })
        std::ofstream(folder / name) << "jpeg";

    Album album;
    album.setAlbumID(17);
    album.removeFiles();

    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { "171_playlist.jpg", "18_nowplaying.jpg" }));
    // With all four files gone, a second removal must still return without an exception.
    album.removeFiles();
}

TEST_F(AlbumRepositoryTest, InsertStoresEveryFieldAndAFreshRepositoryReadsThemBackWithTheArtist)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    AlbumPtr album = new Album();
    album->setArtist(artist);
    album->setName("Pastel Blues");
    album->setMBID("mbid-3");
    album->setYear(1965);
    album->setShopUrl("https://127.0.0.1/shop");
    album->setAlbumArtSearchPerformed(true);
    albums.insert(album);

    ASSERT_GT(album->getAlbumID(), 0);
    const std::string id = std::to_string(album->getAlbumID());
    EXPECT_EQ(probe->row("SELECT ArtistID, MBID, Name, Year, ShopUrl, AlbumArtSearchPerformed FROM Album WHERE "
                         "AlbumID = " +
                         id),
              std::to_string(artist->ArtistID()) + "|mbid-3|Pastel Blues|1965|https://127.0.0.1/shop|1");
    EXPECT_EQ(albums.getByAlbumID(album->getAlbumID()), album);
    EXPECT_EQ(albums.getByName(artist, "Pastel Blues"), album);

    // The fresh album repository gets a fresh artist repository too; with the old one the artist
    // could come from its cache and its row would go unread.
    ArtistRepository freshArtists(database);
    AlbumRepository fresh(database, freshArtists);
    const AlbumPtr read = fresh.getByAlbumID(album->getAlbumID());
    ASSERT_NE(read, nullptr);
    // A different object shows that the fields below were read from the row and not taken from the
    // first repository's cache.
    EXPECT_NE(read, album);
    EXPECT_EQ(read->getName(), "Pastel Blues");
    EXPECT_EQ(read->getMBID(), "mbid-3");
    EXPECT_EQ(read->getYear(), 1965);
    EXPECT_EQ(read->getShopUrl(), "https://127.0.0.1/shop");
    EXPECT_TRUE(read->getAlbumArtSearchPerformed());
    ASSERT_NE(read->getArtist(), nullptr);
    // Compares pointers, not IDs: the album must refer to the very object that its artist
    // repository hands out.
    EXPECT_EQ(read->getArtist(), freshArtists.getByArtistID(artist->ArtistID()));
    EXPECT_EQ(read->getArtist()->Name(), "Nina Simone");
}

TEST_F(AlbumRepositoryTest, AnAlbumWithoutArtistIsStoredWithArtistIDZeroAndKeyedFromTheUnderscore)
{
    const AlbumPtr album = insertAlbum(nullptr, "Compilation");
    EXPECT_EQ(probe->row("SELECT ArtistID FROM Album WHERE AlbumID = " + std::to_string(album->getAlbumID())), "0");
    // The key is the artist's name, an underscore and the album's name; without an artist the
    // first part is empty, which leaves "_Compilation".
    EXPECT_EQ(AlbumRepository::getArtistAlbumCacheKey(nullptr, "Compilation"), "_Compilation");
    EXPECT_EQ(AlbumRepository::getArtistAlbumCacheKey(insertArtist("Nina"), "Compilation"), "Nina_Compilation");

    ArtistRepository freshArtists(database);
    AlbumRepository fresh(database, freshArtists);
    const AlbumPtr read = fresh.getByAlbumID(album->getAlbumID());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getArtist(), nullptr);
    EXPECT_EQ(fresh.getByName(nullptr, "Compilation"), read);
}

TEST_F(AlbumRepositoryTest, AnAlbumWhoseArtistRowIsGoneHasNoArtist)
{
    // No artist has ID 99. Such a dangling ID must read as no artist and must not make the album
    // unreadable.
    const int64_t id = addAlbumRow(99, "Orphan");
    const AlbumPtr album = albums.getByAlbumID(id);
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getArtist(), nullptr);
}

TEST_F(AlbumRepositoryTest, AnAlbumIsFoundByItsNameOnlyTogetherWithItsArtist)
{
    const ArtistPtr a = insertArtist("Artist A");
    const ArtistPtr b = insertArtist("Artist B");
    const int64_t id = addAlbumRow(a->ArtistID(), "Greatest Hits");

    // These misses come before the first hit, while the album is stored but not yet cached, so the
    // row itself has to be matched by artist as well as by name.
    EXPECT_EQ(albums.getByName(b, "Greatest Hits"), nullptr);
    EXPECT_EQ(albums.getByName(nullptr, "Greatest Hits"), nullptr);
    const AlbumPtr album = albums.getByName(a, "Greatest Hits");
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getAlbumID(), id);
    EXPECT_EQ(album->getArtist(), a);
    EXPECT_EQ(albums.getByName(a, "Greatest Hits"), album);
    // Asked again now that A's album is cached: a cache keyed by the album name alone would return
    // it for B.
    EXPECT_EQ(albums.getByName(b, "Greatest Hits"), nullptr);
    EXPECT_EQ(albums.getByName(a, "Greatest Hits"), album);

    // An artist not stored yet has no album, even where albums without artist carry the name.
    addAlbumRow(0, "Greatest Hits");
    ArtistPtr unsaved = new Artist();
    unsaved->Name("Artist C");
    EXPECT_EQ(albums.getByName(unsaved, "Greatest Hits"), nullptr);

    // Both albums now live side by side, under "Artist A_Greatest Hits" and "Artist B_Greatest
    // Hits".
    const AlbumPtr bs = insertAlbum(b, "Greatest Hits");
    EXPECT_EQ(albums.getByName(b, "Greatest Hits"), bs);
    EXPECT_EQ(albums.getByName(a, "Greatest Hits"), album);
}

TEST_F(AlbumRepositoryTest, OneStoredRowIsOneObjectHoweverItIsFound)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const int64_t id = addAlbumRow(artist->ArtistID(), "Pastel Blues");
    const AlbumPtr first = albums.getByName(artist, "Pastel Blues");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(albums.getByName(artist, "Pastel Blues"), first);
    EXPECT_EQ(albums.getByAlbumID(id), first);

    // The other direction: the first read is by ID, and the lookup by name must then return that
    // object instead of building a second one.
    const int64_t other = addAlbumRow(artist->ArtistID(), "Wild Is the Wind");
    const AlbumPtr byID = albums.getByAlbumID(other);
    EXPECT_EQ(albums.getByName(artist, "Wild Is the Wind"), byID);
}

TEST_F(AlbumRepositoryTest, AnEmptyNameReadsNoRowAndFindsOnlyAnAlbumCachedUnderIt)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const ArtistPtr other = insertArtist("Miles Davis");
    addAlbumRow(other->ArtistID(), "");
    addAlbumRow(0, "");
    const AlbumPtr nameless = insertAlbum(artist, "");
    // Hidden only after the inserts, which need the table. Rows with an empty name are stored for
    // the other artist and for ID 0, yet both lookups must return null without a read, which would
    // throw here.
    hideTable("Album");
    EXPECT_EQ(albums.getByName(artist, ""), nameless);
    EXPECT_EQ(albums.getByName(other, ""), nullptr);
    EXPECT_EQ(albums.getByName(nullptr, ""), nullptr);
}

TEST_F(AlbumRepositoryTest, UpdateMovesTheAlbumToItsNewNameAndArtist)
{
    const ArtistPtr a = insertArtist("Artist A");
    const ArtistPtr b = insertArtist("Artist B");
    const AlbumPtr album = insertAlbum(a, "Greatest Hit");

    // The object carries the new name before update() sees it, so the entry under the old name
    // cannot be found from the object's current name.
    album->setName("Greatest Hits");
    album->setYear(2001);
    albums.update(album);
    EXPECT_EQ(
        probe->row("SELECT ArtistID, Name, Year FROM Album WHERE AlbumID = " + std::to_string(album->getAlbumID())),
        std::to_string(a->ArtistID()) + "|Greatest Hits|2001");
    EXPECT_EQ(albums.getByName(a, "Greatest Hits"), album);
    EXPECT_EQ(albums.getByName(a, "Greatest Hit"), nullptr);

    // Now only the artist half of the key changes, from "Artist A_Greatest Hits" to "Artist
    // B_Greatest Hits"; the old entry has to go all the same.
    album->setArtist(b);
    albums.update(album);
    EXPECT_EQ(albums.getByName(b, "Greatest Hits"), album);
    EXPECT_EQ(albums.getByName(a, "Greatest Hits"), nullptr);
    EXPECT_EQ(albums.getByAlbumID(album->getAlbumID()), album);
}

TEST_F(AlbumRepositoryTest, RemoveDeletesTheRowAndDropsTheAlbumFromTheCaches)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const AlbumPtr album = insertAlbum(artist, "Pastel Blues");
    const AlbumPtr other = insertAlbum(artist, "Wild Is the Wind");
    // Copied before the removal, so that the checks do not depend on the ID the object has
    // afterwards.
    const int64_t id = album->getAlbumID();

    albums.remove(album);

    EXPECT_EQ(count("Album", "AlbumID = " + std::to_string(id)), "0");
    EXPECT_EQ(albums.getByAlbumID(id), nullptr);
    EXPECT_EQ(albums.getByName(artist, "Pastel Blues"), nullptr);
    EXPECT_EQ(albums.getByName(artist, "Wild Is the Wind"), other);

    // Removal by ID must also work for a row that was never cached. The count goes from one to two
    // and back to one, and the last removal names an ID without a row and leaves it there.
    const int64_t stored = addAlbumRow(artist->ArtistID(), "Stored");
    albums.remove(stored);
    EXPECT_EQ(count("Album"), "1");
    albums.remove(stored + 100);
    EXPECT_EQ(count("Album"), "1");
    EXPECT_EQ(albums.getByAlbumID(other->getAlbumID()), other);
}

TEST_F(AlbumRepositoryTest, AnAlbumIsInUseOnlyWhileATrackNamesIt)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const AlbumPtr album = insertAlbum(artist, "Pastel Blues");
    ASSERT_EQ(albums.getByAlbumID(album->getAlbumID()), album);

    EXPECT_FALSE(albums.isInUse(album->getAlbumID()));
    // The album names this artist, but that does not count as use; a Track row is what makes the
    // difference below.
    EXPECT_FALSE(artists.isInUse(artist->ArtistID()));

    addTrackRow(artist->ArtistID(), album->getAlbumID());
    EXPECT_TRUE(albums.isInUse(album->getAlbumID()));
    EXPECT_TRUE(artists.isInUse(artist->ArtistID()));
    EXPECT_FALSE(albums.isInUse(album->getAlbumID() + 1));
}

TEST_F(AlbumRepositoryTest, LoadAllCachesEveryAlbumOnceWithItsArtistAndKeepsCachedObjects)
{
    const ArtistPtr artist = insertArtist("Nina Simone");
    const int64_t cachedID = addAlbumRow(artist->ArtistID(), "Pastel Blues");
    const int64_t loadedID = addAlbumRow(artist->ArtistID(), "Wild Is the Wind");
    const int64_t namelessID = addAlbumRow(0, "");
    const AlbumPtr cached = albums.getByAlbumID(cachedID);

    artists.loadAll();
    // Meets one row that is already an object and two that are not. The existing object must
    // survive, since callers may still hold it.
    albums.loadAll();
    EXPECT_EQ(albums.getByAlbumID(cachedID), cached);

    // From here on any read of either table would fail.
    hideTable("Album");
    hideTable("Artist");
    // A second call must not query again, or it would throw on the hidden table.
    albums.loadAll();
    EXPECT_EQ(albums.getByName(artist, "Pastel Blues"), cached);
    const AlbumPtr loaded = albums.getByAlbumID(loadedID);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getArtist(), artist);
    EXPECT_EQ(albums.getByName(artist, "Wild Is the Wind"), loaded);
    // An album with an empty name is cached under its ID as well, so this lookup works without the
    // table.
    ASSERT_NE(albums.getByAlbumID(namelessID), nullptr);
    EXPECT_EQ(albums.getByAlbumID(namelessID)->getArtist(), nullptr);
}

TEST_F(AlbumRepositoryTest, DatabaseFailuresReachTheCaller)
{
    // A failing statement must come out as an exception; a null result would look like an album
    // that does not exist.
    hideTable("Album");
    EXPECT_THROW(albums.getByAlbumID(1), OrvaException);
    EXPECT_THROW(albums.getByName(nullptr, "Pastel Blues"), OrvaException);
    EXPECT_THROW(insertAlbum(nullptr, "Pastel Blues"), OrvaException);
    EXPECT_THROW(albums.loadAll(), OrvaException);
}

TEST_F(AlbumRepositoryTest, AFailingArtistLookupLeavesNoStatementOpen)
{
    // Stored but not cached, so that each album read below needs the Artist table and fails there,
    // in the middle of reading an album.
    const int64_t artistID = addArtistRowPastTheRepository("Nina Simone");
    const int64_t albumID = addAlbumRow(artistID, "Pastel Blues");
    addAlbumRow(artistID, "Wild Is the Wind");
    hideTable("Artist");

    // Built by hand with its stored ID, because the lookup by name needs an artist with an ID and
    // the repository must not have cached it.
    ArtistPtr stored = new Artist();
    stored->Name("Nina Simone");
    stored->ArtistID(artistID);
    EXPECT_THROW(albums.getByAlbumID(albumID), OrvaException);
    EXPECT_THROW(albums.getByName(stored, "Wild Is the Wind"), OrvaException);
    EXPECT_THROW(albums.loadAll(), OrvaException);
    // Given a null statement, sqlite3_next_stmt returns the connection's first prepared statement,
    // so null means that each one was finalized although the exceptions cut the reads short.
    EXPECT_EQ(sqlite3_next_stmt(database->handle(), nullptr), nullptr);
}

} // namespace
} // namespace oc
