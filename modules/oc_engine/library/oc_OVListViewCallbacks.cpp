/*
 * Translates events of the library and the stream manager into row updates and listener calls, on
 * the GUI thread. Answers to requests are accepted only when they carry this view's context, while
 * changes of data concern every view and are matched to rows by the identity of the data object. A
 * changed row is derived again in place, but the removal of a track source alters the node tree
 * and rebuilds all rows.
 */
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_OVListViewImp.h"

#include <vector>

namespace oc
{

// ---- Library answers for this view

void OVListViewImp::onLibraryNodePrepared(void* requestContext, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                          ReferenceCountedObjectPtr<IOVNode> resultNode)
{
    // An answer with another context belongs to someone else's request and is dropped.
    if (requestContext == context())
        performOnOVListViewPrepareFinished(requestNode, resultNode);
}

void OVListViewImp::onLibraryTrackSourcePrepared(void* requestContext, ReferenceCountedObjectPtr<IOVNode> node,
                                                 ReferenceCountedObjectPtr<OVTrackSource> source,
                                                 ReferenceCountedObjectPtr<TrackList> trackList)
{
    if (requestContext != context())
        return;
    notifyListeners([&](IOVListView::Listener& listener)
                    { listener.onOVListViewTrackSourcePrepared(requestContext, node, source, trackList); });
}

void OVListViewImp::onLibraryDataAdded(void* requestContext, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                       ReferenceCountedObjectPtr<IOVNode> listNode, ReferenceCountedObjectPtr<IOVNode>)
{
    // Added data ends the request like a normal preparation, with the list node as its result; the
    // new node itself is not passed on.
    if (requestContext == context())
        performOnOVListViewPrepareFinished(requestNode, listNode);
}

// ---- Changes of listed data

void OVListViewImp::onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data)
{
    // The search goes on after a match because several rows may share one data object. The size is
    // read again in each round, since updateRow calls listeners and they may change the rows.
    for (size_t index = 0; index < m_entries.size(); ++index)
        if (m_entries[index]->node->getData() == data)
            updateRow(index);
}

void OVListViewImp::onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                                     ReferenceCountedObjectPtr<Radio> radio)
{
    for (size_t index = 0; index < m_entries.size(); ++index)
    {
        const auto data = m_entries[index]->node->getData();
        // The null test matters: a row without data would otherwise match when one of the two
        // arguments is null.
        if (data != nullptr && (data.get() == radio.get() || data.get() == personalRadio.get()))
            updateRow(index);
    }
}

void OVListViewImp::onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                                        ReferenceCountedObjectPtr<Radio> radio)
{
    // The affected rows are the same, and each is derived from the present state of its data, so
    // adding and removing need no distinction.
    onLibraryAddFeed(personalRadio, radio);
}

void OVListViewImp::onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                                  ReferenceCountedObjectPtr<OVTrackSource> source,
                                                  ReferenceCountedObjectPtr<TrackList>, ReferenceCountedObjectPtr<ITrackRef>,
                                                  int64_t, bool, bool, bool, bool)
{
    // There is no context test here, so activations requested elsewhere are passed on as well.
    notifyListeners([&](IOVListView::Listener& listener) { listener.onOVListViewTrackSourceActivated(node, source); });
}

void OVListViewImp::onStreamManagerStateChanged(IStreamManager::StreamManagerState state)
{
    for (size_t index = 0; index < m_entries.size(); ++index)
    {
        const auto data = m_entries[index]->node->getData();
        // A row without data gives null here too and is skipped.
        const auto* source = dynamic_cast<const OVTrackSource*>(data.get());
        if (source == nullptr)
            continue;
        // Once more in the first state without the source, so the row shows that it stopped.
        if (state.activeTrackSources.count(source) > 0 || m_lastStreamState.activeTrackSources.count(source) > 0)
            updateRow(index);
    }
    // Stored only after the loop, which compares the old state with the new one. A source active
    // in state 1 and absent from states 2 and 3 has its row updated for 1 and 2, but not for 3.
    m_lastStreamState = std::move(state);
}

// ---- Removal of a track source

void OVListViewImp::onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    const IOVNodeData* removed = source.get();
    if (m_node != nullptr && removed != nullptr)
    {
        // The copy lets the loop continue while the tree changes, and its references keep a
        // removed child alive until the end.
        std::vector<NodePtr> children;
        for (OVNode& child : m_node->getChildren())
            children.emplace_back(&child);
        for (const NodePtr& child : children)
        {
            // A match among the direct children ends the whole search. A match among grandchildren
            // ends only that group, so a source listed in two groups is removed from both.
            if (child->getData().get() == removed)
            {
                removeNode(*m_node, child);
                break;
            }
            for (OVNode& grandchild : child->getChildren())
            {
                if (grandchild.getData().get() == removed)
                {
                    // The temporary reference keeps the grandchild alive during the removal. The
                    // loop must stop right after it, because it walks the very list that has just
                    // changed.
                    removeNode(*child, NodePtr(&grandchild));
                    break;
                }
            }
        }
    }
    // Runs even when nothing matched or the source was null.
    refreshEntries();
    notifyListeners([](IOVListView::Listener& listener) { listener.onOVListViewRefresh(); });
}

void OVListViewImp::removeNode(OVNode& parent, const NodePtr& child)
{
    parent.removeChild(child);
    // Compared by data rather than by node, so a selection made through another node of the same
    // source is dropped too.
    if (m_selectedNode != nullptr && m_selectedNode->getData() == child->getData())
        m_selectedNode = nullptr;
}

} // namespace oc
