/*
 * Changes media the library already knows of: it relabels, finishes and trims recordings and
 * stores their play status. Calls from other threads are posted to the library's queue, and the
 * methods that do the work assert that they run there, so the repositories and the map of
 * unregistered media are touched without further locking here. A row is written before its
 * listener event is queued. A recording whose first registration failed waits in that map: a
 * relabel only changes its waiting entry, and the finish tries to store it once more before
 * anything else happens to it.
 */
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_services/entities/oc_UserActivityType.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"

#include <algorithm>
#include <map>

namespace oc
{

namespace
{

constexpr int primingFrames = 10;
constexpr double activityMinimumSeconds = 60.0;
constexpr auto finishedListeningActivity = static_cast<UserActivityType::eUserActivityType>(22);

// Returns text and not the track, so that a name taken before a relabel can be compared with the
// one after it. No track gives an empty name.
std::string songName(const ReferenceCountedObjectPtr<Track>& track)
{
    return track != nullptr ? track->getColumnString(TrackColumn::titleAndArtist) : std::string();
}

// Only a relative name below "medias" without a step upwards: the cue sheet lands next to a recording. A name
// may hold ".." inside it ("a..b.mp3"); only a component of its own leaves the folder.
bool isInMediasFolder(const std::string& filename)
{
    // The search from position 0 backwards can match only at the start, so an absolute path fails
    // here. A backslash is refused because the loop below splits at "/" only and would overlook a
    // step upwards written with it.
    if (filename.rfind("medias/", 0) != 0 || filename.find('\\') != std::string::npos)
        return false;
    // Example: "medias/../x.mp3" gives "medias" (0 to 6), then ".." (7 to 9), and is refused.
    // "medias/a..b.mp3" gives "medias" and "a..b.mp3", and passes.
    for (size_t start = 0; start <= filename.size();)
    {
        // The last component has no "/" after it. Without the minimum, end would be npos, end + 1
        // would wrap to 0 and the loop would start over without end.
        const size_t end = std::min(filename.find('/', start), filename.size());
        if (filename.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

void LibraryImp::updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia> media, int32_t status)
{
    post("doUpdateTrackMediaPlayStatus", &LibraryImp::doUpdateTrackMediaPlayStatus, media, status);
}

void LibraryImp::trimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t inSample, int64_t outSample)
{
    post("doTrimTrackMedia", &LibraryImp::doTrimTrackMedia, media, inSample, outSample);
}

// The log provider builds the entry on this thread and queues its insert: the feed thread is not held up.
void LibraryImp::reportRecordingWriteFailed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                            ReferenceCountedObjectPtr<OVTrackSource> station, const std::string& folder,
                                            int error)
{
    m_logProvider.logRecordingWriteFailed(source, station, folder, error);
}

void LibraryImp::writeCueSheetInStorage(const ReferenceCountedObjectPtr<TrackMedia>& media)
{
    // Media kept elsewhere, or without a file name, gets no cue sheet.
    if (isInMediasFolder(media->getFilename()))
        media->writeCueSheet(false);
}

void LibraryImp::doUpdateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // A recording that could not be stored has no row to write (the live media is not written at all).
    if (media == nullptr || (media->getTrackMediaID() == 0 && !media->getIsLiveStreaming()))
        return;
    // Live media gets past the guard with ID 0 as well, so its listeners still receive the event
    // below.
    m_trackRepository.update(media);
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackMediaUpdated, ReferenceCountedObjectPtr<ITrackMedia>(media));
}

