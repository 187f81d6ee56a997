#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"

#include <vector>

namespace oc
{

// The menu of actions on selected track references: a root named after the selection with the actions
// below it in groups, each enabled by the state of the references and of the playing source. Built on
// the caller's thread; reads only its arguments.
class TrackActions
{
public:
    using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;

    // playingSource may be null. An empty selection, or one whose first reference has no list or no
    // owner, gives only the disabled shop entry and the disabled "Delete".
    static ReferenceCountedObjectPtr<OVNode> build(const std::vector<RefPtr>& refs,
                                                   const ReferenceCountedObjectPtr<OVTrackSource>& playingSource);
};

} // namespace oc
