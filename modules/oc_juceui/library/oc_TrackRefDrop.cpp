/*
 * Builds the data for dragging track references and finds the place where a drop of them belongs.
 * A drag starts with startTrackRefDrag or trackRefsOfRows and is packed by
 * trackRefsDragDescription; on the drop, trackDropAnchor uses droppedTrackRefsHold to pass over
 * rows that are themselves being moved.
 */
#include "oc_juceui/library/oc_TrackRefDrop.h"

#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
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
                           // An ID of 0 never matches, so two separate objects that both have 0
                           // count as different references.
                           return held != nullptr && ref != nullptr && ref->getTrackRefID() != 0 &&
                                  held->getTrackRefID() == ref->getTrackRefID();
                       });
}

ReferenceCountedObjectPtr<ITrackRef> trackDropAnchor(ITrackView& view, int row, const DroppedTrackRefs& dropped)
{
    // Dropping rows 2 and 3 onto row 3 skips both and anchors at row 1. Dropping rows 0 and 1 onto
    // row 1 finds no anchor.
    for (int r = row; r >= 0; --r)
        if (auto* entry = view.getEntry(r))
        {
            auto ref = entry->getITrackRef();
            if (ref != nullptr && !droppedTrackRefsHold(dropped, ref))
                return ref;
        }
    return nullptr;
}

DroppedTrackRefs trackRefsOfRows(ITrackView& view, const juce::SparseSet<int>& rows)
{
    DroppedTrackRefs refs;
    for (int i = 0; i < rows.size(); ++i)
    {
        // The index runs over the selected rows: for the selection 2, 3, 7 the index 2 gives row
        // 7.
        const int row = rows[i];
        if (row < 0 || row >= view.getEntryCount())
            continue;
        if (auto* entry = view.getEntry(row))
            if (auto ref = entry->getITrackRef())
                refs.push_back(ref);
    }
    return refs;
}

juce::var trackRefsDragDescription(const DroppedTrackRefs& refs, juce::Component& list)
{
    if (refs.empty())
        return {};
    auto* data = new juce::DragAndDropData();
    data->add(refs);
    data->add(&list);
    return juce::var(data);
}

void startTrackRefDrag(juce::Component& row, juce::Component& list, const ReferenceCountedObjectPtr<ITrackRef>& ref,
                       bool listIsLive)
{
    if (ref == nullptr)
        return;
    const auto media = ref->getITrackMedia();
    if (media == nullptr)
        return;
    if (listIsLive && !media->getWritingHasFinished())
        return;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&row);
    // Without a drag container above the row there is nothing to run the drag.
    if (container == nullptr || container->isDragAndDropActive())
        return;
    // With no image given, JUCE draws the row itself as the drag image.
    container->startDragging(trackRefsDragDescription({ ref }, list), &row, juce::ScaledImage(), false);
}

} // namespace oc