// Returns the album the song shall have, possibly null, and leaves setting it to the caller.
// lookUp is only ever raised here: a true from the caller survives.
ReferenceCountedObjectPtr<Album> LibraryImp::chooseAlbum(const ReferenceCountedObjectPtr<Track>& song,
                                                         const ReferenceCountedObjectPtr<Artist>& artist,
                                                         const UpdateTrackMediaParams& params, bool& lookUp)
{
    std::string name = params.album;
    StringUtils::Trim(name);
    const bool canLookUp = !artist->Name().empty() && !params.title.empty();
    if (name.empty())
    {
        // An automatic relabel without an album name says nothing about the album, so the song
        // keeps its own. An empty name from the user clears the album and asks for a lookup
        // instead.
        if (!params.editedByUser)
            return song->getAlbum();
        lookUp = lookUp || canLookUp;
        return nullptr;
    }
    ReferenceCountedObjectPtr<Album> album = m_albumRepository.getByName(artist, name);
    // Another artist's album of that name stays theirs; one without artist is adopted as it is.
    if (album != nullptr && album->getArtist() != nullptr && album->getArtist().get() != artist.get())
        album = nullptr;
    if (album != nullptr)
    {
        // The year is written only to an album that belongs to this artist; an adopted album
        // without artist keeps its year.
        if (album->getArtist() != nullptr)
        {
            album->setYear(params.year);
            m_albumRepository.update(album);
        }
        return album;
    }
    // Reached when no album of that name can be used. The new one is inserted before it is
    // returned, so its row exists when the caller writes the song that refers to it.
    lookUp = lookUp || canLookUp;
    album = new Album();
    album->setName(name);
    album->setYear(params.year);
    album->setArtist(artist);
    m_albumRepository.insert(album);
    return album;
}

// Needs song and oldTrack to be different tracks: with the same one, the removal would undo the
// addition just before it. The removal also has to come before the count below, or the old track
// would never look empty.
void LibraryImp::moveMediaToSong(const ReferenceCountedObjectPtr<TrackMedia>& media,
                                 const ReferenceCountedObjectPtr<Track>& song,
                                 const ReferenceCountedObjectPtr<Track>& oldTrack)
{
    media->setTrack(song.get());
    song->addTrackMedia(media);
    if (oldTrack != nullptr)
        oldTrack->removeTrackMedia(media);
    m_trackRepository.update(media);
    m_trackRepository.updateTrackRefsWithTrack(song, media);
    // A track whose only media took another song's labels (a recording's first title) is left with nothing.
    if (oldTrack != nullptr && oldTrack->getTrackMediaCount() == 0)
        m_trackRepository.purgeTrack(oldTrack);
}

