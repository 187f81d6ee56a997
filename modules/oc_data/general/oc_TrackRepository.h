#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"

#include <cstdint>
#include <map>
#include <string>

struct sqlite3_stmt;

namespace oc
{

class AlbumRepository;
class Artist;
class ArtistRepository;
class RadioRepository;
class TrackList;

// Reads and writes the Track, TrackMedia, TrackRef and TrackList tables and keeps one object per row for
// the whole run. Runs on the library thread only; no lock.
class TrackRepository : public Repository
{
public:
    using TrackPtr = ReferenceCountedObjectPtr<Track>;
    using TrackMediaPtr = ReferenceCountedObjectPtr<TrackMedia>;
    using ArtistPtr = ReferenceCountedObjectPtr<Artist>;

    TrackRepository() = default;
    explicit TrackRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}
    ~TrackRepository() override = default;

    void setRadioRepository(RadioRepository* repository) { m_radioRepository = repository; }
    void setArtistRepository(ArtistRepository* repository) { m_artistRepository = repository; }
    void setAlbumRepository(AlbumRepository* repository) { m_albumRepository = repository; }

    TrackPtr getTrackByID(int64_t trackID);
    TrackPtr getTrackByArtistTitle(const ArtistPtr& artist, const std::string& title);
    // Not attached to a track object.
    TrackMediaPtr getTrackMediaByID(int64_t trackMediaID);

    void insert(const TrackPtr& track);
    // Rewrites the row; the artist-title cache follows a new title or artist.
    void update(const TrackPtr& track);
    void deleteTrack(int64_t trackID);
    void deleteTrack(const TrackPtr& track);

    void insert(const TrackMediaPtr& media);
    // Writes nothing for the live-streaming media.
    void update(const TrackMediaPtr& media);
    void deleteTrackMedia(int64_t trackMediaID);
    void deleteTrackMedia(const TrackMediaPtr& media);

    // The reference of the live (not recorded) stream; its media is never written.
    void setLiveStreamingTrackRef(const ReferenceCountedObjectPtr<ITrackRef>& ref) { m_liveStreamingTrackRef = ref; }

    // Builds every track of the query (track column list; listID bound as its only parameter when not 0)
    // that is not cached yet.
    void loadTracks(const std::string& query, int64_t listID, int& rowsRead, int& built);
    // Likewise for media, each attached once to its cached track.
    void loadTrackMedias(const std::string& query, int64_t listID, int& rowsRead, int& built);

    static std::string getArtistTitleCacheKey(const Track& track);

    static const char* const m_getTrackPrefix;
    static const char* const m_getTrackMediasPrefix;

private:
    TrackPtr getTrack(sqlite3_stmt* statement, int& column, int64_t trackID);
    TrackMediaPtr getTrackMedia(sqlite3_stmt* statement, int& column, int64_t trackMediaID);
    // The cached media of the row at column 0, or a new one built from column 2.
    TrackMediaPtr takeOrBuildMedia(sqlite3_stmt* statement, int& built);
    void fillTrackMedias(const TrackPtr& track);
    static void attach(const TrackPtr& track, const TrackMediaPtr& media);
    void cacheTrack(const TrackPtr& track);
    void forgetArtistTitleKeyOf(const Track* track);
    bool isLiveStreaming(const TrackMediaPtr& media) const;

    RadioRepository* m_radioRepository = nullptr;
    AlbumRepository* m_albumRepository = nullptr;
    ArtistRepository* m_artistRepository = nullptr;
    std::map<std::string, ReferenceCountedObjectPtr<TrackList>> m_trackLists;
    std::map<int64_t, TrackPtr> m_tracks;
    std::map<std::string, TrackPtr> m_tracksByArtistTitle;
    std::map<int64_t, TrackMediaPtr> m_trackMedias;
    int64_t m_allTracksTrackListID = 0;
    ReferenceCountedObjectPtr<ITrackRef> m_liveStreamingTrackRef;
};

} // namespace oc
