#pragma once

#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_data/general/oc_TrackRef.h"

#include <cstdint>
#include <vector>

namespace oc
{

// A reference as a list's load met it, with what the load found out about its media.
struct LoadedTrackRef
{
    ReferenceCountedObjectPtr<TrackRef> ref;
    ReferenceCountedObjectPtr<TrackMedia> media;
    int64_t trackRefID = 0;
    bool mediaAbsent = false; // behind a folder that is not there or a file that cannot be reached
};

// Takes out of the list the references whose media is missing or due for deletion (a media behind an absent
// folder or an unreachable file is left as it is), adding them to dropped. Returns the current reference:
// the one loaded as currentTrackRefID, or the next one kept when that one went.
ReferenceCountedObjectPtr<TrackRef> dropUnplayableTrackRefs(TrackList& list, const std::vector<LoadedTrackRef>& loaded,
                                                            int64_t currentTrackRefID,
                                                            std::vector<ReferenceCountedObjectPtr<TrackRef>>& dropped);

} // namespace oc
