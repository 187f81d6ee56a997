#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_LibraryData.h"

#include <string>
#include <vector>

namespace oc
{

// The library service's shared state (Library::State): the fixed trees, whether the library has loaded,
// and the active or resumed track source with its node, list and play-mode flags. Guarded by the
// library's recursive mutex, which every reader and writer holds.
struct LibraryState
{
    LibraryData data;
    bool loaded = false;
    bool trackSourceActivated = false;
    bool trackSourceResumed = false;
    ReferenceCountedObjectPtr<OVNode> activeNode;
    ReferenceCountedObjectPtr<OVTrackSource> resumedTrackSource;
    ReferenceCountedObjectPtr<OVTrackSource> activeTrackSource;
    ReferenceCountedObjectPtr<TrackList> activeTrackList;
    bool tracksOnly = false;
    bool live = false;
    bool splitStream = false;
    // The folders of media found unreadable so far, in the order found.
    std::vector<std::string> unreadableMediaFolders;
};

} // namespace oc
