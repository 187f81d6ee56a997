/*
 * Walks the loaded references once, in their loaded order, removing unplayable ones and handing
 * the current role forward past each removed holder.
 */
#include "oc_data/general/oc_LoadedTrackRefs.h"

namespace oc
{

ReferenceCountedObjectPtr<TrackRef> dropUnplayableTrackRefs(TrackList& list, const std::vector<LoadedTrackRef>& loaded,
                                                            int64_t currentTrackRefID,
                                                            std::vector<ReferenceCountedObjectPtr<TrackRef>>& dropped)
{
    ReferenceCountedObjectPtr<TrackRef> current;
    int64_t currentID = currentTrackRefID;
    bool takeNext = false;
    for (const LoadedTrackRef& entry : loaded)
    {
        // Comes before the absent check, so a reference whose media is out of reach can still
        // become current.
        if (takeNext || entry.trackRefID == currentID)
        {
            current = entry.ref;
            currentID = entry.trackRefID;
            takeNext = false;
        }
        if (entry.mediaAbsent)
            continue;
        if (entry.media == nullptr || entry.media->shouldBeDeleted())
        {
            if (entry.trackRefID == currentID)
            {
                // With 4 current and both 4 and 5 unplayable, 5 takes over, goes too, and 6 is
                // returned; null when none follows.
                current = nullptr;
                takeNext = true;
            }
            list.removeTrackRef(entry.ref);
            dropped.push_back(entry.ref);
        }
    }
    return current;
}

} // namespace oc
