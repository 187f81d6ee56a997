// Track lists and their references: loading a list with its tracks and media, the all-tracks list,
// positions and the writes of lists and references.

#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_InterruptedRecordings.h"
#include "oc_data/general/oc_LoadedTrackRefs.h"
#include "oc_data/general/oc_MediaFilePresence.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"

#include "oc_basics/database/oc_Statement.h"
#include "oc_data/general/oc_TrackSourceKind.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace oc
{

// Read by column index in getTrackList, so the order of the columns is part of the contract.
const char* const TrackRepository::m_getTrackListPrefix =
    "SELECT TL.TrackListID, TL.CurrentTrackRefID, TL.CurrentFrame FROM TrackList TL ";

// Each reader takes these columns by index: 0 track, 1 reference, 2 media, 3 position, 4 pinned. A
// new column belongs at the end, or every reader has to change with it.
const char* const TrackRepository::m_getTrackRefsPrefix =
    "SELECT TR.TrackID, TR.TrackRefID, TR.TrackMediaID, TR.Pos, TR.Pinned FROM TrackRef TR ";

// The placeholders are bound 1 to 5 in this order by the insertTrackRef overload that takes the
// single values.
const char* const TrackRepository::m_insertTrackRef =
    "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos, Pinned) VALUES (?, ?, ?, ?, ?) ";

namespace
{
// A missing track is stored as 0.
int64_t trackIDOf(const TrackRef& ref)
{
    const TrackRef::TrackPtr track = ref.getTrack();
    return track != nullptr ? track->getTrackID() : 0;
}

// A missing media is stored as 0, and the loaders read 0 back as no media.
int64_t trackMediaIDOf(const TrackRef& ref)
{
    const TrackRef::TrackMediaPtr media = ref.getTrackMedia();
    return media != nullptr ? media->getTrackMediaID() : 0;
}

// A list without a current reference stores 0, as a newly made list does.
int64_t currentTrackRefIDOf(const TrackList& list)
{
    const TrackList::TrackRefPtr current = list.getCurrentTrackRef();
    return current != nullptr ? current->getTrackRefID() : 0;
}
} // namespace

// The pending load goes first, because it holds a list and references of its own. Each cached list
// is then emptied by hand, since its references would otherwise keep it alive after the map is
// gone.
TrackRepository::~TrackRepository()
{
    m_allTracksLoad = nullptr;
    for (const auto& entry : m_trackLists)
    {
        entry.second->setCurrentTrackRef(nullptr);
        entry.second->clear();
    }
}

// The separator keeps pairs apart that would otherwise run together: kind 1 with source 23 gives
// "1_23", kind 12 with source 3 gives "12_3".
std::string TrackRepository::getTrackListCacheKey(int32_t kind, int64_t sourceID)
{
    return std::to_string(kind) + "_" + std::to_string(sourceID);
}

std::string TrackRepository::getAllTracksCacheKey()
{
    return getTrackListCacheKey(TrackSourceKind::allTracks, AllTracksTrackSource::Identifier());
}

// Answers from the cache, then from the database, and makes an empty list only when create is set.
// Without it, a source that has no stored list gives nullptr. A throw while filling leaves nothing
// in the cache, so a later call starts afresh.
TrackRepository::TrackListPtr TrackRepository::getTrackList(const SourcePtr& source, bool create)
{
    // A pending step-by-step load is completed first, so a caller asking for the all-tracks list
    // here gets the whole of it, not just its head.
    settleAllTracksLoad();
    if (source == nullptr)
        return nullptr;
    if (source->isAllTracks())
    {
        m_artistRepository->loadAll();
        m_albumRepository->loadAll();
    }
    const std::string key = getTrackListCacheKey(source->getKind(), source->getID());
    const auto cached = m_trackLists.find(key);
    if (cached != m_trackLists.end())
        return cached->second;

    bool found = false;
    int64_t trackListID = 0;
    int64_t currentTrackRefID = 0;
    int64_t currentFrame = 0;
    Statement statement(*DB(),
                        std::string(m_getTrackListPrefix) + "WHERE TL.TrackSourceID = ? AND TL.TrackSourceKind = ?");
    DB()->BindInt64(statement.handle(), 1, source->getID());
    DB()->BindInt(statement.handle(), 2, source->getKind());
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        found = true;
        trackListID = sqlite3_column_int64(statement.get(), 0);
        currentTrackRefID = sqlite3_column_int64(statement.get(), 1);
        currentFrame = sqlite3_column_int64(statement.get(), 2);
    }
    // Finalized before the list is filled, as filling runs queries and deletes of its own.
    statement.finalize();

    if (!found)
    {
        if (!create)
            return nullptr;
        const TrackListPtr list = TrackList::New(source);
        // This also sets the list ID and puts the list in the cache under the same key, so nothing
        // more is needed before returning.
        insert(list);
        return list;
    }

    const TrackListPtr list = TrackList::New(source);
    // Has to be set before filling, which takes the ID from the list for its queries.
    list->setTrackListID(trackListID);
    list->setCurrentFrame(currentFrame);
    try
    {
        // The current reference can only be set after filling: the stored ID means nothing until
        // the references exist, and the one it names may have been dropped.
        list->setCurrentTrackRef(
            fillTrackRefs(list, currentTrackRefID, source, isAllTracksTrackList(trackListID)));
    }
    catch (...)
    {
        // A half-loaded list is not cached; its references would keep it alive.
        list->setCurrentTrackRef(nullptr);
        list->clear();
        throw;
    }
    // Cached only when complete.
    m_trackLists[key] = list;
    return list;
}

