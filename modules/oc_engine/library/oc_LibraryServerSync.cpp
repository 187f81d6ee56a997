#include "oc_data/general/oc_NodeKind.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_LibraryImp.h"

#include <algorithm>
#include <iterator>

// The state sync of a page of server results: every server station and personal radio is matched with the
// library by its server id, merged or stored, and its node is pointed at the library's own object, so that
// favourites, activity and recordings attach to one object per station. An entity without a server id is
// never matched: the library's own stations all carry server id 0.

namespace oc
{

namespace
{
using NodePtr = ReferenceCountedObjectPtr<OVNode>;

std::vector<NodePtr> childrenOf(const OVNode& node)
{
    std::vector<NodePtr> children;
    for (const OVNode& child : node.getChildren())
        children.emplace_back(const_cast<OVNode*>(&child));
    return children;
}
} // namespace

void LibraryImp::syncRadioState(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                ReferenceCountedObjectPtr<IOVNode> resultNode)
{
    post("doSyncRadioState", &LibraryImp::doSyncRadioState, context, requestNode, resultNode);
}

void LibraryImp::doSyncRadioState(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                  ReferenceCountedObjectPtr<IOVNode> resultNode)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    if (auto* result = dynamic_cast<OVNode*>(resultNode.get()))
        doSyncRadioStateNodes(childrenOf(*result));
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, requestNode, resultNode);
}

void LibraryImp::doSyncRadioStateNodes(const std::vector<NodePtr>& nodes)
{
    // Depth first, in order; the depth of the tree comes from the server, so no recursion.
    std::vector<NodePtr> pending(nodes.rbegin(), nodes.rend());
    while (!pending.empty())
    {
        NodePtr node = std::move(pending.back());
        pending.pop_back();
        if (node == nullptr)
            continue;
        const auto data = node->getOVNodeData();
        const int32_t kind = data != nullptr ? data->getKind() : -1;
        if (kind == NodeKind::radioStation)
        {
            if (RadioPtr server(dynamic_cast<Radio*>(data.get())); server != nullptr)
                syncStationNode(*node, server);
        }
        else if (kind == NodeKind::personalRadio)
        {
            if (PersonalRadioPtr server(dynamic_cast<OVPersonalRadio*>(data.get())); server != nullptr)
                syncPersonalRadioNode(*node, server);
        }
        const auto children = childrenOf(*node);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void LibraryImp::syncStationNode(OVNode& node, const RadioPtr& server)
{
    if (server->getServerID() == 0)
        return;
    if (RadioPtr local = m_radioRepository.getByServerID(server->getServerID()))
    {
        doMergeState(local, server);
        node.setOVNodeData(local.get());
    }
    else
        m_radioRepository.Insert(server);
}

RadioRepository::RadioPtr LibraryImp::storedStationForFeed(const RadioPtr& feed)
{
    if (feed == nullptr || feed->getServerID() == 0)
        return nullptr;
    if (RadioPtr local = m_radioRepository.getByServerID(feed->getServerID()))
    {
        doMergeState(local, feed);
        return local;
    }
    m_radioRepository.Insert(feed);
    return feed;
}

void LibraryImp::syncPersonalRadioNode(OVNode& node, const PersonalRadioPtr& server)
{
    if (server->getServerID() == 0)
        return;
    // Members without a server id cannot be stored; they leave the server copy.
    server->updateFeeds(
        [&](std::vector<RadioPtr>& feeds)
        {
            std::vector<RadioPtr> stored;
            for (const RadioPtr& feed : feeds)
                if (RadioPtr local = storedStationForFeed(feed))
                    stored.push_back(local);
            feeds = std::move(stored);
        });

    PersonalRadioPtr local = m_personalRadioRepository.getByServerID(server->getServerID());
    if (local == nullptr)
    {
        storeNewPersonalRadio(server);
        return;
    }
    node.setOVNodeData(local.get());
    // Once the user has started it, the personal radio is the user's: its members stay as they are.
    if (local->getUserStarted())
        return;
    doMergeServerState(local, server);
    reconcileFeeds(local, server);
}

void LibraryImp::reconcileFeeds(const PersonalRadioPtr& local, const PersonalRadioPtr& server)
{
    if (local == server)
        return;
    server->updateFeeds(
        [&](std::vector<RadioPtr>& feeds)
        {
            for (const RadioPtr& feed : feeds)
                doAddFeedIfNeeded(feed, local);
        });
    // Collected first and removed afterwards: removing takes the same lock and tells the listeners. The
    // server's members are copied beforehand, so that no two feed locks are held at once in this order.
    const std::vector<RadioPtr> serverFeeds = server->getFeeds();
    std::vector<RadioPtr> dropped;
    local->updateFeeds(
        [&](std::vector<RadioPtr>& feeds)
        {
            std::copy_if(feeds.begin(), feeds.end(), std::back_inserter(dropped), [&](const RadioPtr& feed)
                         { return std::find(serverFeeds.begin(), serverFeeds.end(), feed) == serverFeeds.end(); });
        });
    for (const RadioPtr& feed : dropped)
        doRemoveFeed(feed, local);
}

void LibraryImp::storeNewPersonalRadio(const PersonalRadioPtr& server)
{
    m_personalRadioRepository.insert(server);
    server->updateFeeds(
        [&](std::vector<RadioPtr>& feeds)
        {
            for (const RadioPtr& feed : feeds)
                m_personalRadioRepository.addFeed(server, feed);
        });
    server->rebuildGenreString();
    m_personalRadioRepository.update(server);
}

void LibraryImp::doMergeState(RadioPtr local, RadioPtr server)
{
    if (local == nullptr || server == nullptr || local == server)
        return;
    if (!local->mergeServerState(*server))
        return;
    m_radioRepository.Update(local);
    m_listeners.queue(&ILibrary::Listener::onLibraryDataChanged, ReferenceCountedObjectPtr<IOVNodeData>(local.get()));
}

void LibraryImp::doMergeServerState(PersonalRadioPtr local, PersonalRadioPtr server)
{
    if (local == nullptr || server == nullptr || local == server)
        return;
    if (local->mergeServerState(*server))
        doUpdatePersonalRadio(local);
}

} // namespace oc
