#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace juce
{
class Component;
}

namespace oc
{

class ITrackRef;
class ITrackView;

using DroppedTrackRefs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;

// Whether the reference is among the dropped ones: the same object, or the same stored reference.
bool droppedTrackRefsHold(const DroppedTrackRefs& dropped, const ReferenceCountedObjectPtr<ITrackRef>& ref);

// The reference a drop on the view's row goes after. A dropped reference cannot be its own anchor: the library
// would unlink it first and put it, with all inserted after it, at the end. The nearest row at or above the
// row that stays in place anchors instead; none when there is no such row.
ReferenceCountedObjectPtr<ITrackRef> trackDropAnchor(ITrackView& view, int row, const DroppedTrackRefs& dropped);

// The references of the view's rows in the rows' order, leaving out rows past its end and rows without one.
DroppedTrackRefs trackRefsOfRows(ITrackView& view, const juce::SparseSet<int>& rows);

// What a drag of the references carries: them and the list they come from. Nothing for no reference.
juce::var trackRefsDragDescription(const DroppedTrackRefs& refs, juce::Component& list);

// Drags the row's reference with the list as the drag's source. Only a reference with media moves, never a
// recording still being written while the list plays live, and never while another drag runs.
void startTrackRefDrag(juce::Component& row, juce::Component& list, const ReferenceCountedObjectPtr<ITrackRef>& ref,
                       bool listIsLive);

} // namespace oc
