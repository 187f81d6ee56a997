#pragma once

#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_OVListView.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace oc
{

// The node list view. The rows, the listeners and the selection live on the GUI thread; the work queue
// lives on the worker. Every call the worker posts to the GUI queue holds a reference to the view, so a
// preparation that ends after aboutToClose finds a live view and the view dies on the GUI thread.
class OVListViewImp final : public OVListView,
                            public ILibrary::Listener,
                            public IStreamManager::Listener,
                            public ThreadWithCallQueue::EntryPoints
{
public:
    // One row: the node and the fields derived from it by prepareItem.
    class EntryImp final : public IOVListView::Entry
    {
    public:
        explicit EntryImp(ReferenceCountedObjectPtr<IOVNode> node) : node(std::move(node)) {}

        bool isSection() const override { return section; }
        ReferenceCountedObjectPtr<IOVNode> getIOVNode() const override { return node; }
        std::string getName() const override { return name; }
        std::string getIcon() const override { return icon; }
        std::string getTypeIcon() const override;
        std::string getTypeCaption() const override;
        std::string getFormat() const override;
        std::string getGenre() const override;
        std::string getDescription1() const override { return description1; }
        std::string getDescription2() const override { return description2; }
        bool getIsDisabled() const override { return disabled; }
        bool getIsFavorite() const override { return favorite; }
        bool getShowIcon() const override { return showIcon; }
        bool getShowTypeIcon() const override { return showTypeIcon; }
        bool getShowFavoriteButton() const override { return showFavoriteButton; }
        bool getShowPlayButton() const override { return showPlayButton; }
        bool getShowDisclosureButton() const override { return showDisclosureButton; }
        bool getIndent() const override { return indent; }
        int getHeight() const override;

        ReferenceCountedObjectPtr<IOVNode> node;
        bool section = true;
        std::string name;
        std::string icon;
        std::string description1;
        std::string description2;
        bool disabled = false;
        bool favorite = false;
        bool showIcon = false;
        bool showTypeIcon = false;
        bool showFavoriteButton = false;
        bool showPlayButton = false;
        bool showDisclosureButton = false;
        bool indent = false;

    private:
        // The kind of the node's data now; -1 without data.
        int32_t dataKind() const;
    };

    OVListViewImp(ReferenceCountedObjectPtr<ILibrary> library, IStreamManager& streamManager, CallQueue& guiQueue,
                  ReferenceCountedObjectPtr<IOVNode> node, bool usesSelectionMode);
    // Unregisters when aboutToClose never ran, then stops the worker and waits for it.
    ~OVListViewImp() override;

    // Fills the entry's stored fields from the node and its data, by the data's kind.
    static void prepareItem(EntryImp& entry, const ReferenceCountedObjectPtr<IOVNode>& node,
                            const ReferenceCountedObjectPtr<IOVNodeData>& data);

    void aboutToClose() override;
    void addListener(IOVListView::Listener* listener) override;
    void removeListener(IOVListView::Listener* listener) override;
    ReferenceCountedObjectPtr<IOVNode> getIOVNode() const override { return m_node.get(); }
    void setNode(ReferenceCountedObjectPtr<IOVNode> node) override;
    ReferenceCountedObjectPtr<IOVNode> getSelectedNode() const override { return m_selectedNode.get(); }
    size_t getEntryCount() const override { return m_entries.size(); }
    Entry* getEntry(int index) const override { return m_entries[static_cast<size_t>(index)]; }
    Entry* getEntry(unsigned long index) const override { return m_entries[index]; }
    ReferenceCountedObjectPtr<IOVNode> getChildIOVNodeByKind(int kind) const override;
    bool getUsesSelectionMode() const override { return m_usesSelectionMode; }
    void selectNode(ReferenceCountedObjectPtr<IOVNode> node) override;
    void toggleFavorite(ReferenceCountedObjectPtr<IOVNodeData> data) override;
    void removeEntries(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override;
    void deleteEntries(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override;
    void addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    void deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    int findIndexOfNode(ReferenceCountedObjectPtr<IOVNode> node) const override;

    // Worker.
    bool threadIdle() override;

    // Stream manager and library callbacks, on the GUI queue.
    void onStreamManagerStateChanged(IStreamManager::StreamManagerState state) override;
    void onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                          ReferenceCountedObjectPtr<Radio> radio) override;
    void onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                             ReferenceCountedObjectPtr<Radio> radio) override;
    void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                               ReferenceCountedObjectPtr<IOVNode> resultNode) override;
    void onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                      ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override;
    void onLibraryDataAdded(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                            ReferenceCountedObjectPtr<IOVNode> listNode,
                            ReferenceCountedObjectPtr<IOVNode> newNode) override;
    void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data) override;
    void onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                       ReferenceCountedObjectPtr<OVTrackSource> source,
                                       ReferenceCountedObjectPtr<TrackList> trackList,
                                       ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                       bool tracksOnly, bool live, bool splitStream) override;

