#pragma once

#include "oc_basics/database/oc_Repository.h"
#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_MediaFilePresence.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRefRemovalLog.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct sqlite3_stmt;

namespace oc
{

class AlbumRepository;
class AllTracksTrackSource;
class Artist;
class ArtistRepository;
class File;
class OVTrackSource;
class RadioRepository;
class TrackList;
class TrackRef;

// Reads and writes the Track, TrackMedia, TrackRef and TrackList tables and keeps one object per row for
// the whole run. Runs on the library thread only; no lock.
class TrackRepository : public Repository
{
public:
    using TrackPtr = ReferenceCountedObjectPtr<Track>;
    using TrackMediaPtr = ReferenceCountedObjectPtr<TrackMedia>;
    using ArtistPtr = ReferenceCountedObjectPtr<Artist>;
    using TrackListPtr = ReferenceCountedObjectPtr<TrackList>;
    using TrackRefPtr = ReferenceCountedObjectPtr<TrackRef>;
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;

    // A media that no list but the all-tracks list uses, with its references there.
    struct UnusedTrack
    {
        UnusedTrack(int64_t trackMediaID, int64_t trackID, const std::string& filename)
            : trackMediaID(trackMediaID), trackID(trackID), filename(filename)
        {
        }
        void addTrackRefID(int64_t trackRefID) { trackRefIDs.push_back(trackRefID); }

        int64_t trackMediaID;
        int64_t trackID;
        std::string filename;
        std::vector<int64_t> trackRefIDs;
    };

    // The rows of one write, together or not at all (a savepoint). When it is undone, every track, media,
    // list and reference that the repository stored within it gets its ID 0 back and leaves the caches, the
    // lists and the track it was joined to in memory: no object keeps the ID of a row that is not there,
    // which the next row would be given. Scopes nest; an inner one that is kept is undone with its outer one.
    class Write
    {
    public:
        explicit Write(TrackRepository& repository);
        ~Write();
        Write(const Write&) = delete;
        Write& operator=(const Write&) = delete;
        void release();

    private:
        friend class TrackRepository;
        void undo();

        TrackRepository& repository;
        Write* outer;
        ScopedSavepoint savepoint;
        bool released = false;
        std::vector<TrackPtr> tracks;
        std::vector<TrackMediaPtr> medias;
        std::vector<TrackListPtr> lists;
        std::vector<TrackRefPtr> refs;
    };

    TrackRepository() = default;
    explicit TrackRepository(const ReferenceCountedObjectPtr<Database>& database) : Repository(database) {}
    // Empties the cached lists: their references hold them.
    ~TrackRepository() override;

    // Null: dropped references are not logged.
    void setLogProvider(TrackRefRemovalLog* log) { m_logProvider = log; }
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
    // Writes nothing for the live-streaming media. A media without its row is a failure (OrvaException).
    void update(const TrackMediaPtr& media);
    void deleteTrackMedia(int64_t trackMediaID);
    void deleteTrackMedia(const TrackMediaPtr& media);

    // The reference of the live (not recorded) stream; its media is never written.
    void setLiveStreamingTrackRef(const ReferenceCountedObjectPtr<ITrackRef>& ref) { m_liveStreamingTrackRef = ref; }
    const ReferenceCountedObjectPtr<ITrackRef>& getLiveStreamingTrackRef() const { return m_liveStreamingTrackRef; }

    // Track lists. The cached list of the source, else the stored one with its references, else (create set)
    // a new empty stored list; null otherwise.
    TrackListPtr getTrackList(const SourcePtr& source, bool create);
    // Finds the all-tracks list, or makes it with one reference for every media, all or nothing.
    void ensureAllTracksTrackList(const ReferenceCountedObjectPtr<AllTracksTrackSource>& source);
    // The all-tracks list in steps, so that a big library answers other calls between them: the cached list
    // when it is loaded or loading, else a new one holding the first `headCount` references in title order,
    // cached at once (a list no longer than that loads whole). The steps add the rest behind them and then apply the rules of a list load (missing
    // files, dropped references, the current reference). Every other call on lists, references, tracks or
    // media first finishes a load under way, so it never meets a partial list.
    TrackListPtr startAllTracksTrackList(const SourcePtr& source, size_t headCount);
    // One step of a load under way; true while steps remain.
    bool continueAllTracksTrackList();
    bool isAllTracksTrackListLoading() const { return m_allTracksLoad != nullptr; }
    // Called once a load in steps has made the list whole, on whichever call finished it.
    void setAllTracksLoadedHandler(std::function<void(const TrackListPtr&)> handler)
    {
        m_allTracksLoaded = std::move(handler);
    }
    // The reference in the loaded all-tracks list, in title order; null (the row alone) when not loaded.
    TrackRefPtr addToAllTracksTrackList(const TrackMediaPtr& media);
    bool isAllTracksTrackList(int64_t trackListID) const { return trackListID == m_allTracksTrackListID; }
    int64_t getAllTracksTrackListID() const { return m_allTracksTrackListID; }
    void insert(const TrackListPtr& list);
    // Stores the current reference and frame; the row is found by its owner.
    void update(const TrackListPtr& list);
    // The list and all its references, together; tracks and media stay.
    void deleteTrackListOf(const SourcePtr& source);

