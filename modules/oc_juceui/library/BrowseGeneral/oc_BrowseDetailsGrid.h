#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/library/oc_IDetailsViewComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace oc
{

class BrowseDetailsGridItem;
class BrowseDetailsLookup;
class BrowseDetailsPagerGridItem;
class CoreView;

// The result of a browse query as a grid of cells that wraps into as many columns as the width allows, with
// the pager strip under the last line. It passes its list view's notices on to the cells. Message thread only.
class BrowseDetailsGrid : public juce::Component,
                          public IOVListView::Listener,
                          public ILibrary::Listener,
                          public IListeningComponent,
                          public IDetailsViewComponent
{
public:
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    // The cells; called the last registered first.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onBrowseDetailsGridSelectNode(NodePtr node) = 0;
        virtual void onBrowseDetailsGridSelectNodeFinished(NodePtr node, NodePtr preparedNode) = 0;
        virtual void onBrowseDetailsGridPrepareInterrupted(NodePtr node) = 0;
        virtual void onBrowseDetailsGridTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
        virtual void onBrowseDetailsGridNodeChanged(const IOVListView::Entry& entry) = 0;
    };

    // The viewed component: the cells in list order and the pager strip.
    class GridItemContainer : public juce::Component
    {
    public:
        GridItemContainer();
        ~GridItemContainer() override;
        void clear();
        void add(std::unique_ptr<BrowseDetailsGridItem> item);
        void setPager(std::unique_ptr<BrowseDetailsPagerGridItem> pager);
        // Lays the cells out in the bounds; width and height become the space they take.
        void layout(juce::Rectangle<int> bounds, int& width, int& height);

        const std::vector<std::unique_ptr<BrowseDetailsGridItem>>& getItems() const { return items; }
        BrowseDetailsPagerGridItem* getPager() const { return pager.get(); }

        // The number of columns for a width.
        static int columnsForWidth(int width);

    private:
        std::vector<std::unique_ptr<BrowseDetailsGridItem>> items;
        std::unique_ptr<BrowseDetailsPagerGridItem> pager;
    };

    explicit BrowseDetailsGrid(CoreView& view);
    ~BrowseDetailsGrid() override;

    virtual ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() = 0;

    void aboutToClose() override;
    void refreshEntries() override;
    void setListView(ReferenceCountedObjectPtr<IOVListView> view) override;
    ReferenceCountedObjectPtr<IOVListView> getListView() override { return listView; }

    void onOVListViewUpdateRow(int index) override;
    void onOVListViewRefresh() override;
    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;
    void onOVListViewTrackSourcePrepared(void* context, NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source,
                                         ReferenceCountedObjectPtr<TrackList> trackList) override;
    void onOVListViewPrepareInterrupted(NodePtr node) override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;
    void onOVListViewTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void onLibraryNodePrepared(void* context, NodePtr node, NodePtr preparedNode) override;

    void resized() override;
    void lookAndFeelChanged() override;

    void addListener(Listener* listener);
    void removeListener(Listener* listener);
    // As the list's: the call-out opens next to the anchor unless it has gone before the answer came.
    void showAddToStationListDialog(juce::Component* anchor, ReferenceCountedObjectPtr<IOVNodeData> station);

    CoreView& getCoreView() const { return view; }
    ReferenceCountedObjectPtr<ILibrary> getLibrary() const { return library; }
    GridItemContainer& getContainer() { return container; }
    juce::Viewport& getViewport() { return viewport; }
    bool isListening() const { return listening; }

protected:
    // The cell of an entry by its node kind; null for kinds without a cell.
    virtual std::unique_ptr<BrowseDetailsGridItem> createCell(const IOVListView::Entry& entry, int index, int32_t kind);

private:
    template <typename Call> void tellCells(Call call)
    {
        for (size_t i = gridListeners.size(); i > 0; i = std::min(i - 1, gridListeners.size()))
            call(*gridListeners[i - 1]);
    }

    CoreView& view;
    ReferenceCountedObjectPtr<ILibrary> library;
    bool listening = false;
    bool listeningToLibrary = false;
    ReferenceCountedObjectPtr<IOVListView> listView;
    std::vector<Listener*> gridListeners;
    ReferenceCountedObjectPtr<IOVNodeData> pendingStation;
    juce::Component::SafePointer<juce::Component> pendingAnchor;
    GridItemContainer container;
    juce::Viewport viewport { {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseDetailsGrid)
};

} // namespace oc