// Labels are not edited in place: the media moves to the song that carries them, which is created
// if there is none. Going from title "X" to "Y" leaves "X" untouched for its other media, and it
// is purged if there are none. Unchanged labels find the old track again, and nothing moves.
void LibraryImp::doUpdateTrackMediaContent(ReferenceCountedObjectPtr<TrackMedia> media, UpdateTrackMediaParams params)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (media == nullptr)
        return;
    // Not stored yet: it is stored under its latest title when its finish asks again.
    const auto pending = m_unregisteredMedia.find(media.get());
    if (pending != m_unregisteredMedia.end())
    {
        pending->second.artist = params.artist;
        pending->second.title = params.title;
        return;
    }
    if (params.editedByUser)
        media->setComments(params.comments);
    // This reference keeps the old track alive through the move and a possible purge, as its name
    // and its event are still needed afterwards.
    const ReferenceCountedObjectPtr<Track> oldTrack = media->getTrack();
    const ReferenceCountedObjectPtr<Artist> artist = findOrInsertArtist(params.artist);
    const std::string oldName = songName(oldTrack);

    bool lookUp = false;
    ReferenceCountedObjectPtr<Track> song = m_trackRepository.getTrackByArtistTitle(artist, params.title);
    if (song != nullptr)
    {
        // An automatic relabel knows nothing of these; the user's values stay.
        if (params.editedByUser)
        {
            song->setGenre(params.genre);
            song->setRating(params.rating);
            song->setTrackNumber(params.trackNumber);
            m_trackRepository.update(song);
        }
    }
    else
    {
        song = new Track();
        song->setTitle(params.title);
        song->setArtist(artist);
        song->setGenre(params.genre);
        song->setRating(params.rating);
        song->setTrackNumber(params.trackNumber);
        m_trackRepository.insert(song);
        lookUp = true;
    }

    const ReferenceCountedObjectPtr<Album> album = chooseAlbum(song, artist, params, lookUp);
    // Two null albums compare equal, so a song that has none and gets none is not written again.
    if (album.get() != song->getAlbum().get())
    {
        song->setAlbum(album);
        m_trackRepository.update(song);
    }

    // Compares objects, not labels. Media that had no track counts as moved.
    const bool moved = song.get() != oldTrack.get();
    if (!moved)
    {
        if (!media->getFilename().empty())
            m_trackRepository.update(media);
    }
    else
    {
        moveMediaToSong(media, song, oldTrack);
        const std::string newName = songName(song);
        if (params.trackSource != nullptr && oldTrack != nullptr && oldName != newName)
            m_logProvider.logTrackRenamed(params.trackSource, oldName, newName);
    }

    if (!m_thread.isStopped())
    {
        // At most one of the two providers gets work: the artwork is requested directly only when
        // no metadata lookup is due.
        if (lookUp)
            m_musicBrainzProvider->appendWork(song, media);
        else if (song->getAlbum() != nullptr && params.editedByUser)
        {
            AlbumArtProvider::WorkPtr work = new AlbumArtProvider::Work();
            work->artist = song->getArtist();
            work->album = song->getAlbum();
            work->track = song;
            work->media = media;
            work->artistName = params.artist;
            work->title = params.title;
            m_albumArtProvider->appendWork(work);
        }
    }

    raiseScriptingEventGuarded("TrackChanged", media);
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackMediaUpdated, ReferenceCountedObjectPtr<ITrackMedia>(media));
    if (!moved)
        return;
    if (oldTrack != nullptr)
        m_listeners.queue(&ILibrary::Listener::onLibraryTrackUpdated, ReferenceCountedObjectPtr<ITrack>(oldTrack));
    const auto& live = m_trackRepository.getLiveStreamingTrackRef();
    // Both sides are compared as ITrackMedia pointers, so the same object gives the same address.
    // If the live entry plays this media, its new song is announced too.
    if (live != nullptr && live->getITrackMedia().get() == static_cast<ITrackMedia*>(media.get()))
        m_listeners.queue(&ILibrary::Listener::onLibraryTrackUpdated, ReferenceCountedObjectPtr<ITrack>(song));
}

// Tells whether the media has a row, after a last attempt for one still waiting.
bool LibraryImp::registerAtFinish(const ReferenceCountedObjectPtr<TrackMedia>& media)
{
    const auto pending = m_unregisteredMedia.find(media.get());
    if (pending == m_unregisteredMedia.end())
        return media->getTrackMediaID() != 0;
    // A copy, because doAddTrackMedia erases the map entry before it uses the values passed to it.
    const PendingRegistration registration = pending->second;
    runGuarded("doAddTrackMedia",
               [&]
               {
                   doAddTrackMedia(media, registration.trackList, registration.artist, registration.title,
                                   registration.allowDuplicate, registration.lookUpMetadata);
               });
    // The ID decides, not whether the call threw: a recording that was stored but whose events
    // failed counts as registered.
    if (media->getTrackMediaID() != 0)
        return true;
    // The failed attempt has put the entry back, and no further attempt follows.
    m_unregisteredMedia.erase(media.get());
    CTracer::Instance()->Write(CTracer::ERROR,
                               "The recording %s could not be stored in the library; its file is removed",
                               media->getFile().getFullPathName().c_str());
    if (isInMediasFolder(media->getFilename()))
        media->removeFiles();
    return false;
}

