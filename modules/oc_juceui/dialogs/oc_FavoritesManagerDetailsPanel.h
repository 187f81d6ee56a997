#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The favourites manager's list: every favourite as a row that can be dragged to a new place. The list runs
// its own queries, and each one it reports started to the navigation model it also reports finished, however
// the query ends or when the list closes first. Message thread only.
class FavoritesManagerDetailsPanel : public BrowseDetailsPanel, public juce::DragAndDropContainer
{
public:
    FavoritesManagerDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<IOVListView> listView,
                                 ReferenceCountedObjectPtr<FavoritesLookup> lookup);
    ~FavoritesManagerDetailsPanel() override;

    void onOVListViewRefresh() override;
    void onOVListViewUpdateRow(int row) override;
    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;
    void onOVListViewPrepareInterrupted(NodePtr node) override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;
    juce::TreeViewItem* createEntry(int index) override;
    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;
    // The manager always lists the manual order of all favourites, so every drop is meaningful.
    bool getAllowDragAndDrop() override { return true; }

    void aboutToClose() override;

    // The queries reported started and not yet finished.
    int getOpenRequests() const { return openRequests; }

private:
    void finishOneRequest();
    void finishAllRequests();

    ReferenceCountedObjectPtr<FavoritesLookup> lookup;
    int openRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FavoritesManagerDetailsPanel)
};

} // namespace oc
