/*
 * Turns rows of the Track and TrackMedia tables into objects and writes them back, with two maps
 * keyed by row ID so that a row already loaded gives back its object. Lookups try the map or the
 * row's ID first and build an object only for a row not yet held. Bulk loads take two passes,
 * tracks and then media, because a media is joined only to a track already in the map. An insert
 * enters the object in the innermost Write, gives it the new row's ID and caches it, so that an
 * undone write can take all of that back.
 */
#include "oc_data/general/oc_TrackRepository.h"

#include "oc_basics/database/oc_Statement.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_RadioRepository.h"
#include "oc_data/general/oc_TrackList.h"

#include <sqlite3.h>

#include <iterator>

namespace oc
{

// getTrack reads these columns by position, from Title at 1 to MetadataSearchPerformed at 10, so a
// column added or moved here has to be added or moved there as well.
const char* const TrackRepository::m_getTrackPrefix =
    "SELECT T.TrackID, T.Title, T.TrackNumber, T.MBID, T.ArtistID, T.AlbumID, T.Genre, T.Rating, T.ShopUrl, "
    "T.AlreadyExported, T.MetadataSearchPerformed FROM Track T ";

// getTrackMedia reads positions 2 to 7, SourceFeedID to ContentType, and TrackMedia::fromDB goes
// on from StreamTag at 8. The order here must match both.
const char* const TrackRepository::m_getTrackMediasPrefix =
    "SELECT TM.TrackMediaID, TM.TrackID, TM.SourceFeedID, TM.SourceFeedKind, TM.SourceFeedName, "
    "TM.SourceFeedHomepage, TM.Filename, TM.ContentType, TM.StreamTag, TM.StreamInOffset, TM.PrimeOffset, "
    "TM.InOffset, TM.InSample, TM.OutOffset, TM.OutSample, TM.NumberOfChannels, TM.SampleRate, "
    "TM.LengthInFrames, TM.FileSize, TM.Partial, TM.NoPartialTrackCheck, TM.NoTrackLengthCheck, TM.Trimmed, "
    "TM.Played, TM.Created, TM.Comment FROM TrackMedia TM ";

namespace
{
const char* const kInsertTrack =
    "INSERT INTO Track (Title, TrackNumber, MBID, ArtistID, AlbumID, Genre, Rating, ShopUrl, AlreadyExported, "
    "MetadataSearchPerformed) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// The same ten columns in the same order as in the insert, because Track::toDB binds the values
// for both. The ID is then the eleventh parameter.
const char* const kUpdateTrack =
    "UPDATE Track SET Title=?, TrackNumber=?, MBID=?, ArtistID=?, AlbumID=?, Genre=?, Rating=?, ShopUrl=?, "
    "AlreadyExported=?, MetadataSearchPerformed=? WHERE TrackID = ?";
const char* const kInsertTrackMedia =
    "INSERT INTO TrackMedia (TrackID, Filename, ContentType, StreamTag, StreamInOffset, PrimeOffset, InOffset, "
    "InSample, OutOffset, OutSample, NumberOfChannels, SampleRate, LengthInFrames, FileSize, Partial, "
    "NoPartialTrackCheck, NoTrackLengthCheck, Trimmed, Played, SourceFeedID, SourceFeedKind, SourceFeedName, "
    "SourceFeedHomepage, Created, Comment) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
// Shares its column order with the media insert, as TrackMedia::toDB fills both: 25 values, then
// the ID as parameter 26.
const char* const kUpdateTrackMedia =
    "UPDATE TrackMedia SET TrackID=?, Filename=?, ContentType=?, StreamTag=?, StreamInOffset=?, PrimeOffset=?, "
    "InOffset=?, InSample=?, OutOffset=?, OutSample=?, NumberOfChannels=?, SampleRate=?, LengthInFrames=?, "
    "FileSize=?, Partial=?, NoPartialTrackCheck=?, NoTrackLengthCheck=?, Trimmed=?, Played=?, SourceFeedID=?, "
    "SourceFeedKind=?, SourceFeedName=?, SourceFeedHomepage=?, Created=?, Comment=? WHERE TrackMediaID = ?";

// Where the media columns that the repository reads itself begin.
constexpr int kMediaBuildColumn = 2;
} // namespace

TrackRepository::Write::Write(TrackRepository& repository)
    : repository(repository), outer(repository.m_write), savepoint(*repository.DB())
{
    // Set only once the savepoint exists: if opening it throws, no destructor runs, and the
    // repository must not be left pointing at this object.
    repository.m_write = this;
}

TrackRepository::Write::~Write()
{
    repository.m_write = outer;
    if (released)
        return;
    // The savepoint is undone when it goes, after this body; the objects are reset first.
    undo();
}

void TrackRepository::Write::release()
{
    // The savepoint goes first. If its release throws, released is still false and the destructor
    // undoes the write as usual.
    savepoint.release();
    released = true;
    repository.m_write = outer;
    // Kept now, but still undone with the write around this one.
    if (outer != nullptr)
    {
        outer->tracks.insert(outer->tracks.end(), tracks.begin(), tracks.end());
        outer->medias.insert(outer->medias.end(), medias.begin(), medias.end());
        outer->lists.insert(outer->lists.end(), lists.begin(), lists.end());
        outer->refs.insert(outer->refs.end(), refs.begin(), refs.end());
    }
}

void TrackRepository::Write::undo()
{
    // References go first, while their lists can still be reached through them. Taking each out of
    // its list leaves no entry in memory for a row that is gone.
    for (const TrackRefPtr& ref : refs)
    {
        ref->setTrackRefID(0);
        if (const ReferenceCountedObjectPtr<TrackList> list = ref->getTrackList())
            list->removeTrackRef(ref);
    }
    for (const TrackMediaPtr& media : medias)
    {
        // The map is keyed by the ID, so the entry has to be found before the ID becomes 0. The
        // object is compared too: a media whose insert failed never got a new ID, and whatever is
        // cached under its old one may be another object.
        const auto cached = repository.m_trackMedias.find(media->getTrackMediaID());
        if (cached != repository.m_trackMedias.end() && cached->second == media)
            repository.m_trackMedias.erase(cached);
        media->setTrackMediaID(0);
        if (Track* track = media->getTrack())
            track->removeTrackMedia(media);
        media->setTrack(nullptr);
    }
    for (const TrackPtr& track : tracks)
    {
        const auto cached = repository.m_tracks.find(track->getTrackID());
        if (cached != repository.m_tracks.end() && cached->second == track)
            repository.m_tracks.erase(cached);
        track->setTrackID(0);
    }
    for (const TrackListPtr& list : lists)
    {
        // The keys of this map are strings, not list IDs, so the whole map is searched for the
        // object. Erasing returns the next entry, which keeps the loop valid.
        for (auto entry = repository.m_trackLists.begin(); entry != repository.m_trackLists.end();)
            entry = entry->second == list ? repository.m_trackLists.erase(entry) : std::next(entry);
        list->setTrackListID(0);
    }
}

TrackRepository::TrackPtr TrackRepository::getTrackByID(int64_t trackID)
{
    // A cached track is returned as it is, without a look for its media. Whoever caches a track
    // through loadTracks must therefore load its media as well.
    const auto cached = m_tracks.find(trackID);
    if (cached != m_tracks.end())
        return cached->second;

    TrackPtr track;
    Statement statement(*DB(), std::string(m_getTrackPrefix) + "WHERE TrackID = ?");
    DB()->BindInt64(statement.handle(), 1, trackID);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        int column = 1;
        track = getTrack(statement.get(), column, trackID);
    }
    statement.finalize();
    if (track != nullptr)
        fillTrackMedias(track);
    return track;
}

