// The playlist bounds of the stream manager's recording sources and the library events that re-check them.
#include "oc_engine/core/oc_PlaylistLimits.h"
#include "oc_engine/core/oc_StreamManagerImpl.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_TrackList.h"

namespace oc
{

void StreamManagerImpl::doGetPlaylistStates(const Entry& entry, bool& room, bool& overMaximum) const
{
    // The cast yields null for an absent list or one of another type, and getStates is handed that
    // null.
    const auto* list = dynamic_cast<const TrackList*>(entry.trackList.get());
    const int32_t feedCount = entry.trackSource != nullptr ? entry.trackSource->getFeedCount() : 0;
    PlaylistLimits::getStates(list, entry.trackRef.get(), feedCount, !entry.stopped, PlaylistLimits::current(), room,
                              overMaximum);
}

void StreamManagerImpl::doPurgePlaylistEntries(const Entry& entry)
{
    // Live and tracks-only entries are exempt from the playlist limits, so their lists are left
    // alone; a stopped recording entry is still purged.
    if (entry.trackSource == nullptr || entry.live || entry.tracksOnly)
        return;
    if (!entry.trackSource->isPersonalRadio() && !entry.trackSource->isRadioStation())
        return;
    const auto* list = dynamic_cast<const TrackList*>(entry.trackList.get());
    if (list == nullptr)
        return;
    // The current track and the feed count go in with the limits, so the purge and the room test
    // of doGetPlaylistStates are decided from the same inputs.
    PlaylistLimits::Removals removals =
        PlaylistLimits::collectPurge(*list, entry.trackRef.get(), entry.trackSource->getFeedCount(),
                                     PlaylistLimits::current(), Resources::Translate("Maximum playlist size exceeded"));
    if (!removals.empty() && library != nullptr)
        library->removeTrackRefsFromPlaylist(removals);
}

void StreamManagerImpl::onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref)
{
    if (ref == nullptr)
        return;
    const ReferenceCountedObjectPtr<ITrackList> list = ref->getITrackList();
    const Entry entry = doGetActiveTrackSourceByTrackList(list.get());
    if (entry.trackSource == nullptr)
        return;
    // Purge before the rules: the excess is handed to the library before the room test decides
    // whether recording pauses.
    doPurgePlaylistEntries(entry);
    if (doPauseOrResumeActiveTrackSource(entry))
        raiseStreamManagerStateChanged();
}

void StreamManagerImpl::onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
{
    // Collects one entry per source, so removing 50 refs of one list leads to one purge and one
    // rule check, not 50. The raw key stays valid because the stored entry holds the source.
    std::map<const OVTrackSource*, Entry> touched;
    for (const auto& ref : refs)
    {
        if (ref == nullptr)
            continue;
        const ReferenceCountedObjectPtr<ITrackList> list = ref->getITrackList();
        const Entry entry = doGetActiveTrackSourceByTrackList(list.get());
        if (entry.trackSource != nullptr)
            touched[entry.trackSource.get()] = entry;
    }
    bool changed = false;
    for (const auto& [key, entry] : touched)
    {
        doPurgePlaylistEntries(entry);
        if (doPauseOrResumeActiveTrackSource(entry))
            changed = true;
    }
    // One notification for the whole batch, and none when the entries kept their state.
    if (changed)
        raiseStreamManagerStateChanged();
}

} // namespace oc
