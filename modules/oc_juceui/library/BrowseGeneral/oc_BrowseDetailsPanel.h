#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/library/oc_NavigationTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class BrowseDetailsLookup;

// The result of a browse query as a list: one row per entry of the result's list view, by node kind, and a
// pager row at the end of a page. With a binding that allows it, rows are dragged to reorder the favourites:
// the list itself works out the gap between rows under the pointer and hands the drop to the root item.
// Message thread only.
class BrowseDetailsPanel : public NavigationTree, public ILibrary::Listener
{
public:
    BrowseDetailsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library);
    ~BrowseDetailsPanel() override;

    virtual ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() = 0;
    virtual bool getAllowDragAndDrop() { return false; }
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                               ReferenceCountedObjectPtr<IOVNode> preparedNode) override;

    juce::TreeViewItem* createEntry(int index) override;
    void aboutToClose() override;

    bool isInterestedInDragSource(const SourceDetails& details) override;
    void itemDragEnter(const SourceDetails& details) override;
    void itemDragMove(const SourceDetails& details) override;
    void itemDragExit(const SourceDetails& details) override;
    void itemDropped(const SourceDetails& details) override;
    void paintOverChildren(juce::Graphics& g) override;

    // Asks the library for the personal radios the station may join; the call-out opens next to the anchor
    // when the answer comes, unless the anchor has gone meanwhile.
    void showAddToStationListDialog(juce::Component* anchor, ReferenceCountedObjectPtr<IOVNodeData> station);

    // The gap between rows at a point of the list: k over the upper half of row k, k + 1 over its lower
    // half, the number of rows below them all.
    int insertionGapAt(juce::Point<int> position) const;
    // The gap the insertion marker shows; -1 while nothing is dragged over the list.
    int getShownInsertionGap() const { return shownGap; }
    bool isListeningToLibrary() const { return listeningToLibrary; }

private:
    void showInsertionGap(int gap);
    void forgetPendingStation();

    ReferenceCountedObjectPtr<IOVNodeData> pendingStation;
    // The row that asked may be deleted by a refresh or a scroll while the answer is queued.
    juce::Component::SafePointer<juce::Component> pendingAnchor;
    bool listeningToLibrary = false;
    int shownGap = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseDetailsPanel)
};

} // namespace oc
