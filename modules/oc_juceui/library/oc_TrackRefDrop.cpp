#include "oc_juceui/library/oc_TrackRefDrop.h"

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/library/oc_ITrackView.h"

#include <algorithm>

namespace oc
{

bool droppedTrackRefsHold(const DroppedTrackRefs& dropped, const ReferenceCountedObjectPtr<ITrackRef>& ref)
{
    return std::any_of(dropped.begin(), dropped.end(),
                       [&](const ReferenceCountedObjectPtr<ITrackRef>& held)
                       {
                           if (held == ref)
                               return true;
                           return held != nullptr && ref != nullptr && ref->getTrackRefID() != 0 &&
                                  held->getTrackRefID() == ref->getTrackRefID();
                       });
}

ReferenceCountedObjectPtr<ITrackRef> trackDropAnchor(ITrackView& view, int row, const DroppedTrackRefs& dropped)
{
    for (int r = row; r >= 0; --r)
        if (auto* entry = view.getEntry(r))
        {
            auto ref = entry->getITrackRef();
            if (ref != nullptr && !droppedTrackRefsHold(dropped, ref))
                return ref;
        }
    return nullptr;
}

} // namespace oc
