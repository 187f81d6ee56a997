/*
 * Loads the all-tracks list in short steps instead of one long call. The start call fills a list
 * with its first references by title, caches it and leaves a load object behind. Each continue
 * call then runs one step: tracks, medias and references are read by ID range, the references are
 * sorted by title, and a walk builds those the head does not hold yet. The cached list can
 * therefore be seen while still incomplete. A flag marks a running step, so repository calls made
 * from inside it do not start another one. The last step drops unplayable references and sets the
 * current one.
 */
#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/memory/oc_FreeMemory.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_LoadedTrackRefs.h"
#include "oc_data/general/oc_MediaFilePresence.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"

#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace oc
{

namespace
{
// IDs per step of the track, media and reference reads, and rows per step of the walk: a step of a list of
// years stays within a few tens of milliseconds, the time a waiting call may be kept.
constexpr int64_t kIDsPerStep = 10000;
constexpr size_t kRowsPerStep = 5000;

int64_t storedRefCountOf(Database& database, int64_t trackListID)
{
    sqlite3_stmt* statement = nullptr;
    database.Prepare("SELECT COUNT(*) FROM TrackRef WHERE TrackListID = ?", &statement);
    database.BindInt64(&statement, 1, trackListID);
    // The column is read before the reset, which ends the life of the row.
    const int64_t count = database.Step(&statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
    database.Reset(&statement);
    database.Finalize(&statement);
    return count;
}

// The bounds go into the text as numbers, so the list ID stays the only placeholder to bind. Both
// ends are inclusive: 1 and 10000 cover ten thousand IDs.
std::string between(const char* column, int64_t first, int64_t last)
{
    return std::string(column) + " BETWEEN " + std::to_string(first) + " AND " + std::to_string(last);
}
} // namespace

// What a load has to remember between two steps. The repository member and the running continue
// call share it, so a step can go on using it after the member is reset.
struct TrackRepository::AllTracksLoad
{
    // The stages run in this order: the walk resolves each row through tracks and medias that the
    // earlier stages have put in memory.
    enum class Stage
    {
        tracks,
        medias,
        refs,
        walk,
        finish
    };

    TrackListPtr list;
    SourcePtr source;
    // Held aside until the finish, because the walk may not have built this reference before then.
    int64_t currentTrackRefID = 0;
    Stage stage = Stage::tracks;
    // First ID of the next range; the range stages count from 1 again when the stage changes.
    int64_t nextID = 1;
    // Highest ID of the table being read; 0 means there is nothing to read.
    int64_t lastID = 0;
    // Collected in ID ranges first, then replaced by the same rows in title order before the walk
    // starts.
    std::vector<TrackRefRow> rows;
    // Index of the next row to walk; it carries the position from one step to the next.
    size_t walked = 0;
    // The references of the head the walk has not met yet, by TrackRefID: it finds them in place.
    std::unordered_map<int64_t, TrackRefPtr> head;
    std::vector<LoadedTrackRef> loaded;
    // Kept across steps, so a run of equal folders cut by a step boundary is not asked about
    // twice.
    std::string folderAsked;
    MediaFilePresence::Reach folderReach = MediaFilePresence::Reach::there;
    MediaFilePresence presence;
};

TrackRepository::TrackListPtr TrackRepository::startAllTracksTrackList(const SourcePtr& source, size_t headCount)
{
    if (source == nullptr || !source->isAllTracks())
        return nullptr;
    const auto cached = m_trackLists.find(getAllTracksCacheKey());
    // This is also the way out while a load is in progress: the caller then gets the partly filled
    // list.
    if (cached != m_trackLists.end())
        return cached->second;
    m_artistRepository->loadAll();
    m_albumRepository->loadAll();
    const int64_t trackListID = readTrackListID(source);
    // A list no longer than its head loads whole at once.
    if (trackListID == 0 || storedRefCountOf(*DB(), trackListID) <= static_cast<int64_t>(headCount))
        return getTrackList(source, true);

    auto load = std::make_shared<AllTracksLoad>();
    load->source = source;
    load->list = TrackList::New(source);
    load->list->setTrackListID(trackListID);
    Statement statement(*DB(), "SELECT CurrentTrackRefID, CurrentFrame FROM TrackList WHERE TrackListID = ?");
    DB()->BindInt64(statement.handle(), 1, trackListID);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        load->currentTrackRefID = sqlite3_column_int64(statement.get(), 0);
        load->list->setCurrentFrame(sqlite3_column_int64(statement.get(), 1));
    }
    statement.finalize();

    // The head: the first references by title, as the whole list orders them (ties by TrackRefID).
    statement = Statement(*DB(), std::string(m_getTrackRefsPrefix) +
                                     "INNER JOIN Track T ON TR.TrackID = T.TrackID WHERE TR.TrackListID = ? "
                                     "ORDER BY T.Title, TR.TrackRefID LIMIT " +
                                     std::to_string(headCount));
    DB()->BindInt64(statement.handle(), 1, trackListID);
    std::vector<TrackRefRow> headRows;
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
        headRows.push_back({ sqlite3_column_int64(statement.get(), 0), sqlite3_column_int64(statement.get(), 1),
                             sqlite3_column_int64(statement.get(), 2), sqlite3_column_int(statement.get(), 3),
                             sqlite3_column_int(statement.get(), 4) > 0 });
    statement.finalize();
    for (const TrackRefRow& row : headRows)
    {
        // The range reads have not run yet, so the tracks of the head are fetched one by one. A
        // row without a track is skipped, which can leave the head shorter than headCount.
        const TrackPtr track = getTrackByID(row.trackID);
        if (track == nullptr)
            continue;
        const TrackMediaPtr media = row.trackMediaID != 0 ? track->getTrackMediaByID(row.trackMediaID) : nullptr;
        const TrackRefPtr ref = load->list->addTrack(track, media, row.pos);
        ref->setTrackRefID(row.trackRefID);
        if (row.pinned)
            ref->setPinned(true);
        load->head.emplace(row.trackRefID, ref);
    }
    // MAX over an empty table still gives one row, holding NULL, which reads as 0; the tracks
    // stage then skips its query and moves on.
    statement = Statement(*DB(), "SELECT MAX(TrackID) FROM Track");
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
        load->lastID = sqlite3_column_int64(statement.get(), 0);
    statement.finalize();

    // Registered only after the head has been read, so a throw further up leaves neither a cached
    // list nor a pending load.
    m_trackLists[getAllTracksCacheKey()] = load->list;
    m_allTracksLoad = load;
    return load->list;
}

// Runs one step and returns true while more are needed. A call from inside a step does no work and
// returns true, since the load is still pending.
bool TrackRepository::continueAllTracksTrackList()
{
    if (m_allTracksLoad == nullptr || m_allTracksLoadStepping)
        return m_allTracksLoad != nullptr;
    // The local copy keeps the load alive when the handler below resets the member and still needs
    // the list.
    std::shared_ptr<AllTracksLoad> load = m_allTracksLoad;
    m_allTracksLoadStepping = true;
    try
    {
        stepAllTracksLoad(*load);
    }
    catch (...)
    {
        // A half-loaded list is not kept; its references would keep it alive.
        m_allTracksLoadStepping = false;
        m_allTracksLoad = nullptr;
        m_trackLists.erase(getAllTracksCacheKey());
        load->list->setCurrentTrackRef(nullptr);
        load->list->clear();
        throw;
    }
    m_allTracksLoadStepping = false;
    if (load->stage != AllTracksLoad::Stage::finish)
        return true;
    const TrackListPtr list = load->list;
    // Both owners let go before the memory is handed back, otherwise the load's rows and maps
    // would still be in use.
    load = nullptr;
    m_allTracksLoad = nullptr;
    returnFreeMemoryToSystem();
    // Called last, with the flag cleared and no load pending, so the callback may use the
    // repository without meeting a half-finished state.
    if (m_allTracksLoaded)
        m_allTracksLoaded(list);
    return false;
}

// Runs the remaining steps to the end. Writers of references call this first, so that rows do not
// change under a load. The flag is tested before the continue call because a nested one would
// return true forever; within a step this is a no-op.
void TrackRepository::settleAllTracksLoad()
{
    while (!m_allTracksLoadStepping && continueAllTracksTrackList())
    {
    }
}

void TrackRepository::stepAllTracksLoad(AllTracksLoad& load)
{
    using Stage = AllTracksLoad::Stage;
    const int64_t listID = load.list->getTrackListID();
    // Moves to the next range, or to the next stage once the table is covered. With a highest ID
    // of 25000 the ranges start at 1, 10001 and 20001; the next start, 30001, lies past the end,
    // so the stage changes and maxQuery supplies the new upper bound.
    const auto nextRange = [&](Stage next, const char* maxQuery)
    {
        load.nextID += kIDsPerStep;
        if (load.nextID <= load.lastID)
            return;
        load.stage = next;
        load.nextID = 1;
        load.lastID = 0;
        if (maxQuery == nullptr)
            return;
        Statement statement(*DB(), maxQuery);
        if (DB()->Step(statement.handle()) == SQLITE_ROW)
            load.lastID = sqlite3_column_int64(statement.get(), 0);
        statement.finalize();
    };
    const int64_t first = load.nextID;
    const int64_t last = load.nextID + kIDsPerStep - 1;
    int rows = 0;
    int built = 0;
    switch (load.stage)
    {
    case Stage::tracks:
        // EXISTS gives a track once however many references it has; a join would repeat a track
        // with three medias three times.
        if (load.lastID >= first)
            loadTracks(std::string(m_getTrackPrefix) + "WHERE " + between("T.TrackID", first, last) +
                           " AND EXISTS (SELECT 1 FROM TrackRef TR WHERE TR.TrackListID = ? AND TR.TrackID = T.TrackID)",
                       listID, rows, built);
        nextRange(Stage::medias, "SELECT MAX(TrackMediaID) FROM TrackMedia");
        break;
    case Stage::medias:
        if (load.lastID >= first)
            loadTrackMedias(std::string(m_getTrackMediasPrefix) + "WHERE " + between("TM.TrackMediaID", first, last) +
                                " AND EXISTS (SELECT 1 FROM TrackRef TR WHERE TR.TrackListID = ? AND "
                                "TR.TrackMediaID = TM.TrackMediaID)",
                            listID, rows, built);
        nextRange(Stage::refs, "SELECT MAX(TrackRefID) FROM TrackRef");
        break;
    case Stage::refs:
    {
        if (load.lastID >= first)
        {
            Statement statement(*DB(), std::string(m_getTrackRefsPrefix) + "WHERE TR.TrackListID = ? AND " +
                                           between("TR.TrackRefID", first, last));
            DB()->BindInt64(statement.handle(), 1, listID);
            while (DB()->Step(statement.handle()) == SQLITE_ROW)
                load.rows.push_back({ sqlite3_column_int64(statement.get(), 0),
                                      sqlite3_column_int64(statement.get(), 1),
                                      sqlite3_column_int64(statement.get(), 2), sqlite3_column_int(statement.get(), 3),
                                      sqlite3_column_int(statement.get(), 4) > 0 });
            statement.finalize();
        }
        // No query for a maximum here: the walk counts rows, not IDs.
        nextRange(Stage::walk, nullptr);
        if (load.stage != Stage::walk)
            break;
        // Title order as the database gives it (bytes, ties by TrackRefID); a reference without a track is
        // left out, as the join of a list load leaves it.
        const auto titleOf = [this](const TrackRefRow& row) -> const std::string*
        {
            const auto track = m_tracks.find(row.trackID);
            return track != m_tracks.end() ? &track->second->getTitle() : nullptr;
        };
        // Sorted through pointers to the titles held by the tracks, so no title is copied. The
        // pointers are used only within this step.
        std::vector<std::pair<const std::string*, TrackRefRow>> titled;
        titled.reserve(load.rows.size());
        for (const TrackRefRow& row : load.rows)
            if (const std::string* title = titleOf(row))
                titled.emplace_back(title, row);
        std::sort(titled.begin(), titled.end(),
                  [](const auto& a, const auto& b)
                  {
                      // Byte order puts "Zoo" before "abba", as Z is 0x5A and a is 0x61. It has to
                      // agree with the order of the head, or the references already shown would
                      // not be the first of the whole list.
                      const int order = a.first->compare(*b.first);
                      return order != 0 ? order < 0 : a.second.trackRefID < b.second.trackRefID;
                  });
        load.rows.clear();
        load.rows.reserve(titled.size());
        for (const auto& entry : titled)
            load.rows.push_back(entry.second);
        load.loaded.reserve(load.rows.size());
        break;
    }
    case Stage::walk:
        // With 12000 rows the walk stops at 5000, 10000 and 12000. With no rows the first step
        // already finds the walk complete and finishes.
        walkAllTracksRows(load, std::min(load.rows.size(), load.walked + kRowsPerStep));
        if (load.walked == load.rows.size())
            finishAllTracksLoad(load);
        break;
    case Stage::finish:
        break;
    }
}

void TrackRepository::walkAllTracksRows(AllTracksLoad& load, size_t end)
{
    for (; load.walked < end; ++load.walked)
    {
        const TrackRefRow& row = load.rows[load.walked];
        const auto cachedTrack = m_tracks.find(row.trackID);
        if (cachedTrack == m_tracks.end())
            continue;
        const TrackPtr track = cachedTrack->second;
        const TrackMediaPtr media = row.trackMediaID != 0 ? track->getTrackMediaByID(row.trackMediaID) : nullptr;
        TrackRefPtr ref;
        const auto inHead = load.head.find(row.trackRefID);
        if (inHead != load.head.end())
        {
            ref = inHead->second;
            // Taken out once met, so what remains in the map at the end are the references whose
            // rows have gone.
            load.head.erase(inHead);
        }
        else
        {
            ref = load.list->addTrack(track, media, row.pos);
            ref->setTrackRefID(row.trackRefID);
            if (row.pinned)
                ref->setPinned(true);
        }
        LoadedTrackRef entry { ref, media, row.trackRefID, false };
        if (media != nullptr)
        {
            const File& file = media->getFile();
            const File folder = file.getParentDirectory();
            // The empty test forces the first question, as folderAsked starts empty.
            if (folder.getFullPathName() != load.folderAsked || load.folderAsked.empty())
            {
                load.folderAsked = folder.getFullPathName();
                load.folderReach = reachOfFolder(folder);
            }
            // Behind a folder that is not there (an unmounted disk) or a file that cannot be reached the
            // media is left exactly as it is.
            const MediaFilePresence::Reach reach = reachOfMedia(file, load.folderReach, load.presence);
            // True means the state of the media cannot be judged now. A file missing from a folder
            // that is there leaves it false and is marked deleted instead.
            entry.mediaAbsent =
                load.folderReach != MediaFilePresence::Reach::there || reach == MediaFilePresence::Reach::unreadable;
            if (reach == MediaFilePresence::Reach::absent && !entry.mediaAbsent)
                media->setDeleted(true, Resources::Translate("File missing"));
        }
        load.loaded.push_back(entry);
    }
}

void TrackRepository::finishAllTracksLoad(AllTracksLoad& load)
{
    // Runs inside the step, so the deletes below, which settle a pending load first, return from
    // that at once.
    load.stage = AllTracksLoad::Stage::finish;
    // A head reference the walk did not meet (its row went meanwhile) is not part of the list.
    for (const auto& [trackRefID, ref] : load.head)
        load.list->removeTrackRef(ref);
    std::vector<TrackRefPtr> dropped;
    const TrackRefPtr current = dropUnplayableTrackRefs(*load.list, load.loaded, load.currentTrackRefID, dropped);
    if (!dropped.empty())
    {
        ScopedSavepoint savepoint(*DB());
        for (const TrackRefPtr& ref : dropped)
            deleteTrackRef(ref);
        savepoint.release();
    }
    logDropped(dropped);
    load.list->setCurrentTrackRef(current);
    load.rows = {};
    load.loaded = {};
    load.head.clear();
}

} // namespace oc