TrackRepository::TrackPtr TrackRepository::getTrackByArtistTitle(const ArtistPtr& artist, const std::string& title)
{
    // Asked of the database (its title index answers at once), not of a map of every track by name.
    int64_t trackID = 0;
    Statement statement(*DB(), std::string(m_getTrackPrefix) + "WHERE Title = ? AND ArtistID = ?");
    DB()->BindText(statement.handle(), 1, title);
    // A null artist is asked for as ArtistID 0. If several rows match, only the first one the
    // database returns is used.
    DB()->BindInt64(statement.handle(), 2, artist != nullptr ? artist->ArtistID() : 0);
    TrackPtr track;
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        trackID = sqlite3_column_int64(statement.get(), 0);
        // One row, one object: a track cached under its ID is handed out, never built a second time.
        const auto byID = m_tracks.find(trackID);
        if (byID != m_tracks.end())
            track = byID->second;
        else
        {
            int column = 1;
            track = getTrack(statement.get(), column, trackID);
            // From here on, 0 marks a track that was just built and still needs its media. For row
            // 42, a cached track leaves trackID at 42 and skips the fill below; a new one sets it
            // to 0 and gets the fill.
            trackID = 0;
        }
    }
    statement.finalize();
    if (track != nullptr && trackID == 0)
        fillTrackMedias(track);
    return track;
}

