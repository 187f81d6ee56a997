/*
 * Serves artists from two maps backed by the Artist table: the map by ID decides which object
 * stands for a row, and the map by name is a second way to it. Lookups try a map and then read one
 * row. Insert, update and remove write the database first and the maps afterwards, so a write that
 * throws leaves the maps as they were. AlbumRepository gets the artists of its albums here through
 * getByArtistID.
 */
#include "oc_data/general/oc_ArtistRepository.h"

#include "oc_basics/database/oc_Statement.h"
#include "oc_basics/localisation/oc_Resources.h"

#include <sqlite3.h>

namespace oc
{

namespace
{
// Serves both as the stored name and as the argument of Translate; with another text here, rows
// stored under this one would no longer be found by the translated name.
const char* const kUnknownArtist = "Unknown Artist";
} // namespace

const char* const ArtistRepository::m_getArtistPrefix =
    "SELECT A.ArtistID, A.MBID, A.FacebookID, A.FacebookLink, A.Name, A.ImageSearchPerformed, A.StorageSize "
    "FROM Artist A ";

ArtistRepository::ArtistPtr ArtistRepository::getByArtistID(int64_t artistID)
{
    const auto cached = m_artistsByID.find(artistID);
    if (cached != m_artistsByID.end())
        return cached->second;

    ArtistPtr artist;
    Statement statement(*DB(), std::string(m_getArtistPrefix) + "WHERE ArtistID = ?");
    DB()->BindInt64(statement.handle(), 1, artistID);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        artist = readRow(statement.get());
        // Plain cache is enough, since the search above has shown that the ID is not in the map.
        cache(artist);
    }
    statement.finalize();
    return artist;
}

ArtistRepository::ArtistPtr ArtistRepository::getByName(const std::string& name)
{
    // Rows keep the English key; the user sees and types its translation.
    const std::string key = name == Resources::Translate(kUnknownArtist) ? std::string(kUnknownArtist) : name;
    // Ends before the map is searched, which loses nothing: cache and adopt never file an artist
    // under an empty name.
    if (key.empty())
        return nullptr;
    const auto cached = m_artistsByName.find(key);
    if (cached != m_artistsByName.end())
        return cached->second;

    ArtistPtr artist;
    Statement statement(*DB(), std::string(m_getArtistPrefix) + "WHERE Name IS NOT NULL AND Name <> '' AND Name = ?");
    DB()->BindText(statement.handle(), 1, key);
    // readRow and adopt run no query, so they may work while the statement is open; albums differ,
    // because their artist may need a query of its own.
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
        artist = adopt(readRow(statement.get()));
    statement.finalize();
    return artist;
}

namespace
{
// The columns that insert and update write alike, as parameters 1 to 6.
template <typename Db, typename Handle, typename Artist>
void bindArtistColumns(Db& db, Handle handle, const Artist& artist)
{
    // update binds its ArtistID as parameter 7 after these, and both SQL texts must list the
    // columns in this order.
    db.BindText(handle, 1, artist->MBID());
    db.BindText(handle, 2, artist->FacebookID());
    db.BindText(handle, 3, artist->FacebookLink());
    db.BindText(handle, 4, artist->Name());
    db.BindBool(handle, 5, artist->ImageSearchPerformed());
    db.BindInt64(handle, 6, artist->StorageSize());
}
} // namespace

void ArtistRepository::insert(const ArtistPtr& artist)
{
    Statement statement(*DB(),
                        "INSERT INTO Artist (MBID, FacebookID, FacebookLink, Name, ImageSearchPerformed, StorageSize) "
                        "VALUES (?, ?, ?, ?, ?, ?)");
    bindArtistColumns(*DB(), statement.handle(), artist);
    // Set before cache, which would otherwise file the artist under its previous ID, 0 for a new
    // one.
    artist->ArtistID(DB()->ExecInsert(statement.handle()));
    statement.finalize();
    cache(artist);
}

