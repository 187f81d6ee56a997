#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"

#include <cstdint>

namespace oc
{

// The arguments of an activation with an already loaded source and list, as one queued value.
struct SetLoadedTrackSourceActiveParams
{
    ReferenceCountedObjectPtr<IOVNode> node;
    ReferenceCountedObjectPtr<OVTrackSource> source;
    ReferenceCountedObjectPtr<TrackList> list;
    ReferenceCountedObjectPtr<ITrackRef> ref;
    int64_t position = -1;
    bool play = false;
    bool tracksOnly = false;
    bool live = false;
    bool splitStream = false;
};

} // namespace oc