// A media built here is cached without a track. When fillTrackMedias or loadTrackMedias meets it
// later, its getTrack() differs from the row's track, and it is attached then.
TrackRepository::TrackMediaPtr TrackRepository::getTrackMediaByID(int64_t trackMediaID)
{
    const auto cached = m_trackMedias.find(trackMediaID);
    if (cached != m_trackMedias.end())
        return cached->second;

    TrackMediaPtr media;
    Statement statement(*DB(), std::string(m_getTrackMediasPrefix) + "WHERE TM.TrackMediaID = ?");
    DB()->BindInt64(statement.handle(), 1, trackMediaID);
    if (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        int column = kMediaBuildColumn;
        media = getTrackMedia(statement.get(), column, trackMediaID);
    }
    statement.finalize();
    return media;
}

void TrackRepository::insert(const TrackPtr& track)
{
    // Entered before the row is written, so that a failure anywhere below is still covered when
    // the write is undone.
    if (m_write != nullptr)
        m_write->tracks.push_back(track);
    Statement statement(*DB(), kInsertTrack);
    int index = 1;
    track->toDB(*DB(), statement.handle(), index);
    track->setTrackID(DB()->ExecInsert(statement.handle()));
    statement.finalize();
    // Must follow setTrackID, since the cache uses the track's ID as its key.
    cacheTrack(track);
}

void TrackRepository::update(const TrackPtr& track)
{
    Statement statement(*DB(), kUpdateTrack);
    int index = 1;
    track->toDB(*DB(), statement.handle(), index);
    // toDB has moved index past the ten values, so it now stands at the ID in the WHERE clause.
    DB()->BindInt64(statement.handle(), index, track->getTrackID());
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
}

void TrackRepository::deleteTrack(int64_t trackID)
{
    // A load in steps is finished while the row still exists; only then is the row deleted.
    settleAllTracksLoad();
    Statement statement(*DB(), "DELETE FROM Track WHERE TrackID = ?");
    DB()->BindInt64(statement.handle(), 1, trackID);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();

    const auto cached = m_tracks.find(trackID);
    if (cached == m_tracks.end())
        return;
    m_tracks.erase(cached);
}

void TrackRepository::deleteTrack(const TrackPtr& track)
{
    if (track != nullptr)
        deleteTrack(track->getTrackID());
}

void TrackRepository::insert(const TrackMediaPtr& media)
{
    if (m_write != nullptr)
        m_write->medias.push_back(media);
    Statement statement(*DB(), kInsertTrackMedia);
    int index = 1;
    media->toDB(*DB(), statement.get(), index);
    media->setTrackMediaID(DB()->ExecInsert(statement.handle()));
    statement.finalize();
    m_trackMedias[media->getTrackMediaID()] = media;
}