// Gives the rows by title or by position. The title order needs the join with the track table, and
// that join leaves out references whose track row is gone; only the position order passes them on
// to the caller.
std::vector<TrackRepository::TrackRefRow> TrackRepository::readTrackRefRows(int64_t trackListID, bool sortByTitle)
{
    std::string query = m_getTrackRefsPrefix;
    if (sortByTitle)
        query += "INNER JOIN TRACK T ON TR.TrackID = T.TrackID ";
    query += "WHERE TR.TrackListID = ? ";
    query += sortByTitle ? "ORDER BY T.Title" : "ORDER BY TR.Pos";

    // Read first and walked afterwards: the walk reads and writes rows of its own.
    std::vector<TrackRefRow> rows;
    Statement statement(*DB(), query);
    DB()->BindInt64(statement.handle(), 1, trackListID);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        TrackRefRow row;
        row.trackID = sqlite3_column_int64(statement.get(), 0);
        row.trackRefID = sqlite3_column_int64(statement.get(), 1);
        // A NULL column reads as 0 too, so it counts as no media like a stored 0.
        row.trackMediaID = sqlite3_column_int64(statement.get(), 2);
        row.pos = sqlite3_column_int(statement.get(), 3);
        row.pinned = sqlite3_column_int(statement.get(), 4) > 0;
        rows.push_back(row);
    }
    statement.finalize();
    return rows;
}

bool TrackRepository::needsClosing(const TrackMedia& media)
{
    // Only a media read as finished: one that is being recorded now is not finished by a list load.
    if (!media.getWritingHasFinished() || media.getFilename().empty())
        return false;
    // One open end value is enough: a media with OutOffset 4096 and OutSample 88200 but a length
    // of -1 still needs closing.
    return media.getOutOffset() == 0 || media.getOutSample() == -1 || media.getLengthInFrames() == -1;
}