void ArtistRepository::update(const ArtistPtr& artist)
{
    Statement statement(*DB(),
                        "UPDATE Artist SET MBID=?, FacebookID=?, FacebookLink=?, Name=?, ImageSearchPerformed=?, "
                        "StorageSize=? WHERE ArtistID = ?");
    bindArtistColumns(*DB(), statement.handle(), artist);
    DB()->BindInt64(statement.handle(), 7, artist->ArtistID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();

    // The old name must no longer find the artist, the new one must.
    forgetName(artist.get());
    const auto cached = m_artistsByID.find(artist->ArtistID());
    if (cached != m_artistsByID.end() && cached->second == artist)
        cache(artist);
}

void ArtistRepository::remove(int64_t artistID)
{
    for (const char* sql : { "DELETE FROM Artist WHERE ArtistID = ?", "DELETE FROM ArtistImage WHERE ArtistID = ?" })
    {
        Statement statement(*DB(), sql);
        DB()->BindInt64(statement.handle(), 1, artistID);
        DB()->StepNonQuery(statement.handle());
        statement.finalize();
    }
    const auto cached = m_artistsByID.find(artistID);
    if (cached == m_artistsByID.end())
        return;
    forgetName(cached->second.get());
    m_artistsByID.erase(cached);
}

void ArtistRepository::remove(const ArtistPtr& artist)
{
    if (artist == nullptr)
        return;
    remove(artist->ArtistID());
    // Comes last because the removal needs the ID. With ID 0, AlbumRepository::getByName takes the
    // artist as not stored, and an album saved with it gets ArtistID 0.
    artist->ArtistID(0);
}

void ArtistRepository::clear()
{
    DB()->ExecNonQuery("DELETE FROM Artist");
    DB()->ExecNonQuery("DELETE FROM ArtistImage");
    // Artists still held by callers keep their IDs, unlike after remove(artist).
    m_artistsByID.clear();
    m_artistsByName.clear();
}

bool ArtistRepository::isInUse(int64_t artistID)
{
    // Asked of the tracks even for a cached artist: after loadAll every artist is cached, and the purge
    // could never remove one.
    Statement statement(*DB(), "SELECT COUNT(*) FROM Track WHERE ArtistID=?");
    DB()->BindInt64(statement.handle(), 1, artistID);
    const int64_t count = DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    return count > 0;
}

void ArtistRepository::loadAll()
{
    if (m_loaded)
        return;
    // Nameless rows are left out here, but getByArtistID still reads them one at a time.
    Statement statement(*DB(), std::string(m_getArtistPrefix) + "WHERE A.Name IS NOT NULL AND A.Name <> ''");
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        ArtistPtr artist = readRow(statement.get());
        // A cached object may be held by albums or carry changes not yet written, so the row must
        // not replace it.
        if (m_artistsByID.count(artist->ArtistID()) == 0)
            cache(artist);
    }
    statement.finalize();
    m_loaded = true;
}

ArtistRepository::ArtistPtr ArtistRepository::readRow(sqlite3_stmt* statement)
{
    ArtistPtr artist = new Artist();
    int column = 0;
    artist->FromDB(*DB(), statement, column);
    return artist;
}

// The ID can be known although the name was not found. If artists 3 and 5 share a name and 5 was
// cached last, removing 5 also removes the name entry; the next getByName reads row 3, and the
// cached object 3 is filed under the name again and returned.
ArtistRepository::ArtistPtr ArtistRepository::adopt(const ArtistPtr& artist)
{
    const auto cached = m_artistsByID.find(artist->ArtistID());
    if (cached == m_artistsByID.end())
    {
        cache(artist);
        return artist;
    }
    const ArtistPtr& existing = cached->second;
    if (!existing->Name().empty() && m_artistsByName.count(existing->Name()) == 0)
        m_artistsByName[existing->Name()] = existing;
    return existing;
}

void ArtistRepository::cache(const ArtistPtr& artist)
{
    m_artistsByID[artist->ArtistID()] = artist;
    // A nameless artist is found by nothing but its ID.
    if (!artist->Name().empty())
        m_artistsByName[artist->Name()] = artist;
}

// After "Foo" is renamed to "Bar", update finds no entry of this object under "Bar", so the full
// scan removes the one under "Foo", and cache then adds "Bar". An unchanged name is found at once
// and filed again.
void ArtistRepository::forgetName(const Artist* artist)
{
    // Only the entries of this object: another artist of the same name keeps its own.
    const auto byName = m_artistsByName.find(artist->Name());
    if (byName != m_artistsByName.end() && byName->second.get() == artist)
    {
        m_artistsByName.erase(byName);
        return;
    }
    // Renamed in memory: the entry is under an earlier name.
    for (auto entry = m_artistsByName.begin(); entry != m_artistsByName.end();)
        entry = entry->second.get() == artist ? m_artistsByName.erase(entry) : std::next(entry);
}

} // namespace oc