void TrackRepository::update(const TrackMediaPtr& media)
{
    // Returns before the check for a missing row below, which would otherwise throw for a live
    // media that was never stored.
    if (isLiveStreaming(media))
        return;
    Statement statement(*DB(), kUpdateTrackMedia);
    int index = 1;
    media->toDB(*DB(), statement.get(), index);
    DB()->BindInt64(statement.handle(), index, media->getTrackMediaID());
    DB()->StepNonQuery(statement.handle());
    // Read right after the step, because SQLite keeps only the count of the latest write on the
    // connection. A matched row counts even when its values stay the same, so 0 means that no row
    // has this ID.
    const int changed = sqlite3_changes(DB()->handle());
    statement.finalize();
    // Not written, though nothing failed: the media has no row (it was never stored, or its row went).
    if (changed == 0)
        OC_THROW("The media %lld (%s) has no row to update", static_cast<long long>(media->getTrackMediaID()),
                 media->getFilename().c_str());
}

void TrackRepository::deleteTrackMedia(int64_t trackMediaID)
{
    settleAllTracksLoad();
    Statement statement(*DB(), "DELETE FROM TrackMedia WHERE TrackMediaID = ?");
    DB()->BindInt64(statement.handle(), 1, trackMediaID);
    DB()->StepNonQuery(statement.handle());
    statement.finalize();
    m_trackMedias.erase(trackMediaID);
}

void TrackRepository::deleteTrackMedia(const TrackMediaPtr& media)
{
    if (media != nullptr)
        deleteTrackMedia(media->getTrackMediaID());
}

// The query must select the columns of m_getTrackPrefix in their order. With 100 rows of which 70
// are cached, rowsRead ends at 100 and built at 30.
void TrackRepository::loadTracks(const std::string& query, int64_t listID, int& rowsRead, int& built)
{
    rowsRead = 0;
    built = 0;
    Statement statement(*DB(), query);
    if (listID != 0)
        DB()->BindInt64(statement.handle(), 1, listID);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        ++rowsRead;
        const int64_t trackID = sqlite3_column_int64(statement.get(), 0);
        // The object in memory wins over the row: building it again would put a second object in
        // the cache while others still hold the first.
        if (m_tracks.count(trackID) != 0)
            continue;
        int column = 1;
        // The result can be dropped, as getTrack puts the track in the cache itself.
        getTrack(statement.get(), column, trackID);
        ++built;
    }
    statement.finalize();
}

// Call it after loadTracks for the same tracks: a media whose track is not cached is still built
// and cached, but stays unattached.
void TrackRepository::loadTrackMedias(const std::string& query, int64_t listID, int& rowsRead, int& built)
{
    rowsRead = 0;
    built = 0;
    Statement statement(*DB(), query);
    if (listID != 0)
        DB()->BindInt64(statement.handle(), 1, listID);
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        ++rowsRead;
        const int64_t trackID = sqlite3_column_int64(statement.get(), 1);
        const TrackMediaPtr media = takeOrBuildMedia(statement.get(), built);
        const auto track = m_tracks.find(trackID);
        // Attached once: a media read again for another list is already in its track's list.
        if (track != m_tracks.end() && media->getTrack() != track->second.get())
            attach(track->second, media);
    }
    statement.finalize();
}

TrackRepository::TrackPtr TrackRepository::getTrack(sqlite3_stmt* statement, int& column, int64_t trackID)
{
    TrackPtr track = new Track();
    track->setTrackID(trackID);
    track->setTitle(Database::ColumnText(statement, column++));
    track->setTrackNumber(sqlite3_column_int(statement, column++));
    track->setMBID(Database::ColumnText(statement, column++));
    const int64_t artistID = sqlite3_column_int64(statement, column++);
    // A NULL column reads as 0, so a track without an artist and one with ID 0 both end up with
    // none. The album below is handled alike.
    if (artistID != 0 && m_artistRepository != nullptr)
        track->setArtist(m_artistRepository->getByArtistID(artistID));
    const int64_t albumID = sqlite3_column_int64(statement, column++);
    if (albumID != 0 && m_albumRepository != nullptr)
        track->setAlbum(m_albumRepository->getByAlbumID(albumID));
    // The type is asked before the value is read, since a conversion could change it. NULL has to
    // become -1 here, because sqlite3_column_int would return 0 for it, the same as a stored genre
    // 0.
    const bool genreIsNull = sqlite3_column_type(statement, column) == SQLITE_NULL;
    track->setGenre(genreIsNull ? -1 : sqlite3_column_int(statement, column));
    ++column;
    track->setRating(sqlite3_column_int(statement, column++));
    track->setShopUrl(Database::ColumnText(statement, column++));
    track->setAlreadyExported(sqlite3_column_int(statement, column++) > 0);
    track->setMetadataSearchPerformed(sqlite3_column_int(statement, column++) > 0);
    cacheTrack(track);
    return track;
}