// Loads the tracks and medias in bulk, then builds one reference per row, then repairs and drops,
// and writes to the database only at the end. Returns the reference that is to be current but does
// not set it; that is left to the caller. The list must already have its ID.
TrackRepository::TrackRefPtr TrackRepository::fillTrackRefs(const TrackListPtr& list, int64_t currentTrackRefID,
                                                           const SourcePtr& source, bool sortByTitle)
{
    const int64_t trackListID = list->getTrackListID();
    int rows = 0;
    int built = 0;
    loadTracks(std::string(m_getTrackPrefix) + "INNER JOIN TrackRef TR ON TR.TrackID = T.TrackID " +
                   "INNER JOIN TrackList TL ON TR.TrackListID=TL.TrackListID WHERE TL.TrackListID = ?",
               trackListID, rows, built);
    loadTrackMedias(std::string(m_getTrackMediasPrefix) +
                        "INNER JOIN TrackRef TR ON TR.TrackMediaID = TM.TrackMediaID WHERE TR.TrackListID = ?",
                    trackListID, rows, built);

    std::vector<int64_t> withoutTrack;
    std::vector<TrackMediaPtr> closed;
    std::vector<TrackRefPtr> dropped;
    // The all-tracks list does not repair recordings; a missing source counts as an ordinary list.
    const bool finishesRecordings = source == nullptr || !source->isAllTracks();
    std::vector<LoadedTrackRef> loaded;
    // One entry per reference with a media, so a media used twice in the list appears twice.
    std::vector<TrackMediaPtr> listed;
    // The media of a list share one or a few folders: each is asked once per run of equal folders.
    std::string folderAsked;
    MediaFilePresence::Reach folderReach = MediaFilePresence::Reach::there;
    MediaFilePresence presence;
    const std::vector<TrackRefRow> refRows = readTrackRefRows(trackListID, sortByTitle);
    loaded.reserve(refRows.size());
    listed.reserve(refRows.size());
    for (const TrackRefRow& row : refRows)
    {
        const TrackPtr track = getTrackByID(row.trackID);
        if (track == nullptr)
        {
            // Only noted here; the row is deleted together with the other writes at the end.
            withoutTrack.push_back(row.trackRefID);
            continue;
        }
        const TrackMediaPtr media = row.trackMediaID != 0 ? track->getTrackMediaByID(row.trackMediaID) : nullptr;
        // The position comes from the row, so gaps in the stored positions are handed on as they
        // are.
        const TrackRefPtr ref = list->addTrack(track, media, row.pos);
        ref->setTrackRefID(row.trackRefID);
        // Pinning reaches the media; an unpinned row must not unpin a media that another list pinned.
        if (row.pinned)
            ref->setPinned(true);
        LoadedTrackRef entry { ref, media, row.trackRefID, false };

        if (media != nullptr)
        {
            listed.push_back(media);
            const File& file = media->getFile();
            const File folder = file.getParentDirectory();
            if (folder.getFullPathName() != folderAsked || folderAsked.empty())
            {
                folderAsked = folder.getFullPathName();
                folderReach = reachOfFolder(folder);
            }
            // Behind a folder that is not there (an unmounted disk) or a file that cannot be reached the
            // media is left exactly as it is.
            const MediaFilePresence::Reach reach = reachOfMedia(file, folderReach, presence);
            // The flag goes with the reference into the drop rule, which can so tell a media on an
            // absent disk from one whose file is really missing.
            entry.mediaAbsent =
                folderReach != MediaFilePresence::Reach::there || reach == MediaFilePresence::Reach::unreadable;
            if (reach == MediaFilePresence::Reach::absent && !entry.mediaAbsent)
                media->setDeleted(true, Resources::Translate("File missing"));
            // Closing needs a file that is there now. The search keeps a media that the list holds
            // twice from being finished and updated twice.
            if (finishesRecordings && reach == MediaFilePresence::Reach::there && needsClosing(*media) &&
                std::find(closed.begin(), closed.end(), media) == closed.end())
                closed.push_back(media);
        }
        loaded.push_back(entry);
    }
    // Finished before the deletion rules look at them: an interrupted song is partial.
    if (!closed.empty())
        InterruptedRecordings::finish(closed, listed);

    // Removes what cannot be played from the list in memory and collects it in dropped; the
    // matching rows are deleted further down.
    const TrackRefPtr current = dropUnplayableTrackRefs(*list, loaded, currentTrackRefID, dropped);

    // A recording that the repair found cut off and the rule drops goes from every list: a reference in
    // another one (the all-tracks list) would keep its file for good.
    std::vector<int64_t> droppedEverywhere;
    // Asked after the repair, because finishing a recording may change the answer.
    for (const TrackMediaPtr& media : closed)
        if (media->shouldBeDeleted())
        {
            droppedEverywhere.push_back(media->getTrackMediaID());
            // Only lists in the cache can be cleaned as objects. For the others the delete by
            // media ID below removes the rows, so they load without them later.
            for (const auto& entry : m_trackLists)
                if (entry.second != list)
                    for (const TrackRefPtr& ref : entry.second->getTrackRefsByTrackMediaID(media->getTrackMediaID()))
                        entry.second->removeTrackRef(ref);
        }

    // A load that found nothing to repair or drop writes nothing at all.
    if (!withoutTrack.empty() || !closed.empty() || !dropped.empty())
    {
        ScopedSavepoint savepoint(*DB());
        for (const int64_t trackRefID : withoutTrack)
            deleteTrackRef(trackRefID);
        for (const TrackMediaPtr& media : closed)
            update(media);
        for (const int64_t trackMediaID : droppedEverywhere)
            deleteTrackRefsByTrackMediaID(trackMediaID);
        // Some of these rows may already have gone with the delete by media ID; a second delete
        // then matches no row and does no harm.
        for (const TrackRefPtr& ref : dropped)
            deleteTrackRef(ref);
        savepoint.release();
    }
    // Logged after the savepoint is released, so a removal is not reported when the deletes threw.
    logDropped(dropped);
    return current;
}