private:
    using NodePtr = ReferenceCountedObjectPtr<OVNode>;
    using ViewPtr = ReferenceCountedObjectPtr<OVListViewImp>;

    // A selection waiting on the worker, with the reference that keeps the view alive until its outcome
    // has been posted.
    struct Work
    {
        NodePtr node;
        ViewPtr keepAlive;
    };

    // The context of this view's library requests and of its track-source answers.
    void* context() { return static_cast<void*>(static_cast<IOVListView*>(this)); }

    // Rows.
    void clear();
    void refreshEntries();
    void appendEntry(const NodePtr& node);
    // Derives the row again from its node and tells the listeners.
    void updateRow(size_t index);
    void removeNode(OVNode& parent, const NodePtr& child);

    // Preparation, on the worker.
    void addWorkImpl(NodePtr node, ViewPtr keepAlive);
    // True when the preparation was interrupted. Posts its outcome with keepAlive when there is one.
    bool doPrepareNode(const NodePtr& node, ViewPtr& keepAlive);
    // Makes the library request of the node's kind; false when the kind has none.
    bool requestFromLibrary(int32_t kind, const NodePtr& node);
    // Lookups, on the worker (oc_OVListViewLookups.cpp): each returns true when its web request was
    // interrupted. The library answers the local ones and the synced results of the web ones.
    bool doGetFavoritesLookup(const NodePtr& node);
    bool doGetRecentlyPlayedLookup(const NodePtr& node);
    bool doGetRadioStationsLookup(const NodePtr& node);
    bool doGetStationListsLookup(const NodePtr& node);
    bool doGetPlaylistsLookup(const NodePtr& node);
    bool doGetServerNodeLookup(const NodePtr& node);
    bool doGetServerLookup(const NodePtr& node);
    // Runs the web lookup; an exception is traced at ERROR and reported as the node's preparation error.
    bool runWebLookup(const NodePtr& node, const std::function<bool()>& lookup);
    // A lookup with nothing to ask for ends with a result without children.
    void finishWithEmptyResult(const NodePtr& node);
    void reportPrepareError(const NodePtr& node, const std::string& message);

    // Queues the member call on the GUI queue, holding the reference until it has run.
    template <typename Member, typename... Args> void postToGui(ViewPtr keepAlive, Member member, Args... args);
    // Hands the reference back to the GUI thread, so the view is released there.
    void releaseOnGui(ViewPtr keepAlive);

    void performOnOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> request,
                                            ReferenceCountedObjectPtr<IOVNode> result);
    void performOnOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string message);
    void performOnOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node);

    // Calls every listener, the last added first; a listener may remove itself or others meanwhile.
    template <typename Call> void notifyListeners(const Call& call);

    void registerListeners();
    void unregisterListeners();

    ReferenceCountedObjectPtr<ILibrary> m_library;
    IStreamManager& m_streamManager;
    IStreamManager::StreamManagerState m_lastStreamState;
    CallQueue& m_guiQueue;
    NodePtr m_node;
    bool m_usesSelectionMode;
    ThreadWithCallQueue m_worker { "OVListView" };
    NodePtr m_selectedNode;
    std::vector<IOVListView::Listener*> m_listeners;
    std::vector<EntryImp*> m_entries;
    std::map<const IOVNode*, EntryImp*> m_nodeMap;
    bool m_registered = false;
    std::deque<Work> m_workQueue;
};

template <typename Call> void OVListViewImp::notifyListeners(const Call& call)
{
    size_t index = m_listeners.size();
    while (index > 0)
    {
        --index;
        call(*m_listeners[index]);
        index = std::min(index, m_listeners.size());
    }
}

} // namespace oc
