// The purge of media that no list uses, one media a call, and the choice of the next track for a
// metadata search.

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"

#include "oc_basics/database/oc_Statement.h"

#include <sqlite3.h>


namespace oc
{

namespace
{
// Media without a reference in any list but the all-tracks list (bound), oldest first.
const char* const kOnlyInAllTracks =
    "SELECT TM.TrackMediaID, TM.TrackID, TM.Filename FROM TrackMedia TM "
    "LEFT OUTER JOIN TrackRef TR ON TR.TrackMediaID = TM.TrackMediaID AND TR.TrackListID <> ? "
    "WHERE TR.TrackRefID IS NULL ORDER BY TM.Created";
// Media without any reference, oldest first.
const char* const kWithoutReference =
    "SELECT TM.TrackMediaID, TM.TrackID, TM.Filename FROM TrackMedia TM "
    "LEFT OUTER JOIN TrackRef TR ON TR.TrackMediaID = TM.TrackMediaID "
    "WHERE TR.TrackRefID IS NULL ORDER BY TM.Created";

// The file names come from the database: the purge deletes nothing outside "medias" of the storage folder,
// whatever a name holds ("..", an absolute path, a linked folder).
bool liesInMediaFolder(const File& file)
{
    return file.liesWithin(SystemInfo::getStorageDirectory().getChildFile("medias"));
}
} // namespace

// A relative name belongs below the storage folder, while an absolute one is taken as it stands
// and may lie anywhere. That is why purgeUnusedTrackMedia checks the place of the file before it
// deletes.
File TrackRepository::mediaFileOf(const std::string& filename)
{
    // As the media itself names its file.
    if (filename.empty())
        return File();
    return File::isAbsolutePath(filename) ? File(filename) : SystemInfo::getStorageDirectory().getChildFile(filename);
}

MediaFilePresence::Reach TrackRepository::reachOfFolder(const File& folder)
{
    const std::string& path = folder.getFullPathName();
    const MediaFilePresence::Reach reach =
        path.empty() ? MediaFilePresence::Reach::there : MediaFilePresence::reachOfFolder(path);
    // m_absentFolders holds the folders already reported as absent, so a warning is written only
    // when the insertion is new. Finding the folder erases its entry: absent, absent, there,
    // absent gives two warnings.
    if (reach == MediaFilePresence::Reach::there)
        m_absentFolders.erase(path);
    else if (reach == MediaFilePresence::Reach::unreadable)
        noteUnreadableFolder(path);
    else if (m_absentFolders.insert(path).second)
        CTracer::Instance()->Write(CTracer::WARNING,
                                   "TrackRepository: folder %s is not there; its media are left as they are",
                                   path.c_str());
    return reach;
}

MediaFilePresence::Reach TrackRepository::reachOfMedia(const File& file, MediaFilePresence::Reach folderReach,
                                                       MediaFilePresence& presence)
{
    // The file is asked about only when its folder is there. Otherwise the folder's answer stands
    // for the file, so an absent folder is not mistaken for a deleted file.
    if (folderReach != MediaFilePresence::Reach::there)
        return folderReach;
    const MediaFilePresence::Reach reach = presence.reach(file);
    if (reach == MediaFilePresence::Reach::unreadable)
        noteUnreadableFolder(file.getParentDirectory().getFullPathName());
    return reach;
}

void TrackRepository::noteUnreadableFolder(const std::string& path)
{
    // A path already in the set is reported neither to the trace nor to the handler again. Unlike
    // an absent folder, reachOfFolder does not take it out when the folder is found there.
    if (!m_unreadableFolders.insert(path).second)
        return;
    CTracer::Instance()->Write(
        CTracer::WARNING, "TrackRepository: folder %s cannot be read; its media are left as they are", path.c_str());
    if (m_unreadableFolderHandler)
        m_unreadableFolderHandler(path);
}

void TrackRepository::checkMediaFolder(const File& folder)
{
    reachOfFolder(folder);
}

// The query must yield media ID, track ID and file name in this order, and bindAllTracksList must
// be true just when it has the one placeholder. The three outputs are written only if a candidate
// is found.
bool TrackRepository::findPurgeCandidate(const char* query, bool bindAllTracksList, int64_t& trackMediaID,
                                         int64_t& trackID, std::string& filename)
{
    // Read up to the first candidate that can be handled; the rest of the result is never stepped to.
    bool found = false;
    Statement statement(*DB(), query);
    if (bindAllTracksList)
        DB()->BindInt64(statement.handle(), 1, m_allTracksTrackListID);
    while (!found && DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        const int64_t mediaID = sqlite3_column_int64(statement.get(), 0);
        // Media whose file could not be deleted before. As the rows come oldest first, such a
        // media would otherwise be found again on each call and keep the younger ones from being
        // purged.
        if (m_unpurgeableMediaIDs.count(mediaID) != 0)
            continue;
        const std::string name = Database::ColumnText(statement.get(), 2);
        // Only a file plainly gone, or one that can be deleted, is purged: nothing behind a folder that is
        // not there or cannot be read.
        const File file = mediaFileOf(name);
        const MediaFilePresence::Reach folder = reachOfFolder(file.getParentDirectory());
        MediaFilePresence presence;
        // An absent file in a folder that is there remains a candidate, so its row can go. An
        // absent folder, such as one on an unplugged drive, rules its media out.
        if (folder != MediaFilePresence::Reach::there ||
            reachOfMedia(file, folder, presence) == MediaFilePresence::Reach::unreadable)
            continue;
        trackMediaID = mediaID;
        trackID = sqlite3_column_int64(statement.get(), 1);
        filename = name;
        found = true;
    }
    statement.finalize();
    return found;
}

// With the all-tracks list loaded, nothing is deleted here and the reference is returned for the
// caller to deal with; otherwise the reference rows are deleted at once and the result is null.
// Null therefore does not mean that nothing was done. A media without any reference matches the
// query too and also gives null.
TrackRepository::TrackRefPtr TrackRepository::getOrPurgeUnusedTrackRefOfAllTracksTracklist()
{
    settleAllTracksLoad();
    int64_t trackMediaID = 0;
    int64_t trackID = 0;
    std::string filename;
    if (!findPurgeCandidate(kOnlyInAllTracks, true, trackMediaID, trackID, filename))
        return nullptr;
    UnusedTrack unused(trackMediaID, trackID, filename);

    Statement statement(*DB(), "SELECT TrackRefID FROM TrackRef WHERE TrackListID=? AND TrackID=? AND TrackMediaID=?");
    DB()->BindInt64(statement.handle(), 1, m_allTracksTrackListID);
    DB()->BindInt64(statement.handle(), 2, unused.trackID);
    DB()->BindInt64(statement.handle(), 3, unused.trackMediaID);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
        unused.addTrackRefID(sqlite3_column_int64(statement.get(), 0));
    statement.finalize();

    TrackRefPtr result;
    const auto allTracks = m_trackLists.find(getAllTracksCacheKey());
    for (const int64_t trackRefID : unused.trackRefIDs)
    {
        if (trackRefID == 0)
            continue;
        // A loaded list still holds the reference object, so deleting just the row would leave the
        // list and the database apart. With several references, the result is the last one looked
        // up.
        if (allTracks != m_trackLists.end())
            result = allTracks->second->getTrackRefByID(trackRefID);
        else
            deleteTrackRef(trackRefID);
    }
    return result;
}

// True means that a media or a track was removed. False does not prove that nothing is left: a
// media still being written, or one whose file cannot be deleted, ends the call although younger
// candidates may follow.
bool TrackRepository::purgeUnusedTrackMedia()
{
    settleAllTracksLoad();
    int64_t trackMediaID = 0;
    int64_t trackID = 0;
    std::string filename;
    if (!findPurgeCandidate(kWithoutReference, false, trackMediaID, trackID, filename))
        return false;

    const TrackPtr track = getTrackByID(trackID);
    // The track's own media object is preferred, as removeTrackMedia is called with it below. The
    // lookup by ID serves a media whose track is missing or does not know it.
    TrackMediaPtr media = track != nullptr ? track->getTrackMediaByID(trackMediaID) : nullptr;
    if (media == nullptr)
        media = getTrackMediaByID(trackMediaID);

    bool deleted = false;
    if (media != nullptr && media->getWritingHasFinished())
    {
        const File& file = media->getFile();
        const bool ours = liesInMediaFolder(file);
        if (ours)
            media->removeFiles();
        else if (!file.getFullPathName().empty())
            CTracer::Instance()->Write(CTracer::WARNING,
                                       "TrackRepository: %s is not in the media folder; only its row is removed",
                                       file.getFullPathName().c_str());
        // The disk is asked again after the deletion, and anything but a plain absent counts as a
        // failure, including a folder that has become unreadable.
        if (ours && MediaFilePresence::reachOfFile(file.getFullPathName()) != MediaFilePresence::Reach::absent)
        {
            // The row is what finds the file again: without it the file would stay for good.
            CTracer::Instance()->Write(CTracer::ERROR,
                                       "TrackRepository: could not delete %s; its media stays in the library",
                                       file.getFullPathName().c_str());
            m_unpurgeableMediaIDs.insert(trackMediaID);
            return false;
        }
        if (track != nullptr)
            track->removeTrackMedia(media);
        deleteTrackMedia(trackMediaID);
        deleted = true;
    }
    // A track whose one media was removed above now counts 0 and goes too, while one with two
    // stays. The count is also 0 if the track object does not know a media that is still being
    // written, but then purgeTrack finds the row and refuses.
    if (track != nullptr && track->getTrackMediaCount() == 0 && purgeTrack(track))
        deleted = true;
    return deleted;
}

bool TrackRepository::purgeTrack(const TrackPtr& track)
{
    if (track == nullptr || track->getTrackMediaCount() > 0)
        return false;
    // A track object may know only the media of the lists loaded so far: the rows decide.
    Statement statement(*DB(), "SELECT COUNT(*) FROM TrackMedia WHERE TrackID = ?");
    DB()->BindInt64(statement.handle(), 1, track->getTrackID());
    const int64_t mediaRows =
        DB()->Step(statement.handle()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    statement.finalize();
    if (mediaRows > 0)
        return false;

    // The track row goes first, since isInUse could otherwise still find this track for its album
    // and artist. The track object stays alive through the caller's pointer and can still name
    // both.
    deleteTrack(track->getTrackID());
    const ReferenceCountedObjectPtr<Album> album = track->getAlbum();
    if (album != nullptr && album->getAlbumID() != 0 && !m_albumRepository->isInUse(album->getAlbumID()))
    {
        album->removeFiles();
        m_albumRepository->remove(album->getAlbumID());
    }
    const ArtistPtr artist = track->getArtist();
    if (artist != nullptr && artist->ArtistID() != 0 && !m_artistRepository->isInUse(artist->ArtistID()))
    {
        artist->removeFiles();
        m_artistRepository->remove(artist->ArtistID());
    }
    return true;
}

TrackRepository::TrackPtr TrackRepository::getTrackForMetadataSearch()
{
    // The placeholder artist may be stored in English or in the current language, so the query
    // excludes both. A row with a NULL MetadataSearchPerformed is left out as well, because in SQL
    // NULL <> 1 is not true. The lowest ID wins, so the same track comes back on each call until
    // its row is marked as searched.
    const std::string unknownArtist = Resources::Translate("Unknown Artist");
    int64_t trackID = 0;
    Statement statement(*DB(), "SELECT DISTINCT T.TrackID FROM Track T INNER JOIN Artist A ON A.ArtistID = T.ArtistID "
                               "INNER JOIN TrackRef TR ON TR.TrackID = T.TrackID "
                               "WHERE T.Title IS NOT NULL AND T.Title <> '' AND A.Name IS NOT NULL AND A.Name <> '' "
                               "AND A.Name <> 'Unknown Artist' AND A.Name <> ? AND T.MetadataSearchPerformed <> 1 "
                               "ORDER BY T.TrackID LIMIT 1");
    DB()->BindText(statement.handle(), 1, unknownArtist);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
        trackID = sqlite3_column_int64(statement.get(), 0);
    statement.finalize();
    return trackID != 0 ? getTrackByID(trackID) : nullptr;
}

} // namespace oc
