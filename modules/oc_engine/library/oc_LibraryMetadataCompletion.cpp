// What a finished metadata search writes into the track, its album and its artist.

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/library/oc_LibraryImp.h"

namespace oc
{

namespace
{

// Against a service that stays away, repeating without a bound would keep the worker busy for good; the
// track keeps its flag and the purge offers it again later.
constexpr int maximumMetadataSearchRepeats = 3;

// Two objects may stand for one artist, so equal ids also count as a match. Id 0 is excluded: two
// different objects that both have id 0 are not the same artist. Two null pointers do match.
bool sameArtist(const ReferenceCountedObjectPtr<Artist>& a, const ReferenceCountedObjectPtr<Artist>& b)
{
    return a == b || (a != nullptr && b != nullptr && a->ArtistID() != 0 && a->ArtistID() == b->ArtistID());
}

} // namespace

void LibraryImp::onMusicBrainzSearchFinished(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr media,
                                             MusicBrainzMetadata metadata)
{
    // If the object is not a Track, the cast gives null, which completeMetadata logs with id 0 and
    // drops.
    runGuarded("onMusicBrainzSearchFinished",
               [&] { completeMetadata(TrackPtr(dynamic_cast<Track*>(track.get())), media, metadata); });
}

void LibraryImp::completeMetadata(const TrackPtr& track, const MusicBrainzProvider::MediaPtr& media,
                                  const MusicBrainzMetadata& metadata)
{
    const ReferenceCountedObjectPtr<Artist> artist = track != nullptr ? track->getArtist() : nullptr;
    if (artist == nullptr)
    {
        CTracer::Instance()->Write(CTracer::WARNING, "Metadata result dropped: the track (%lld) has no artist",
                                   static_cast<long long>(track != nullptr ? track->getTrackID() : 0));
        return;
    }
    // An unfinished search writes nothing to track, album or artist; at most it is queued again.
    if (!metadata.searchFinished)
    {
        repeatMetadataSearch(track, media, metadata);
        return;
    }
    // Forgetting the count gives a later search of this track its full number of repeats.
    m_metadataSearchRepeats.erase(track->getTrackID());

    if (!metadata.albumName.empty())
    {
        const ReferenceCountedObjectPtr<Album> album = albumOfRelease(artist, metadata);
        track->setAlbum(album);
        if (!album->getAlbumArtSearchPerformed())
            startAlbumArtSearch(track, album, media, metadata);
    }

    // An empty result must not wipe an id the artist already has.
    if (!metadata.artistMBID.empty())
        artist->MBID(metadata.artistMBID);
    m_artistRepository.update(artist);

    // The id and the flag are set before the event and the update, so both see the completed
    // track.
    track->setMBID(metadata.trackMBID);
    track->setMetadataSearchPerformed(true);
    raiseTrackChanged(track, media);
    m_trackRepository.update(track);
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackUpdated, ReferenceCountedObjectPtr<ITrack>(track));
}

void LibraryImp::repeatMetadataSearch(const TrackPtr& track, const MusicBrainzProvider::MediaPtr& media,
                                      const MusicBrainzMetadata& metadata)
{
    // Without an interruption or an unavailable service there is no reason to expect a different
    // answer, so the search is not repeated.
    if (isStopping() || (!metadata.searchInterrupted && !metadata.serviceUnavailable))
        return;
    // The first access creates the entry with 0. Counts 0, 1 and 2 each queue a repeat and leave
    // 3; the next unfinished result is only logged. The entry then stays at 3 until a finished
    // search erases it.
    int& repeats = m_metadataSearchRepeats[track->getTrackID()];
    if (repeats >= maximumMetadataSearchRepeats)
    {
        CTracer::Instance()->Write(CTracer::INFO, "Metadata search of track %lld not repeated again",
                                   static_cast<long long>(track->getTrackID()));
        return;
    }
    ++repeats;
    m_musicBrainzProvider->appendWork(track, media);
}

// Tries the artist's album of that name first, then an album without an artist, and creates one
// only if both fail. The result is therefore never null, which completeMetadata relies on.
ReferenceCountedObjectPtr<Album> LibraryImp::albumOfRelease(const ReferenceCountedObjectPtr<Artist>& artist,
                                                            const MusicBrainzMetadata& metadata)
{
    // Only the artist's own album, or one that belongs to nobody: another artist's album keeps its ids.
    ReferenceCountedObjectPtr<Album> album = m_albumRepository.getByName(artist, metadata.albumName);
    if (album != nullptr && album->getArtist() != nullptr && !sameArtist(album->getArtist(), artist))
        album = nullptr;
    if (album == nullptr)
    {
        // The owner is checked again here, so that an album with an artist is not taken from this
        // lookup.
        const ReferenceCountedObjectPtr<Album> unowned = m_albumRepository.getByName(nullptr, metadata.albumName);
        if (unowned != nullptr && unowned->getArtist() == nullptr)
            album = unowned;
    }

    if (album == nullptr)
    {
        album = new Album();
        album->setName(metadata.albumName);
        album->setMBID(metadata.albumMBID);
        album->setYear(metadata.year);
        album->setArtist(artist);
        m_albumRepository.insert(album);
    }
    else if (album->getArtist() != nullptr)
    {
        // Reached only for an album with an artist; one without is returned unchanged. The year
        // only fills a gap: a stored 1998 stays when the result says 2004, while 0 becomes 2004.
        album->setMBID(metadata.albumMBID);
        if (album->getYear() == 0)
            album->setYear(metadata.year);
        m_albumRepository.update(album);
    }
    return album;
}

// Expects a track with an artist, as completeMetadata has already checked. The names come from the
// search result, not from the stored objects.
void LibraryImp::startAlbumArtSearch(const TrackPtr& track, const ReferenceCountedObjectPtr<Album>& album,
                                     const MusicBrainzProvider::MediaPtr& media, const MusicBrainzMetadata& metadata)
{
    AlbumArtProvider::WorkPtr work = new AlbumArtProvider::Work();
    work->artist = track->getArtist();
    work->album = album;
    work->track = track;
    work->media = media;
    work->artistName = metadata.artistName;
    work->title = metadata.title;
    if (!isStopping())
        m_albumArtProvider->appendWork(work);
}

void LibraryImp::raiseTrackChanged(const TrackPtr& track, const MusicBrainzProvider::MediaPtr& media)
{
    // A given media limits the event to that one, and no event is raised if it is not a
    // TrackMedia. With null, the event goes out for each media of the track.
    if (media != nullptr)
    {
        if (auto* libraryMedia = dynamic_cast<TrackMedia*>(media.get()))
            raiseScriptingEventGuarded("TrackChanged", libraryMedia);
        return;
    }
    for (size_t i = 0; i < track->getTrackMediaCount(); ++i)
        raiseScriptingEventGuarded("TrackChanged", track->getTrackMediaByIndex(i));
}

bool LibraryImp::isStopping()
{
    // The lock is not recursive, so callers must not already hold m_timerLock. The answer can be
    // outdated once the lock is released.
    std::lock_guard<std::mutex> guard(m_timerLock);
    return m_closing || m_thread.isStopped();
}

} // namespace oc