TrackRepository::TrackMediaPtr TrackRepository::getTrackMedia(sqlite3_stmt* statement, int& column,
                                                              int64_t trackMediaID)
{
    const int64_t feedID = sqlite3_column_int64(statement, column++);
    ++column; // SourceFeedKind: the station is found by its ID alone.
    ReferenceCountedObjectPtr<OVTrackSource> feed;
    if (feedID != 0 && m_radioRepository != nullptr)
        feed = m_radioRepository->getByID(feedID).get();
    // The name and homepage come from the media's own row, so they are there even when the station
    // is not found. Each column is read into a local because column++ inside one argument list
    // would run in no fixed order.
    const std::string feedName = Database::ColumnText(statement, column++);
    const std::string feedHomepage = Database::ColumnText(statement, column++);
    const std::string filename = Database::ColumnText(statement, column++);
    const std::string contentType = Database::ColumnText(statement, column++);
    TrackMediaPtr media = TrackMedia::New(trackMediaID, feed, feedName, feedHomepage, filename, contentType);
    // column stands at 8, StreamTag, the first value that the media reads for itself.
    media->fromDB(*DB(), statement, column);
    m_trackMedias[media->getTrackMediaID()] = media;
    return media;
}

TrackRepository::TrackMediaPtr TrackRepository::takeOrBuildMedia(sqlite3_stmt* statement, int& built)
{
    const int64_t trackMediaID = sqlite3_column_int64(statement, 0);
    const auto cached = m_trackMedias.find(trackMediaID);
    if (cached != m_trackMedias.end())
        return cached->second;
    int column = kMediaBuildColumn;
    ++built;
    return getTrackMedia(statement, column, trackMediaID);
}

void TrackRepository::fillTrackMedias(const TrackPtr& track)
{
    Statement statement(*DB(), std::string(m_getTrackMediasPrefix) + "WHERE TrackID = ?");
    DB()->BindInt64(statement.handle(), 1, track->getTrackID());
    // takeOrBuildMedia needs a counter; its value is not used here.
    int built = 0;
    while (DB()->Step(statement.handle()) == SQLITE_ROW)
    {
        const TrackMediaPtr media = takeOrBuildMedia(statement.get(), built);
        if (media->getTrack() != track.get())
            attach(track, media);
    }
    statement.finalize();
}

// Joins both sides: the media gets a bare pointer to its track, and the track takes the media into
// its list. Write::undo has to take both back. Callers check getTrack() first, so that a media is
// not added twice.
void TrackRepository::attach(const TrackPtr& track, const TrackMediaPtr& media)
{
    media->setTrack(track.get());
    track->addTrackMedia(media);
}

void TrackRepository::cacheTrack(const TrackPtr& track)
{
    m_tracks[track->getTrackID()] = track;
}

bool TrackRepository::isLiveStreaming(const TrackMediaPtr& media) const
{
    // Either sign is enough: the media's own flag, or being the media of the live reference. The
    // second compares object addresses as ITrackMedia, not IDs. The media must not be null.
    if (media->getIsLiveStreaming())
        return true;
    return m_liveStreamingTrackRef != nullptr &&
           m_liveStreamingTrackRef->getITrackMedia().get() == static_cast<ITrackMedia*>(media.get());
}

} // namespace oc
