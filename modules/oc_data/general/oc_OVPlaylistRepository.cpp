/*
 * Loads and stores playlists in the Playlist table and keeps one shared object per id in a cache.
 * The three lists differ only in the condition they pass to getList, which prefers a cached object
 * to the row it has just read. Inserts add to the cache and deletes remove from it, while an
 * update leaves it alone because the caller changed the shared object itself.
 */
#include "oc_data/general/oc_OVPlaylistRepository.h"

#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>

namespace oc
{

// OVPlaylist's row constructor reads these columns by position, so the order here and there must
// change together. The trailing blank lets a condition follow directly.
const char* const OVPlaylistRepository::m_getPlaylistPrefix =
    "SELECT PL.PlaylistID, PL.ServerID, PL.ServerLastChanged, PL.Name, PL.UserStarted, PL.Favorite, "
    "PL.FavoriteSortOrder, PL.LastFeedActivity FROM Playlist PL ";

void OVPlaylistRepository::getAll(std::vector<PlaylistPtr>& out)
{
    getList("WHERE PL.UserStarted = 1 ORDER BY PL.NAME", out);
}

void OVPlaylistRepository::getFavorites(std::vector<PlaylistPtr>& out)
{
    getList("WHERE PL.UserStarted = 1 AND PL.Favorite = 1 ORDER BY PL.NAME", out);
}

void OVPlaylistRepository::getRecents(std::vector<PlaylistPtr>& out)
{
    getList("WHERE PL.UserStarted = 1 AND PL.LastFeedActivity IS NOT NULL ORDER BY PL.LastFeedActivity DESC", out);
}

void OVPlaylistRepository::getList(const char* condition, std::vector<PlaylistPtr>& out)
{
    Statement statement(*DB(), std::string(m_getPlaylistPrefix) + condition);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        // The id is read ahead of the rest, so that a playlist already held is not built a second
        // time. Two objects for one row would let their changes drift apart.
        const int64_t id = sqlite3_column_int64(statement.get(), 0);
        const auto cached = cache.find(id);
        if (cached != cache.end())
        {
            out.push_back(cached->second);
            continue;
        }
        // Building and caching inside the loop works because a playlist comes from its row alone
        // and runs no further statement. Personal radios need a second pass for their feeds.
        PlaylistPtr playlist = OVPlaylist::New(DB(), statement.get());
        cache[id] = playlist;
        out.push_back(playlist);
    }
    statement.finalize();
}

OVPlaylistRepository::PlaylistPtr OVPlaylistRepository::getPlaylistByID(int64_t id)
{
    const auto cached = cache.find(id);
    if (cached != cache.end())
        return cached->second;
    // Stays null when there is no such row, and null is never cached, so a playlist stored later
    // is still found.
    PlaylistPtr playlist;
    Statement statement(*DB(), std::string(m_getPlaylistPrefix) + "WHERE PlaylistID = ?");
    DB()->BindInt64(statement.handle(), 1, id);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        playlist = OVPlaylist::New(DB(), statement.get());
        cache[id] = playlist;
    }
    statement.finalize();
    return playlist;
}

// Binds parameters 1 to 7 in the order shared by the INSERT and UPDATE texts. Genres and the
// recorded flag are not written, so a change to them on a playlist lasts only as long as the
// object.
void OVPlaylistRepository::bindPlaylist(sqlite3_stmt** statement, const OVPlaylist& playlist)
{
    Database& db = *DB();
    db.BindInt64(statement, 1, playlist.getServerID());
    db.BindInt64(statement, 2, Database::ToEpoch(playlist.getServerLastChanged()));
    db.BindText(statement, 3, playlist.getName());
    db.BindBool(statement, 4, playlist.getUserStarted());
    db.BindBool(statement, 5, playlist.getFavorite());
    db.BindInt(statement, 6, playlist.getFavoriteSortOrder());
    // Never played stays NULL, out of the recently played.
    db.BindDateTimeOrNull(statement, 7, playlist.getLastFeedActivity());
}

void OVPlaylistRepository::insert(const PlaylistPtr& playlist)
{
    Statement statement(
        *DB(), "INSERT INTO Playlist (ServerID, ServerLastChanged, Name, UserStarted, Favorite, FavoriteSortOrder, "
               "LastFeedActivity) VALUES (?, ?, ?, ?, ?, ?, ?)");
    bindPlaylist(statement.handle(), *playlist);
    const int64_t id = DB()->ExecInsert(statement.handle());
    statement.finalize();
    // Set before caching, so that the cache key equals getID, which update and deletePlaylist use
    // to find the row.
    playlist->setID(id);
    cache[id] = playlist;
}

void OVPlaylistRepository::update(const PlaylistPtr& playlist)
{
    Statement statement(
        *DB(), "UPDATE Playlist SET ServerID = ?, ServerLastChanged = ?, Name = ?, UserStarted = ?, Favorite = ?, "
               "FavoriteSortOrder = ?, LastFeedActivity = ? WHERE PlaylistID = ?");
    bindPlaylist(statement.handle(), *playlist);
    // Comes after the seven shared parameters, as the WHERE clause ends the text.
    DB()->BindInt64(statement.handle(), 8, playlist->getID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

void OVPlaylistRepository::deletePlaylist(const PlaylistPtr& playlist)
{
    Statement statement(*DB(), "DELETE FROM Playlist WHERE PlaylistID = ?");
    DB()->BindInt64(statement.handle(), 1, playlist->getID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
    // Last, once the row is gone. Holders of the pointer keep their object, but a later lookup
    // finds neither cache entry nor row.
    cache.erase(playlist->getID());
}

} // namespace oc
