#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_data/general/oc_OVPlaylist.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oc
{

// Reads and writes the Playlist table and keeps one object per playlist it handed out or stored. Runs on
// the library thread only; no lock of its own.
class OVPlaylistRepository : public Repository
{
public:
    using PlaylistPtr = ReferenceCountedObjectPtr<OVPlaylist>;

    OVPlaylistRepository() = default;
    explicit OVPlaylistRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}

    // The lists hold only playlists the user started, in the order of their query; a held object is handed
    // out as it is, with no column of its row applied.
    void getAll(std::vector<PlaylistPtr>& out);
    void getFavorites(std::vector<PlaylistPtr>& out);
    // Those played at least once, newest first.
    void getRecents(std::vector<PlaylistPtr>& out);
    PlaylistPtr getPlaylistByID(int64_t id);

    void insert(const PlaylistPtr& playlist);
    void update(const PlaylistPtr& playlist);
    // The track list is its own repository's.
    void deletePlaylist(const PlaylistPtr& playlist);

    static const char* const m_getPlaylistPrefix;

private:
    void getList(const char* condition, std::vector<PlaylistPtr>& out);
    void bindPlaylist(sqlite3_stmt** statement, const OVPlaylist& playlist);

    std::map<int64_t, PlaylistPtr> cache;
};

} // namespace oc
