// One purge step: an all-tracks reference and an unused media at most, and a metadata search when idle.

#include "oc_data/general/oc_Track.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_engine/library/oc_LibraryImp.h"

namespace oc
{

bool LibraryImp::purgeUnusedEntry()
{
    // The reference goes when the owner of playback confirms its removal, not here.
    const ReferenceCountedObjectPtr<TrackRef> ref = m_trackRepository.getOrPurgeUnusedTrackRefOfAllTracksTracklist();
    if (ref != nullptr)
        m_listeners.queue(&ILibrary::Listener::onLibraryWantRemoveTrackRefs,
                          RemovalMap { { ReferenceCountedObjectPtr<ITrackRef>(ref), std::string() } });
    const bool mediaPurged = m_trackRepository.purgeUnusedTrackMedia();
    handOverIdleMetadataSearch();
    return ref != nullptr || mediaPurged;
}

void LibraryImp::handOverIdleMetadataSearch()
{
    if (m_musicBrainzProvider->hasWork() || m_albumArtProvider->hasWork())
        return;
    const TrackPtr track = m_trackRepository.getTrackForMetadataSearch();
    if (track != nullptr && !isStopping())
        m_musicBrainzProvider->appendWork(track, nullptr);
}

} // namespace oc