void TrackRepository::logDropped(const std::vector<TrackRefPtr>& dropped)
{
    if (m_logProvider == nullptr)
        return;
    for (const TrackRefPtr& ref : dropped)
        m_logProvider->logTrackRefRemoved(ref, std::string());
}

// Looks up the ID of the stored all-tracks list and makes the list if there is none. Afterwards
// m_allTracksTrackListID holds its ID, which other methods use to tell this list from the ordinary
// ones.
void TrackRepository::ensureAllTracksTrackList(const ReferenceCountedObjectPtr<AllTracksTrackSource>& source)
{
    settleAllTracksLoad();
    Statement statement(
        *DB(), "SELECT TL.TrackListID FROM TrackList TL WHERE TL.TrackSourceID = ? AND TL.TrackSourceKind = ?");
    DB()->BindInt64(statement.handle(), 1, AllTracksTrackSource::Identifier());
    DB()->BindInt(statement.handle(), 2, TrackSourceKind::allTracks);
    m_allTracksTrackListID =
        DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    // An existing list is taken as it is; its references are not compared with the medias.
    if (m_allTracksTrackListID != 0)
        return;

    const TrackListPtr list = TrackList::New(source);
    std::vector<int64_t> withoutMedia;
    int count = 0;
    try
    {
        // The row and all its references or nothing: a half-made list would count as complete at every
        // later start.
        ScopedSavepoint savepoint(*DB());
        // This gives the list its ID, which the fill below binds, and also caches the still empty
        // object, which is why both ways out of here erase it again.
        insert(list);
        m_allTracksTrackListID = list->getTrackListID();
        count = fillAllTracksTrackList(withoutMedia);
        savepoint.release();
    }
    catch (...)
    {
        // Back to 0, so that no later write uses the ID of a list that was not kept.
        m_allTracksTrackListID = 0;
        m_trackLists.erase(getAllTracksCacheKey());
        throw;
    }
    // Loaded from the database when asked for, sorted by title and with the stored IDs.
    m_trackLists.erase(getAllTracksCacheKey());
    CTracer::Instance()->Write(CTracer::INFO, "TrackRepository: made the all-tracks list with %d references", count);
    // Done after the list stands: a failing delete here does not undo it.
    for (const int64_t trackID : withoutMedia)
        deleteTrack(trackID);
}

// Medias 7 and 9 of track 1 and media 8 of track 2 become positions 1, 2 and 3 in that order.
// Returns the number of references written and collects the tracks that have no media, which the
// caller deletes.
int TrackRepository::fillAllTracksTrackList(std::vector<int64_t>& withoutMedia)
{
    // Written by SQLite alone: no track or media object is built for a list that is dropped right after.
    // One reference per media of a stored track, by track then media, at positions 1, 2, ...
    Statement statement(
        *DB(), "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos, Pinned) "
               "SELECT ?, TM.TrackID, TM.TrackMediaID, ROW_NUMBER() OVER (ORDER BY TM.TrackID, TM.TrackMediaID), 0 "
               "FROM TrackMedia TM INNER JOIN Track T ON T.TrackID = TM.TrackID "
               "ORDER BY TM.TrackID, TM.TrackMediaID");
    DB()->BindInt64(statement.handle(), 1, m_allTracksTrackListID);
    // A failing step finalizes the statement.get() itself.
    DB()->StepNonQuery(statement.handle());
    // Read straight after the insert, as the next insert, update or delete on this connection
    // would replace the number.
    const int count = sqlite3_changes(DB()->handle());
    statement.finalize();

    statement = Statement(*DB(), "SELECT T.TrackID FROM Track T WHERE NOT EXISTS "
                                 "(SELECT 1 FROM TrackMedia TM WHERE TM.TrackID = T.TrackID) ORDER BY T.TrackID");
    // Only the IDs are collected, so that no track is deleted while this query is still reading
    // the table.
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
        withoutMedia.push_back(sqlite3_column_int64(statement.get(), 0));
    statement.finalize();
    return count;
}