void LibraryImp::doFinishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                                    ReferenceCountedObjectPtr<TrackList> trackList)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (media == nullptr || !registerAtFinish(media))
        return;
    m_trackRepository.update(media);
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackMediaUpdated, ReferenceCountedObjectPtr<ITrackMedia>(media));

    ReferenceCountedObjectPtr<TrackRef> ref;
    if (trackList != nullptr)
    {
        // The list is locked for reading only during this search; ref keeps the entry found beyond
        // it. If the media is listed twice, the first entry is taken.
        TrackList::SharedState::ReadAccess state(trackList->getState());
        for (auto& candidate : state->trackRefs)
            if (candidate.getITrackMedia().get() == static_cast<ITrackMedia*>(media.get()))
            {
                ref = &candidate;
                break;
            }
    }

    using Proposal = std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>;
    // One of three outcomes applies: proposed for removal as a duplicate, proposed because the
    // media should be deleted, or kept with a cue sheet. Removal is only proposed to the
    // listeners, not done here. Pinning protects against the first outcome, not the second.
    if (Options::NoDuplicatesInPlaylists() && ref != nullptr && !ref->getPinned() && ref->getIsDuplicateInTrackList())
        m_listeners.queue(&ILibrary::Listener::onLibraryShouldRemoveTrackRefs,
                          Proposal { { ref, Resources::Translate("Already in playlist") } });
    else if (media->shouldBeDeleted())
    {
        if (ref != nullptr)
            m_listeners.queue(&ILibrary::Listener::onLibraryShouldRemoveTrackRefs, Proposal { { ref, std::string() } });
    }
    else
    {
        writeCueSheetInStorage(media);
        if (ref != nullptr)
            m_logProvider.logTrackRefRecodingFinished(ref);
    }

    // Independent of the outcome above: a reference proposed for removal is reported too. Exactly
    // 60 seconds is enough.
    if (ref != nullptr && media->getLengthInSeconds() >= activityMinimumSeconds)
        m_voteProvider.LogActivity(finishedListeningActivity, VoteProvider::TrackRefPtr(ref));

    raiseScriptingEventGuarded("TrackChanged", media);
}

void LibraryImp::doUpdateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia> media, int32_t status)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Null and other implementations of ITrackMedia both give null here and are ignored.
    ReferenceCountedObjectPtr<TrackMedia> libraryMedia = dynamic_cast<TrackMedia*>(media.get());
    if (libraryMedia == nullptr)
        return;
    // Set before the check in doUpdateTrackMedia, so a recording without a row still holds the
    // status in memory.
    libraryMedia->setPlayStatus(status);
    doUpdateTrackMedia(libraryMedia);
}

void LibraryImp::doTrimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t inSample, int64_t outSample)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    ReferenceCountedObjectPtr<TrackMedia> libraryMedia = dynamic_cast<TrackMedia*>(media.get());
    if (libraryMedia == nullptr)
        return;
    // The range must not be empty: in 100 with out 100 is refused, in 0 with out 1 is accepted.
    if (inSample < 0 || inSample >= outSample)
    {
        CTracer::Instance()->Write(CTracer::WARNING, "trimTrackMedia: in point %lld not before out point %lld",
                                   static_cast<long long>(inSample), static_cast<long long>(outSample));
        return;
    }
    // Both comparisons are made before either point moves, so the second does not depend on what
    // the first update changes.
    const bool moveIn = inSample != libraryMedia->getInSample();
    const bool moveOut = outSample != libraryMedia->getOutSample();
    if (moveIn)
        libraryMedia->updateBeginFromSamplePos(primingFrames, inSample);
    if (moveOut)
        libraryMedia->updateEndFromSamplePos(outSample);
    // Unchanged points leave the media unmarked, with no write, script event or listener event.
    if (!moveIn && !moveOut)
        return;
    libraryMedia->setTrimmed(true);
    m_trackRepository.update(libraryMedia);
    writeCueSheetInStorage(libraryMedia);
    raiseScriptingEventGuarded("TrackChanged", libraryMedia);
    m_listeners.queue(&ILibrary::Listener::onLibraryTrackMediaUpdated,
                      ReferenceCountedObjectPtr<ITrackMedia>(libraryMedia));
}

} // namespace oc