    // References. Rows only: the caller takes reference objects out of their lists.
    // Shifts the list's later positions (not in the all-tracks list) and inserts, together.
    void insert(const TrackRefPtr& ref);
    void update(const TrackRefPtr& ref);
    // The reference carries its new position; the shift and the rewrite go together.
    void move(const TrackRefPtr& ref);
    void deleteTrackRef(const TrackRefPtr& ref);
    void deleteTrackRef(int64_t trackRefID);
    void deleteTrackRefsByTrackMediaID(int64_t trackMediaID);
    // Searches the cached lists only.
    TrackRefPtr getTrackRefByID(int64_t trackRefID) const;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefsByTrackMediaID(int64_t trackMediaID) const;
    // The distinct (track-source id, kind) pairs of every stored list that holds one of the media; asked in
    // batches, each id a bound parameter, so no request meets SQLite's limit of bound parameters.
    std::vector<std::pair<int64_t, int>> getTrackSourcesHoldingTrackMedia(const std::vector<int64_t>& trackMediaIDs);
    // Every reference of the media gets the track; the live reference only in memory.
    void updateTrackRefsWithTrack(const TrackPtr& track, const TrackMediaPtr& media);

    // Called once a run for each folder of media that cannot be read (a folder without its search right,
    // a share that answers with an error): its media are left as they are, as behind an unmounted disk.
    void setUnreadableFolderHandler(std::function<void(const std::string&)> handler)
    {
        m_unreadableFolderHandler = std::move(handler);
    }
    // Reports the folder when it cannot be read.
    void checkMediaFolder(const File& folder);

    // Purge, one media a call. A media counts as missing only while the folder meant to hold its file
    // exists and can be searched, and the system says plainly that the file is not there: an unmounted disk
    // or a folder that cannot be read leaves its media as they are.
    // The oldest media that only the all-tracks list uses: its reference there when that list is loaded,
    // else its all-tracks rows are deleted and the result is null.
    TrackRefPtr getOrPurgeUnusedTrackRefOfAllTracksTracklist();
    // Deletes the oldest finished media that no list uses, its files first, and its track (with album and
    // artist) when nothing else uses them. A media whose file stays is kept and passed over from then on.
    bool purgeUnusedTrackMedia();
    // The next track with title and a known artist whose metadata has not been looked up.
    TrackPtr getTrackForMetadataSearch();

    // Builds every track of the query (track column list; listID bound as its only parameter when not 0)
    // that is not cached yet.
    void loadTracks(const std::string& query, int64_t listID, int& rowsRead, int& built);
    // Likewise for media, each attached once to its cached track.
    void loadTrackMedias(const std::string& query, int64_t listID, int& rowsRead, int& built);


    static const char* const m_getTrackPrefix;
    static const char* const m_getTrackMediasPrefix;
    static const char* const m_getTrackListPrefix;
    static const char* const m_getTrackRefsPrefix;
    static const char* const m_insertTrackRef;

    // Deletes the track's row, and its album's and artist's when nothing else uses them, once no media row
    // belongs to it; false while one does.
    bool purgeTrack(const TrackPtr& track);

private:
    struct TrackRefRow
    {
        int64_t trackID = 0;
        int64_t trackRefID = 0;
        int64_t trackMediaID = 0;
        int32_t pos = 0;
        bool pinned = false;
    };

