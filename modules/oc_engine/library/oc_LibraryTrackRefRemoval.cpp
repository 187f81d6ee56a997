/*
 * Removes track references in two stages. A remove request only collects references and announces
 * them as wanted for removal; lists and rows stay untouched until the confirmed references come
 * back through deleteTrackRefsFromPlaylist. That call unlinks each reference from its list,
 * deletes its row and reports what was removed. The public calls post to the library's queue,
 * where the other methods run. Each reference travels with a reason string, which is logged on
 * deletion.
 */
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_data/general/oc_TrackRepository.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_services/providers/oc_LogProvider.h"

#include <utility>

namespace oc
{

// ---- Queued entry points

void LibraryImp::removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs)
{
    post("doRemoveTrackRefsFromPlaylist", &LibraryImp::doRemoveTrackRefsFromPlaylist, std::move(refs));
}

void LibraryImp::removeTrackRefsFromPlaylist(std::map<int64_t, std::string> trackRefIDs)
{
    post("doRemoveTrackRefsFromPlaylistByTrackRefIDs", &LibraryImp::doRemoveTrackRefsFromPlaylistByTrackRefIDs,
         std::move(trackRefIDs));
}

void LibraryImp::deleteTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs)
{
    post("doDeleteTrackRefsFromPlaylist", &LibraryImp::doDeleteTrackRefsFromPlaylist, std::move(refs));
}

// Reaches further than its argument: the references that share a media with the given ones are
// announced too, whichever list they sit in.
void LibraryImp::removeTrackRefsFromLibrary(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
{
    post("doRemoveTrackRefsFromLibrary", &LibraryImp::doRemoveTrackRefsFromLibrary, std::move(refs));
}

// ---- Announcing

void LibraryImp::doRemoveTrackRefsFromPlaylist(RemovalMap refs)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Only announced: the owner of playback moves off these references before it confirms.
    m_listeners.queue(&ILibrary::Listener::onLibraryWantRemoveTrackRefs, std::move(refs));
}

void LibraryImp::doRemoveTrackRefsFromPlaylistByTrackRefIDs(std::map<int64_t, std::string> trackRefIDs)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    RemovalMap refs;
    // Ids that do not resolve are left out. The map may end up empty and is announced all the
    // same.
    for (const auto& [trackRefID, reason] : trackRefIDs)
        if (const auto ref = m_trackRepository.getTrackRefByID(trackRefID))
            refs.emplace(ReferenceCountedObjectPtr<ITrackRef>(ref), reason);
    doRemoveTrackRefsFromPlaylist(std::move(refs));
}

void LibraryImp::doRemoveTrackRefsFromLibrary(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // May hold an id twice when two references share one media; the removal map below absorbs
    // that.
    std::vector<int64_t> mediaIDs;
    for (const auto& ref : refs)
        if (ref != nullptr)
            if (const auto media = ref->getITrackMedia())
                mediaIDs.push_back(media->getTrackMediaID());
    // Loading every list that uses one of the media puts all their references into the cache.
    if (!mediaIDs.empty())
        for (const auto& [sourceID, kind] : m_trackRepository.getTrackSourcesHoldingTrackMedia(mediaIDs))
        {
            TrackSourcePtr source;
            TrackListPtr list;
            doLoadTrackSource(sourceID, kind, source, list);
        }
    // Must follow the loading above, or references from lists not yet in the cache would be
    // missed. A reference found a second time changes nothing, since emplace leaves an existing
    // key alone.
    RemovalMap removal;
    for (const int64_t mediaID : mediaIDs)
        for (const auto& ref : m_trackRepository.getTrackRefsByTrackMediaID(mediaID))
            removal.emplace(ref, std::string());
    m_listeners.queue(&ILibrary::Listener::onLibraryWantRemoveTrackRefs, std::move(removal));
}

// ---- Confirmed deletion

void LibraryImp::doDeleteTrackRefsFromPlaylist(RemovalMap refs)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> removed;
    for (const auto& [iref, reason] : refs)
    {
        // Only the library's own references have a row and a list.
        const ReferenceCountedObjectPtr<TrackRef> ref = dynamic_cast<TrackRef*>(iref.get());
        if (ref == nullptr)
            continue;
        const auto list = ref->getTrackList();
        // False when the reference has no list or its list did not remove it.
        const bool unlinked = list != nullptr && list->removeTrackRef(ref);
        // The row goes even when an earlier request already took the reference out of its list.
        m_trackRepository.deleteTrackRef(ref);
        // Logs and reports only what this request itself unlinked, so confirming the same
        // reference twice gives one log entry, not two.
        if (!unlinked)
            continue;
        removed.emplace_back(iref);
        m_logProvider.logTrackRefRemoved(ref, reason);
    }
    // Sent once for the whole batch, even if nothing was unlinked.
    m_listeners.queue(&ILibrary::Listener::onLibraryRemoveTrackRefs, std::move(removed));
}

} // namespace oc
