/*
 * Works out from a playlist's length, the position of the current reference and the pinned flags
 * whether a source may add recordings and which entries should go. Both operations start from a
 * snapshot of the list and count against the same limit, the maximum plus one slot per feed.
 * getStates only answers questions; collectPurge returns references with their reasons and leaves
 * the removal itself to its caller.
 */
#include "oc_engine/core/oc_PlaylistLimits.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_TrackList.h"

#include <algorithm>
#include <vector>

namespace oc
{

namespace
{
const int32_t kSlotsPerFeed = 5;

struct Snapshot
{
    std::vector<const TrackRef*> refs;
    int32_t index = -1; // of the current reference
};

// Only for use while the list's lock is held.
Snapshot snapshotOf(const TrackList::TrackRefList& refs, const ITrackRef* current)
{
    Snapshot snapshot;
    for (const TrackRef& ref : refs)
    {
        if (current != nullptr && static_cast<const ITrackRef*>(&ref) == current)
            snapshot.index = static_cast<int32_t>(snapshot.refs.size());
        snapshot.refs.push_back(&ref);
    }
    return snapshot;
}

// Unpinned references among the first `before`, counted until free plus the count exceeds the bound.
int32_t countRemovable(const Snapshot& snapshot, int32_t before, int32_t free, int32_t bound)
{
    // Counting ends one past the bound, which is enough for the callers' comparisons and spares a
    // walk through a long list.
    int32_t count = 0;
    for (int32_t i = 0; i < before && free + count <= bound; ++i)
        if (!snapshot.refs[static_cast<size_t>(i)]->getPinned())
            ++count;
    return count;
}
} // namespace

PlaylistLimits::Settings PlaylistLimits::current()
{
    Settings settings;
    settings.maximum = Options::MaximumNowPlayingCount();
    settings.minimum = Options::MinimumNowPlayingCount();
    settings.history = Options::MinimumNowPlayingHistory();
    return settings;
}

void PlaylistLimits::getStates(const TrackList* list, const ITrackRef* current, int32_t feedCount, bool running,
                               const Settings& settings, bool& room, bool& overMaximum)
{
    Snapshot snapshot;
    if (list != nullptr)
    {
        TrackList::SharedState::ReadAccess state(list->getState());
        snapshot = snapshotOf(state->trackRefs, current);
    }
    const int32_t count = static_cast<int32_t>(snapshot.refs.size());
    const int32_t index = snapshot.index;
    // Entries after the current one: 300 entries with the current at index 40 leave 259. It is 0
    // when nothing is played and -1 when the current reference is not in the list.
    const int32_t unplayed = current == nullptr ? 0 : (index < 0 ? -1 : count - index - 1);
    // With a maximum of 500, 3 feeds and 420 entries, 83 slots are free; a list beyond its limit
    // gives 0.
    const int32_t free = std::max(0, settings.maximum + feedCount - count);

    if (!running)
    {
        room = false;
        if (unplayed <= settings.minimum)
        {
            // Three feeds need 15 slots. With 10 free, five unpinned entries before the current
            // one make up the rest. At index 0 nothing precedes it, so too few free slots mean no
            // room.
            const int32_t need = kSlotsPerFeed * feedCount;
            if (free >= need || index < 0)
                room = true;
            else if (index > 0)
                room = free + countRemovable(snapshot, index, free, need) >= need;
        }
    }
    else
    {
        room = true;
        // With a history of 10 and 4 free slots, 6 unpinned entries before the current one make 10
        // and end the room; a seventh keeps it.
        if (current != nullptr && free + countRemovable(snapshot, std::max(index, 0), free, settings.history) <=
                                      settings.history)
            room = false;
    }
    overMaximum = count > settings.maximum + feedCount;
}

PlaylistLimits::Removals PlaylistLimits::collectPurge(const TrackList& list, const ITrackRef* current,
                                                      int32_t feedCount, const Settings& settings,
                                                      const std::string& sizeReason)
{
    Removals removals;
    TrackList::SharedState::ReadAccess state(list.getState());
    const Snapshot snapshot = snapshotOf(state->trackRefs, current);
    int32_t count = static_cast<int32_t>(snapshot.refs.size());
    const int32_t index = snapshot.index;
    const int32_t limit = settings.maximum + feedCount;
    // With the current entry at index 30 and a history of 10, only the first 20 may be visited. If
    // the current one is not in the list, the whole count takes the index's place.
    const int32_t removable = std::max(0, (index == -1 ? count : index) - settings.history);

    size_t position = 0;
    // Starts at the limit itself, where getStates does not yet report overMaximum: 503 entries at
    // a limit of 503 lose one. Pinned entries use up visits without lowering the count.
    if (removable > 0 && count >= limit)
    {
        int32_t visited = 0;
        while (position < snapshot.refs.size())
        {
            const TrackRef* ref = snapshot.refs[position++];
            ++visited;
            if (!ref->getPinned())
            {
                removals[ReferenceCountedObjectPtr<ITrackRef>(const_cast<TrackRef*>(ref))] = sizeReason;
                --count;
            }
            if (visited >= removable || count < limit)
                break;
        }
    }
    // Carries on where the size pass stopped, so a reference already collected keeps its
    // sizeReason.
    for (; position < snapshot.refs.size(); ++position)
    {
        if (static_cast<int32_t>(position) == index)
            continue;
        const TrackRef* ref = snapshot.refs[position];
        const ReferenceCountedObjectPtr<ITrackMedia> media = ref->getITrackMedia();
        if (media != nullptr && media->shouldBeDeleted())
            removals[ReferenceCountedObjectPtr<ITrackRef>(const_cast<TrackRef*>(ref))] = std::string();
    }
    return removals;
}

} // namespace oc