// Adds a media to the stored list and, if the list is cached, to the object as well. A nullptr
// result for a given media is no failure: it means that the list is not in memory and only the row
// was written.
TrackRepository::TrackRefPtr TrackRepository::addToAllTracksTrackList(const TrackMediaPtr& media)
{
    settleAllTracksLoad();
    if (media == nullptr)
        return nullptr;
    const TrackPtr track = media->getTrack();
    const auto cached = m_trackLists.find(getAllTracksCacheKey());
    if (cached == m_trackLists.end())
    {
        // Position 0 will do, since this list is read in title order and not by position.
        insertTrackRef(m_allTracksTrackListID, track != nullptr ? track->getTrackID() : 0, media->getTrackMediaID(),
                       0, false);
        return nullptr;
    }
    // The list object finds the place by title; the insert that follows writes the row and gives
    // the reference its ID.
    const TrackRefPtr ref = cached->second->addTrackByColumnID(track, media, TrackRefColumn::title);
    insert(ref);
    return ref;
}

// Writes the row of a list, gives the list its new ID and caches it, replacing an entry with the
// same key. The references are not written here.
void TrackRepository::insert(const TrackListPtr& list)
{
    const SourcePtr owner = list->getOwner();
    if (owner == nullptr)
        OC_THROW("A track list needs its track source");
    // Noted before the statement runs, so the list is recorded even if the insert throws.
    if (m_write != nullptr)
        m_write->lists.push_back(list);
    Statement statement(*DB(),
                        "INSERT INTO TrackList (TrackSourceID, TrackSourceKind, CurrentTrackRefID, CurrentFrame) "
                        "VALUES (?, ?, ?, ?)");
    DB()->BindInt64(statement.handle(), 1, owner->getID());
    DB()->BindInt(statement.handle(), 2, owner->getKind());
    DB()->BindInt64(statement.handle(), 3, currentTrackRefIDOf(*list));
    DB()->BindInt64(statement.handle(), 4, list->getCurrentFrame());
    list->setTrackListID(DB()->ExecInsert(statement.handle()));
    statement.finalize();
    m_trackLists[getTrackListCacheKey(owner->getKind(), owner->getID())] = list;
}

