/*
 * Follows a drag of track references over a list box and inserts them into the view on the drop.
 * Enter and move events keep targetRow up to date for the marker; itemDropped clears it and works
 * out the row again from the drop position.
 */
#include "oc_juceui/library/oc_TrackRefDropTarget.h"

#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/library/oc_TrackRefDrop.h"

#include <algorithm>

namespace oc
{

TrackRefDropTarget::TrackRefDropTarget(juce::ListBox& list) : rows(list) {}

int TrackRefDropTarget::rowCount() const
{
    auto* view = dropTrackView();
    return view != nullptr ? view->getEntryCount() : 0;
}

void TrackRefDropTarget::setTargetRow(int row)
{
    // Move events come in for every small motion; the list is repainted only when the row changes.
    if (row == targetRow)
        return;
    targetRow = row;
    rows.repaint();
}

bool TrackRefDropTarget::isInterestedInDragSource(juce::DragAndDropData& data, const SourceDetails&)
{
    // Passing null only asks whether the data holds references, without copying them out.
    return takesTrackRefDrops() && data.find<DroppedTrackRefs>(nullptr);
}

void TrackRefDropTarget::updateTargetRow(juce::DragAndDropData& data, juce::Point<int> position)
{
    const bool holdsRefs = data.find<DroppedTrackRefs>(nullptr);
    const int count = rowCount();
    const int row = rows.getRowContainingPosition(position.x, position.y);
    if (row >= 0 && row < count)
        setTargetRow(holdsRefs ? row : -1);
    else
        setTargetRow(holdsRefs && count > 0 ? count - 1 : -1);
}

void TrackRefDropTarget::itemDragEnter(juce::DragAndDropData& data, const SourceDetails& details)
{
    updateTargetRow(data, details.localPosition);
}

void TrackRefDropTarget::itemDragMove(juce::DragAndDropData& data, const SourceDetails& details)
{
    updateTargetRow(data, details.localPosition);
}

void TrackRefDropTarget::itemDragExit(juce::DragAndDropData&, const SourceDetails&)
{
    setTargetRow(-1);
}

void TrackRefDropTarget::itemDropped(juce::DragAndDropData& data, const SourceDetails& details)
{
    // Comes first so that no early return below leaves the marker standing.
    setTargetRow(-1);
    auto* view = dropTrackView();
    if (!takesTrackRefDrops() || view == nullptr)
        return;
    DroppedTrackRefs refs;
    if (!data.find(&refs) || refs.empty())
        return;
    const int row = rows.getRowContainingPosition(details.localPosition.x, details.localPosition.y);
    if (row >= 0 && row < rowCount())
    {
        auto anchor = trackDropAnchor(*view, row, refs);
        // Every row from the target upwards is being dragged, so nothing is moved.
        if (anchor == nullptr)
            return;
        // Each reference goes directly after the anchor: in reverse they end in the dragged order.
        std::reverse(refs.begin(), refs.end());
        // For A, B, C dropped on X the order is C, B, A: first X C, then X B C, then X A B C.
        view->insertTracksAfterAskOnDuplicates(refs, anchor, true);
        return;
    }
    const auto list = dropEndTrackList();
    if (list == nullptr)
        return;
    view->appendTracksAskOnDuplicates(refs, list->getOwner(), true);
}

} // namespace oc
