#include "oc_basics/database/oc_ScopedSavepoint.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_FormatCharacters.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_services/providers/oc_LogProvider.h"

namespace oc
{

namespace
{

// Stored under this one name in every language, so that the lookup by name finds it again.
constexpr const char* unknownArtist = "Unknown Artist";

bool namesUnknownArtist(const std::string& name)
{
    return StringUtils::StartsWithCi(name, unknownArtist) ||
           StringUtils::StartsWithCi(name, Resources::Translate(unknownArtist));
}

} // namespace

ReferenceCountedObjectPtr<Artist> LibraryImp::findOrInsertArtist(const std::string& name, bool* inserted)
{
    const std::string stored = name.empty() ? std::string(unknownArtist) : name;
    ReferenceCountedObjectPtr<Artist> artist = m_artistRepository.getByName(stored);
    if (inserted != nullptr)
        *inserted = artist == nullptr;
    if (artist == nullptr)
    {
        artist = new Artist();
        artist->Name(stored);
        m_artistRepository.insert(artist);
    }
    return artist;
}

void LibraryImp::doAddTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                                 ReferenceCountedObjectPtr<TrackList> trackList, std::string artistText,
                                 std::string title, bool allowDuplicate, bool lookUpMetadata)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (media == nullptr)
        return;
    m_unregisteredMedia.erase(media.get());
    try
    {
        registerTrackMedia(media, trackList, artistText, title, allowDuplicate, lookUpMetadata);
    }
    catch (...)
    {
        // The recording goes on; its media is asked again when it is finished (the database may take it
        // then), and nothing it did not store keeps an ID. One stored whose events failed is not asked again.
        if (media->getTrackMediaID() == 0)
            m_unregisteredMedia[media.get()] = { media, trackList, artistText, title, allowDuplicate, lookUpMetadata };
        throw;
    }
}

void LibraryImp::registerTrackMedia(const ReferenceCountedObjectPtr<TrackMedia>& media,
                                    const ReferenceCountedObjectPtr<TrackList>& trackList,
                                    const std::string& artistText, const std::string& titleText, bool allowDuplicate,
                                    bool lookUpMetadata)
{
    // The rows of a new recording are written together: a process that dies between them would leave a
    // media without references, which the purge takes for unused and deletes with its file. Undone, the
    // write takes back the IDs of the track, media and references it stored.
    TrackRepository::Write write(m_trackRepository);
    bool newArtist = false;
    const std::string title = withoutFormatCharacters(titleText);
    const ReferenceCountedObjectPtr<Artist> artist =
        findOrInsertArtist(withoutFormatCharacters(artistText), &newArtist);
    ReferenceCountedObjectPtr<TrackRef> ref;
    ReferenceCountedObjectPtr<TrackRef> allTracksRef;
    try
    {
        ReferenceCountedObjectPtr<Track> track = m_trackRepository.getTrackByArtistTitle(artist, title);
        if (track != nullptr)
            lookUpMetadata = false;
        else
        {
            track = new Track();
            track->setTitle(title);
            track->setArtist(artist);
            m_trackRepository.insert(track);
        }

        media->setTrack(track.get());
        track->addTrackMedia(media);
        m_trackRepository.insert(media);

        ref = trackList != nullptr ? doAppendTrack(track, media, trackList, allowDuplicate) : nullptr;
        allTracksRef = m_trackRepository.addToAllTracksTrackList(media);
        write.release();
    }
    catch (...)
    {
        // Its row goes with the write: the cached artist would keep an ID that the next artist gets.
        if (newArtist)
            runGuarded("forgetting an artist not stored", [&] { m_artistRepository.remove(artist); });
        throw;
    }
    finishRegistration(media, ref, allTracksRef, artist, title, lookUpMetadata);
}

void LibraryImp::finishRegistration(const ReferenceCountedObjectPtr<TrackMedia>& media,
                                    const ReferenceCountedObjectPtr<TrackRef>& ref,
                                    const ReferenceCountedObjectPtr<TrackRef>& allTracksRef,
                                    const ReferenceCountedObjectPtr<Artist>& artist, const std::string& title,
                                    bool lookUpMetadata)
{
    if (ref != nullptr)
        m_listeners.queue(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>(ref));
    if (allTracksRef != nullptr)
        m_listeners.queue(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>(allTracksRef));

    if (lookUpMetadata && !artist->Name().empty() && !title.empty() && !namesUnknownArtist(artist->Name()) &&
        !m_thread.isStopped())
        m_musicBrainzProvider->appendWork(ReferenceCountedObjectPtr<Track>(media->getTrack()), media);

    raiseScriptingEventGuarded("TrackChanged", media);

    if (ref != nullptr)
        m_logProvider.logTrackRefAdded(ref);
}

ReferenceCountedObjectPtr<TrackRef> LibraryImp::doAppendTrack(ReferenceCountedObjectPtr<Track> track,
                                                              ReferenceCountedObjectPtr<TrackMedia> media,
                                                              ReferenceCountedObjectPtr<TrackList> trackList,
                                                              bool allowDuplicate)
{
    const bool duplicate = trackList->getContainsTrack(track.get());
    if (duplicate && !allowDuplicate)
        return nullptr;
    const ReferenceCountedObjectPtr<TrackRef> ref = trackList->addTrack(track, media);
    m_trackRepository.insert(ref);
    ref->setIsDuplicateInTrackList(duplicate);
    return ref;
}

void LibraryImp::raiseScriptingEvent(const std::string& eventName, ReferenceCountedObjectPtr<TrackMedia> media)
{
    std::string error;
    if (!m_scriptEngine->eval("var track = require('track');", error))
        OC_THROW("Loading track module failed: %s", error.c_str());
    if (!m_scriptEngine->attachNativeInstance("track", static_cast<ITrackMedia*>(media.get()), error))
        OC_THROW("Attaching native instance to track module failed: %s", error.c_str());
    // Only constant text goes into the source: the media reaches the script as the module's instance.
    if (!m_scriptEngine->eval("library.on('" + eventName + "').broadcast(track);", error))
        OC_THROW("Couldn't broadcast %s event to library plugin: %s", eventName.c_str(), error.c_str());
}

void LibraryImp::raiseScriptingEventGuarded(const std::string& eventName, ReferenceCountedObjectPtr<TrackMedia> media)
{
    // A failing plugin must not keep the rows and events of the operation from following.
    runGuarded("raiseScriptingEvent", [&] { raiseScriptingEvent(eventName, media); });
}

} // namespace oc