// Finds the row by source, not by list ID, and changes only the current reference and frame. A
// list without an owner is passed over silently, where insert throws.
void TrackRepository::update(const TrackListPtr& list)
{
    const SourcePtr owner = list->getOwner();
    if (owner == nullptr)
        return;
    Statement statement(*DB(),
                        "UPDATE TrackList SET CurrentTrackRefID = ?, CurrentFrame = ? WHERE TrackSourceID = ? AND "
                        "TrackSourceKind = ?");
    DB()->BindInt64(statement.handle(), 1, currentTrackRefIDOf(*list));
    DB()->BindInt64(statement.handle(), 2, list->getCurrentFrame());
    DB()->BindInt64(statement.handle(), 3, owner->getID());
    DB()->BindInt(statement.handle(), 4, owner->getKind());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

// Returns 0 when the source has no stored list. The source must not be null; the callers check
// that before.
int64_t TrackRepository::readTrackListID(const SourcePtr& source)
{
    Statement statement(*DB(),
                        "SELECT TrackListID FROM TrackList TL WHERE TL.TrackSourceID = ? AND TL.TrackSourceKind = ?");
    DB()->BindInt64(statement.handle(), 1, source->getID());
    DB()->BindInt(statement.handle(), 2, source->getKind());
    const int64_t trackListID =
        DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    return trackListID;
}

// Deletes the references before the list, in one savepoint, so that no references remain for a
// list that is gone.
void TrackRepository::deleteTrackListOf(const SourcePtr& source)
{
    settleAllTracksLoad();
    if (source == nullptr)
        return;
    {
        ScopedSavepoint savepoint(*DB());
        const int64_t trackListID = readTrackListID(source);
        executeWithID("DELETE FROM TrackRef WHERE TrackListID = ?", trackListID);
        executeWithID("DELETE FROM TrackList WHERE TrackListID = ?", trackListID);
        savepoint.release();
    }
    // Comes after the savepoint, so a failed delete leaves the list cached as well as stored.
    m_trackLists.erase(getTrackListCacheKey(source->getKind(), source->getID()));
}

// The statement must have a single placeholder, which takes the ID.
void TrackRepository::executeWithID(const char* sql, int64_t id)
{
    Statement statement(*DB(), sql);
    DB()->BindInt64(statement.handle(), 1, id);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

// Opens a gap at the position and then fills it: with positions 1, 2 and 3, an insert at 2 first
// moves the last two to 3 and 4. Both writes share a savepoint, as a shift without its insert
// would leave a hole.
int64_t TrackRepository::insertTrackRef(int64_t trackListID, int64_t trackID, int64_t trackMediaID, int32_t pos,
                                        bool pinned)
{
    // The all-tracks list is ordered by title when read: nothing to shift, one statement.
    const bool shifts = !isAllTracksTrackList(trackListID);
    // Stays empty for the all-tracks list, whose single statement needs no savepoint of its own.
    std::unique_ptr<ScopedSavepoint> savepoint;
    if (shifts)
    {
        savepoint = std::make_unique<ScopedSavepoint>(*DB());
        increasePos(trackListID, pos);
    }
    Statement statement(*DB(), m_insertTrackRef);
    const int64_t trackRefID = insertTrackRef(statement.handle(), trackListID, trackID, trackMediaID, pos, pinned);
    statement.finalize();
    if (savepoint != nullptr)
        savepoint->release();
    return trackRefID;
}

// The reference must already belong to a list, as the list ID is taken from there.
int64_t TrackRepository::insertTrackRef(sqlite3_stmt** statement, const TrackRef& ref)
{
    return insertTrackRef(statement, ref.getTrackList()->getTrackListID(), trackIDOf(ref), trackMediaIDOf(ref),
                          ref.getPos(), ref.getPinned());
}

// Leaves the statement reset but not finalized, so a caller can run it again for the next
// reference and has to finalize it in the end.
int64_t TrackRepository::insertTrackRef(sqlite3_stmt** statement, int64_t trackListID, int64_t trackID,
                                        int64_t trackMediaID, int32_t pos, bool pinned)
{
    DB()->BindInt64(statement, 1, trackListID);
    DB()->BindInt64(statement, 2, trackID);
    DB()->BindInt64(statement, 3, trackMediaID);
    DB()->BindInt(statement, 4, pos);
    DB()->BindBool(statement, 5, pinned);
    const int64_t trackRefID = DB()->ExecInsert(statement);
    DB()->Reset(statement);
    return trackRefID;
}

// Moves the stored rows only. The references in memory keep the positions they have, so the caller
// must see that both agree.
void TrackRepository::increasePos(int64_t trackListID, int32_t pos)
{
    Statement statement(*DB(), "UPDATE TrackRef SET Pos = Pos + 1 WHERE TrackListID=? AND Pos >= ?");
    DB()->BindInt64(statement.handle(), 1, trackListID);
    DB()->BindInt(statement.handle(), 2, pos);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

// Takes the position from the reference, so that has to be set before; the new ID is written back
// into it.
void TrackRepository::insert(const TrackRefPtr& ref)
{
    settleAllTracksLoad();
    if (m_write != nullptr)
        m_write->refs.push_back(ref);
    ref->setTrackRefID(insertTrackRef(ref->getTrackList()->getTrackListID(), trackIDOf(*ref), trackMediaIDOf(*ref),
                                      ref->getPos(), ref->getPinned()));
}

// Writes every column of the row found by the reference's ID, including the list, so a reference
// that changed lists is moved with it.
void TrackRepository::update(const TrackRefPtr& ref)
{
    settleAllTracksLoad();
    Statement statement(
        *DB(), "UPDATE TrackRef SET TrackListID=?, TrackID=?, TrackMediaID=?, Pos=?, Pinned=? WHERE TrackRefID=?");
    DB()->BindInt64(statement.handle(), 1, ref->getTrackList()->getTrackListID());
    DB()->BindInt64(statement.handle(), 2, trackIDOf(*ref));
    DB()->BindInt64(statement.handle(), 3, trackMediaIDOf(*ref));
    DB()->BindInt(statement.handle(), 4, ref->getPos());
    DB()->BindBool(statement.handle(), 5, ref->getPinned());
    DB()->BindInt64(statement.handle(), 6, ref->getTrackRefID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

// Expects the new position to be set on the reference already. With A, B and C at 1, 2 and 3,
// moving C to 1 first shifts all three to 2, 3 and 4, then the update puts C at 1. The old place
// may stay empty; only the order of the positions counts.
void TrackRepository::move(const TrackRefPtr& ref)
{
    settleAllTracksLoad();
    ScopedSavepoint savepoint(*DB());
    increasePos(ref->getTrackList()->getTrackListID(), ref->getPos());
    update(ref);
    savepoint.release();
}

// A null reference is ignored, though a pending load is still completed first.
void TrackRepository::deleteTrackRef(const TrackRefPtr& ref)
{
    settleAllTracksLoad();
    if (ref != nullptr)
        deleteTrackRef(ref->getTrackRefID());
}

// Removes only the row; taking the reference out of its list object is the caller's part. When the
// last step of a load calls this, settling is a no-op.
void TrackRepository::deleteTrackRef(int64_t trackRefID)
{
    settleAllTracksLoad();
    executeWithID("DELETE FROM TrackRef WHERE TrackRefID=?", trackRefID);
}

// Reaches the references in every stored list, cached or not.
void TrackRepository::deleteTrackRefsByTrackMediaID(int64_t trackMediaID)
{
    settleAllTracksLoad();
    executeWithID("DELETE FROM TrackRef WHERE TrackMediaID=?", trackMediaID);
}

// Searches the cached lists only, so nullptr can also mean that the list has not been loaded. It
// does not settle a pending load and then finds just the references built so far.
TrackRepository::TrackRefPtr TrackRepository::getTrackRefByID(int64_t trackRefID) const
{
    for (const auto& entry : m_trackLists)
        if (const TrackRefPtr ref = entry.second->getTrackRefByID(trackRefID))
            return ref;
    return nullptr;
}

// Collects from all cached lists, as one media may be referenced by several; with no match the
// result is empty.
std::vector<ReferenceCountedObjectPtr<ITrackRef>> TrackRepository::getTrackRefsByTrackMediaID(int64_t trackMediaID) const
{
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    for (const auto& entry : m_trackLists)
        for (const TrackRefPtr& ref : entry.second->getTrackRefsByTrackMediaID(trackMediaID))
            refs.emplace_back(ref);
    return refs;
}

// Gives the references of a media another track, first in the cached lists and then in the table,
// which also covers lists that are not loaded.
void TrackRepository::updateTrackRefsWithTrack(const TrackPtr& track, const TrackMediaPtr& media)
{
    settleAllTracksLoad();
    // The live reference is handled alone: if the media is its own, neither lists nor rows are
    // touched.
    if (m_liveStreamingTrackRef != nullptr &&
        m_liveStreamingTrackRef->getITrackMedia().get() == static_cast<ITrackMedia*>(media.get()))
    {
        // The member is held by its interface, which has to be cast to reach setTrack; for another
        // implementation the track stays as it was.
        if (auto* live = dynamic_cast<TrackRef*>(m_liveStreamingTrackRef.get()))
            live->setTrack(track);
        return;
    }
    for (const auto& entry : m_trackLists)
        entry.second->updateTrackRefsWithTrack(track, media);
    Statement statement(*DB(), "UPDATE TrackRef SET TrackID=? WHERE TrackMediaID=?");
    // A null track is stored as 0, the same value trackIDOf gives for a reference without one.
    DB()->BindInt64(statement.handle(), 1, track != nullptr ? track->getTrackID() : 0);
    DB()->BindInt64(statement.handle(), 2, media != nullptr ? media->getTrackMediaID() : 0);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

} // namespace oc
