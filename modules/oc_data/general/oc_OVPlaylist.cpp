/*
 * Builds playlists in three ways, empty, from server JSON or from a database row, and fixes their
 * kind to playlist. The state itself lives in the OVTrackSource base. The constructors are
 * private, so callers go through New and receive the object already held by a counted pointer.
 */
#include "oc_data/general/oc_OVPlaylist.h"

#include "oc_basics/database/oc_Database.h"

#include <rapidjson/document.h>
#include <sqlite3.h>

namespace oc
{

OVPlaylist::OVPlaylist() : OVTrackSource(TrackSourceKind::playlist, std::string(), std::string(), std::string()) {}

// The server's "id" becomes the server id; the local id stays 0 until the repository's insert
// assigns one.
OVPlaylist::OVPlaylist(const rapidjson::Value& json) : OVTrackSource(TrackSourceKind::playlist, json) {}

OVPlaylist::OVPlaylist(sqlite3_stmt* statement)
    : OVTrackSource(TrackSourceKind::playlist, std::string(), std::string(), std::string())
{
    // Columns are read by position and must match OVPlaylistRepository::m_getPlaylistPrefix, from
    // PlaylistID at 0 to LastFeedActivity at 7. Genres and the recorded flag have no column there
    // and keep their defaults.
    setID(sqlite3_column_int64(statement, 0));
    setServerID(sqlite3_column_int64(statement, 1));
    setServerLastChanged(Database::ColumnTime(statement, 2));
    setName(Database::ColumnText(statement, 3));
    setUserStarted(Database::ColumnBool(statement, 4));
    setFavorite(Database::ColumnBool(statement, 5));
    setFavoriteSortOrder(sqlite3_column_int(statement, 6));
    // NULL, a playlist never played, reads as the epoch.
    setLastFeedActivity(Database::ColumnTime(statement, 7));
}

ReferenceCountedObjectPtr<OVPlaylist> OVPlaylist::New()
{
    return ReferenceCountedObjectPtr<OVPlaylist>(new OVPlaylist());
}

ReferenceCountedObjectPtr<OVPlaylist> OVPlaylist::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<OVPlaylist>(new OVPlaylist(json));
}

ReferenceCountedObjectPtr<OVPlaylist> OVPlaylist::New(const ReferenceCountedObjectPtr<Database>&,
                                                      sqlite3_stmt* statement)
{
    return ReferenceCountedObjectPtr<OVPlaylist>(new OVPlaylist(statement));
}

void OVPlaylist::getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const
{
    // Two flags are set together here, a combination that none of the modes in
    // PlayModeToPlaybackFlags yields.
    tracksOnly = true;
    live = false;
    splitStream = true;
}

} // namespace oc
