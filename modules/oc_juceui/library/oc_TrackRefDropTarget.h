#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class ITrackView;
class TrackList;

// What the lists of tracks share as drop targets for dragged track references: the marker under the row a
// drop goes after (the last row below the rows), and the drop itself, after the nearest row that does not
// move (trackDropAnchor) or, below the rows, at the end of the list the owner names. Message thread only.
class TrackRefDropTarget : public juce::DragAndDropData::Target
{
public:
    // The list is the one the rows are in; it is asked only once drags come.
    explicit TrackRefDropTarget(juce::ListBox& list);

    using juce::DragAndDropData::Target::isInterestedInDragSource;
    using juce::DragAndDropData::Target::itemDragEnter;
    using juce::DragAndDropData::Target::itemDragExit;
    using juce::DragAndDropData::Target::itemDragMove;
    using juce::DragAndDropData::Target::itemDropped;
    bool isInterestedInDragSource(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDragEnter(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDragMove(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDragExit(juce::DragAndDropData& data, const SourceDetails& details) override;
    void itemDropped(juce::DragAndDropData& data, const SourceDetails& details) override;

    // The row under which the drop marker shows; -1 for none.
    void setTargetRow(int row);
    int getTargetRow() const { return targetRow; }

protected:
    virtual bool takesTrackRefDrops() const { return true; }
    // The view of the rows; none takes no drop.
    virtual ITrackView* dropTrackView() const = 0;
    // The list a drop below the rows goes to the end of; none drops nothing there.
    virtual ReferenceCountedObjectPtr<TrackList> dropEndTrackList() const = 0;

private:
    int rowCount() const;
    void updateTargetRow(juce::DragAndDropData& data, juce::Point<int> position);

    juce::ListBox& rows;
    int targetRow = -1;
};

} // namespace oc
