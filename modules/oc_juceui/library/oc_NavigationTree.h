#pragma once

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/library/oc_IDetailsViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace oc
{

class CoreView;

// A list that mirrors one node-list view: one row per entry, rebuilt whenever the view refreshes. It passes
// the view's notices on to its rows and, when a selected entry has been prepared into a node list, pushes a
// page for that list onto the stack it sits in (only from the stack's visible page).
class NavigationTree : public juce::TreeView,
                       public IOVListView::Listener,
                       public IListeningComponent,
                       public IDetailsViewComponent
{
public:
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    // The rows; called on the message thread, the last added first.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onNavigationTreeSelectNode(NodePtr node) {}
        // preparedNode is empty when no node list came out.
        virtual void onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr preparedNode) {}
        virtual void onNavigationTreePrepareInterrupted(NodePtr node) {}
        virtual void onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source)
        {
        }
        virtual void onNavigationTreeNodeChanged(const IOVListView::Entry& entry) {}
    };

    explicit NavigationTree(CoreView& coreView);
    ~NavigationTree() override;

    void aboutToClose() override;
    void setListView(ReferenceCountedObjectPtr<IOVListView> view) override;
    ReferenceCountedObjectPtr<IOVListView> getListView() override { return listView; }
    void refreshEntries() override;

    void onOVListViewUpdateRow(int row) override;
    void onOVListViewRefresh() override;
    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;
    void onOVListViewTrackSourcePrepared(void* context, NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source,
                                         ReferenceCountedObjectPtr<TrackList> trackList) override;
    void onOVListViewPrepareInterrupted(NodePtr node) override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;
    void onOVListViewTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;

    virtual juce::TreeViewItem* createEntry(int index);

    void lookAndFeelChanged() override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void setLibrary(ReferenceCountedObjectPtr<ILibrary> newLibrary) { library = std::move(newLibrary); }
    ReferenceCountedObjectPtr<ILibrary> getLibrary() const { return library; }
    CoreView& getCoreView() const { return coreView; }
    bool isRegisteredWithListView() const { return registered; }

protected:
    // Calls the row listeners, the last added first; a row may remove itself meanwhile.
    template <typename Call> void tellRows(Call call)
    {
        for (size_t i = rowListeners.size(); i > 0; i = std::min(i - 1, rowListeners.size()))
            call(*rowListeners[i - 1]);
    }

    // True when the tree is the visible page of the stack it sits in; false outside a stack.
    bool isFocusedStackPage();
    void drillDown(NodePtr node, NodePtr preparedNode);

    CoreView& coreView;

private:
    void detachListView();

    ReferenceCountedObjectPtr<ILibrary> library;
    bool registered = false;
    ReferenceCountedObjectPtr<IOVListView> listView;
    std::vector<Listener*> rowListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(NavigationTree)
};

} // namespace oc