    static std::string getTrackListCacheKey(int32_t kind, int64_t sourceID);
    static std::string getAllTracksCacheKey();
    // Loads tracks, media and references of the list; the current reference, or null.
    TrackRefPtr fillTrackRefs(const TrackListPtr& list, int64_t currentTrackRefID, const SourcePtr& source,
                              bool sortByTitle);
    std::vector<TrackRefRow> readTrackRefRows(int64_t trackListID, bool sortByTitle);
    // Whether the media was never closed (the program stopped while writing) and may be closed now.
    static bool needsClosing(const TrackMedia& media);
    // Inserts one reference per media of a stored track; the number inserted. The IDs of the tracks without
    // media come back.
    int fillAllTracksTrackList(std::vector<int64_t>& withoutMedia);
    int64_t insertTrackRef(int64_t trackListID, int64_t trackID, int64_t trackMediaID, int32_t pos, bool pinned);
    // The statement forms reset the prepared insert for the next row; a failure finalizes it.
    int64_t insertTrackRef(sqlite3_stmt** statement, const TrackRef& ref);
    int64_t insertTrackRef(sqlite3_stmt** statement, int64_t trackListID, int64_t trackID, int64_t trackMediaID,
                           int32_t pos, bool pinned);
    void increasePos(int64_t trackListID, int32_t pos);
    int64_t readTrackListID(const SourcePtr& source);
    void executeWithID(const char* sql, int64_t id);
    void logDropped(const std::vector<TrackRefPtr>& dropped);
    struct AllTracksLoad;
    // Runs the remaining steps of a load under way, unless called from one of them.
    void settleAllTracksLoad();
    void stepAllTracksLoad(AllTracksLoad& load);
    void walkAllTracksRows(AllTracksLoad& load, size_t end);
    void finishAllTracksLoad(AllTracksLoad& load);

    // The oldest media (by Created) of the query that the purge has not given up on and whose folder is
    // there; false when there is none.
    bool findPurgeCandidate(const char* query, bool bindAllTracksList, int64_t& trackMediaID, int64_t& trackID,
                            std::string& filename);
    static File mediaFileOf(const std::string& filename);
    // Whether a missing file of that folder means the file is gone (there); traces the first time it is not
    // there and reports the first time it cannot be read.
    MediaFilePresence::Reach reachOfFolder(const File& folder);
    // The media file's reach behind a folder of that reach; a file that cannot be reached is reported.
    MediaFilePresence::Reach reachOfMedia(const File& file, MediaFilePresence::Reach folderReach,
                                          MediaFilePresence& presence);
    void noteUnreadableFolder(const std::string& path);

    TrackPtr getTrack(sqlite3_stmt* statement, int& column, int64_t trackID);
    TrackMediaPtr getTrackMedia(sqlite3_stmt* statement, int& column, int64_t trackMediaID);
    // The cached media of the row at column 0, or a new one built from column 2.
    TrackMediaPtr takeOrBuildMedia(sqlite3_stmt* statement, int& built);
    void fillTrackMedias(const TrackPtr& track);
    static void attach(const TrackPtr& track, const TrackMediaPtr& media);
    void cacheTrack(const TrackPtr& track);
    bool isLiveStreaming(const TrackMediaPtr& media) const;

    // The innermost write under way, which learns of every row stored within it.
    Write* m_write = nullptr;
    TrackRefRemovalLog* m_logProvider = nullptr;
    RadioRepository* m_radioRepository = nullptr;
    AlbumRepository* m_albumRepository = nullptr;
    ArtistRepository* m_artistRepository = nullptr;
    std::map<std::string, ReferenceCountedObjectPtr<TrackList>> m_trackLists;
    std::unordered_map<int64_t, TrackPtr> m_tracks;
    std::unordered_map<int64_t, TrackMediaPtr> m_trackMedias;
    int64_t m_allTracksTrackListID = 0;
    std::shared_ptr<AllTracksLoad> m_allTracksLoad;
    bool m_allTracksLoadStepping = false;
    std::function<void(const TrackListPtr&)> m_allTracksLoaded;
    ReferenceCountedObjectPtr<ITrackRef> m_liveStreamingTrackRef;
    // Media whose file could not be deleted: the purge passes over them for the rest of the run.
    std::set<int64_t> m_unpurgeableMediaIDs;
    // Folders found missing and traced so; one line each until they are back.
    std::set<std::string> m_absentFolders;
    // Folders found unreadable and reported so, once a run.
    std::set<std::string> m_unreadableFolders;
    std::function<void(const std::string&)> m_unreadableFolderHandler;
};

} // namespace oc
