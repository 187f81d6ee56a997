/*
 * Answers album lookups from two maps first and from the database second, and brings the maps up
 * to date after each write. A row becomes an object in readAlbum, gets its artist through
 * setArtist, and is filed by cache or, for a lookup by name, by adopt. The map by ID decides which
 * object stands for a row; the map by artist and name is a second index to the same objects, and
 * its text keys go stale on a rename until update runs.
 */
#include "oc_data/general/oc_AlbumRepository.h"

#include "oc_basics/database/oc_Statement.h"
#include "oc_data/general/oc_ArtistRepository.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

namespace oc
{

namespace
{
// Where m_getAlbumPrefix puts the ArtistID, after the columns that Album::fromDB reads.
constexpr int kArtistIDColumn = 6;
} // namespace

// Album::fromDB reads the first six by position and kArtistIDColumn expects ArtistID after them,
// so the three change together. The trailing space lets a WHERE be appended.
const char* const AlbumRepository::m_getAlbumPrefix =
    "SELECT AL.AlbumID, AL.MBID, AL.Name, AL.Year, AL.ShopUrl, AL.AlbumArtSearchPerformed, AL.ArtistID "
    "FROM Album AL ";

// The key uses the names as they are now: Artist "Foo" with album "Bar" gives "Foo_Bar". A rename
// in memory changes the result while the map entry stays under the old key.
std::string AlbumRepository::getArtistAlbumCacheKey(const ArtistPtr& artist, const std::string& name)
{
    return (artist != nullptr ? artist->Name() : std::string()) + "_" + name;
}

AlbumRepository::AlbumPtr AlbumRepository::getByAlbumID(int64_t albumID)
{
    const auto cached = m_albumsByID.find(albumID);
    if (cached != m_albumsByID.end())
        return cached->second;

    AlbumPtr album;
    int64_t artistID = 0;
    Statement statement(*DB(), std::string(m_getAlbumPrefix) + "WHERE AlbumID = ?");
    DB()->BindInt64(statement.handle(), 1, albumID);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
        album = readAlbum(statement.get(), artistID);
    statement.finalize();
    if (album == nullptr)
        return nullptr;
    // Must come before cache, whose key contains the artist's name: otherwise "Bar" by "Foo" would
    // be filed under "_Bar".
    setArtist(*album, artistID);
    cache(album);
    return album;
}

AlbumRepository::AlbumPtr AlbumRepository::getByName(const ArtistPtr& artist, const std::string& name)
{
    // Searched before the checks below, so a nameless album that loadAll or getByAlbumID has
    // cached is still found, although an empty name reads no row.
    const auto cached = m_albumsByArtistAndName.find(getArtistAlbumCacheKey(artist, name));
    if (cached != m_albumsByArtistAndName.end())
        return cached->second;
    // An artist that is not stored yet has no albums.
    if (name.empty() || (artist != nullptr && artist->ArtistID() == 0))
        return nullptr;

    AlbumPtr album;
    int64_t artistID = 0;
    // The artist belongs to the condition: albums of different artists may share a name.
    Statement statement(*DB(), std::string(m_getAlbumPrefix) +
                                   "WHERE AL.Name IS NOT NULL AND AL.Name <> '' AND AL.Name = ? AND AL.ArtistID = ?");
    DB()->BindText(statement.handle(), 1, name);
    // Album::toDB stores 0 for an album without artist, so a null artist finds exactly those rows.
    DB()->BindInt64(statement.handle(), 2, artist != nullptr ? artist->ArtistID() : 0);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
        album = readAlbum(statement.get(), artistID);
    statement.finalize();
    if (album == nullptr)
        return nullptr;
    // If the ID is cached, adopt drops this new object, and looking up its artist would be wasted
    // work.
    if (m_albumsByID.count(album->getAlbumID()) == 0)
        setArtist(*album, artistID);
    return adopt(album);
}

void AlbumRepository::insert(const AlbumPtr& album)
{
    Statement statement(*DB(), "INSERT INTO Album (ArtistID, MBID, Name, Year, ShopUrl, AlbumArtSearchPerformed) "
                               "VALUES (?, ?, ?, ?, ?, ?)");
    int index = 1;
    album->toDB(*DB(), statement.handle(), index);
    album->setAlbumID(DB()->ExecInsert(statement.handle()));
    statement.finalize();
    cache(album);
}

void AlbumRepository::update(const AlbumPtr& album)
{
    Statement statement(*DB(),
                        "UPDATE Album SET ArtistID=?, MBID=?, Name=?, Year=?, ShopUrl=?, AlbumArtSearchPerformed=? "
                        "WHERE AlbumID = ?");
    int index = 1;
    album->toDB(*DB(), statement.handle(), index);
    // toDB has bound parameters 1 to 6 and left index at 7, the one in the WHERE.
    DB()->BindInt64(statement.handle(), index, album->getAlbumID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();

    // The old artist and name must no longer find the album, the new ones must.
    forgetKey(album.get());
    // A second object with the same ID writes the row but does not take the cached object's place
    // in the maps.
    const auto cached = m_albumsByID.find(album->getAlbumID());
    if (cached != m_albumsByID.end() && cached->second == album)
        cache(album);
}

void AlbumRepository::remove(int64_t albumID)
{
    Statement statement(*DB(), "DELETE FROM Album WHERE AlbumID = ?");
    DB()->BindInt64(statement.handle(), 1, albumID);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();

    const auto cached = m_albumsByID.find(albumID);
    if (cached == m_albumsByID.end())
        return;
    // The entry by ID goes last: its reference keeps the object alive while forgetKey reads the
    // names and drops the other entry.
    forgetKey(cached->second.get());
    m_albumsByID.erase(cached);
}

void AlbumRepository::remove(const AlbumPtr& album)
{
    if (album != nullptr)
        remove(album->getAlbumID());
}

bool AlbumRepository::isInUse(int64_t albumID)
{
    // Asked of the tracks even for a cached album: after loadAll every album is cached, and the purge
    // could never remove one.
    Statement statement(*DB(), "SELECT COUNT(*) FROM Track WHERE AlbumID=?");
    DB()->BindInt64(statement.handle(), 1, albumID);
    const int64_t count = DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    return count > 0;
}

void AlbumRepository::loadAll()
{
    if (m_loaded)
        return;
    // Rows are collected first because setArtist may run a query of its own, which has to wait
    // until this statement is finalized.
    std::vector<std::pair<AlbumPtr, int64_t>> read;
    Statement statement(*DB(), m_getAlbumPrefix);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        int64_t artistID = 0;
        AlbumPtr album = readAlbum(statement.get(), artistID);
        if (m_albumsByID.count(album->getAlbumID()) == 0)
            read.emplace_back(album, artistID);
    }
    statement.finalize();
    for (const auto& [album, artistID] : read)
    {
        setArtist(*album, artistID);
        cache(album);
    }
    m_loaded = true;
}

AlbumRepository::AlbumPtr AlbumRepository::readAlbum(sqlite3_stmt* statement, int64_t& artistID)
{
    AlbumPtr album = new Album();
    int column = 0;
    album->fromDB(*DB(), statement, column);
    // SQLite reads a NULL as 0 here, which setArtist takes as no artist.
    artistID = sqlite3_column_int64(statement, kArtistIDColumn);
    return album;
}

void AlbumRepository::setArtist(Album& album, int64_t artistID)
{
    // A missing artist row leaves the album without artist.
    if (artistID != 0)
        album.setArtist(m_artistRepository.getByArtistID(artistID));
}

// The cached object wins over the row just read. Say albums 4 and 9 share artist and name, and 9
// was cached last, so the key leads to 9. Once 9 is removed, getByName misses, reads row 4, finds
// ID 4 cached, files that object under the free key and returns it.
AlbumRepository::AlbumPtr AlbumRepository::adopt(const AlbumPtr& album)
{
    const auto cached = m_albumsByID.find(album->getAlbumID());
    if (cached == m_albumsByID.end())
    {
        cache(album);
        return album;
    }
    const AlbumPtr& existing = cached->second;
    const std::string key = getArtistAlbumCacheKey(existing->getArtist(), existing->getName());
    if (m_albumsByArtistAndName.count(key) == 0)
        m_albumsByArtistAndName[key] = existing;
    return existing;
}

// Overwrites both entries, so callers that must keep an existing object check the ID first. Albums
// sharing artist and name each keep their ID entry, but the key leads to the last one cached.
void AlbumRepository::cache(const AlbumPtr& album)
{
    m_albumsByID[album->getAlbumID()] = album;
    m_albumsByArtistAndName[getArtistAlbumCacheKey(album->getArtist(), album->getName())] = album;
}

void AlbumRepository::forgetKey(const Album* album)
{
    // Only the entries of this object: another album under the same key keeps its own.
    const auto byKey = m_albumsByArtistAndName.find(getArtistAlbumCacheKey(album->getArtist(), album->getName()));
    if (byKey != m_albumsByArtistAndName.end() && byKey->second.get() == album)
    {
        m_albumsByArtistAndName.erase(byKey);
        return;
    }
    // Renamed in memory, or its artist renamed: the entry is under an earlier key.
    for (auto entry = m_albumsByArtistAndName.begin(); entry != m_albumsByArtistAndName.end();)
        entry = entry->second.get() == album ? m_albumsByArtistAndName.erase(entry) : std::next(entry);
}

} // namespace oc
