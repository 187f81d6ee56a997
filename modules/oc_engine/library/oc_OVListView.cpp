/*
 * Turns a two-level node tree into a flat list of rows and prepares the selected node's content on
 * a worker thread. A selection is announced to the listeners at once, then travels to the worker's
 * queue; threadIdle prepares the newest one and the outcome returns through the GUI queue, either
 * posted from here or as the library's answer. Rows, listeners and the selection are used on the
 * GUI thread without a lock, and the work queue is used on the worker alone. Each queued selection
 * carries a counted reference to the view, which is handed back through the GUI queue so that the
 * worker does not drop the last one.
 */
#include "oc_engine/library/oc_OVListView.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_OVListViewImp.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace oc
{

ReferenceCountedObjectPtr<OVListView> OVListView::New(ReferenceCountedObjectPtr<ILibrary> library,
                                                      IStreamManager& streamManager, CallQueue& guiQueue,
                                                      ReferenceCountedObjectPtr<IOVNode> node, bool usesSelectionMode)
{
    return ReferenceCountedObjectPtr<OVListView>(
        new OVListViewImp(std::move(library), streamManager, guiQueue, std::move(node), usesSelectionMode));
}

// A node that is no OVNode becomes null here, and refreshEntries then leaves the list empty. The
// rows are built directly, without a refresh event, because no listener can be registered yet;
// addListener makes up for that with a refresh of its own.
OVListViewImp::OVListViewImp(ReferenceCountedObjectPtr<ILibrary> library, IStreamManager& streamManager,
                             CallQueue& guiQueue, ReferenceCountedObjectPtr<IOVNode> node, bool usesSelectionMode)
    : m_library(std::move(library)), m_streamManager(streamManager), m_guiQueue(guiQueue),
      m_node(dynamic_cast<OVNode*>(node.get())), m_usesSelectionMode(usesSelectionMode)
{
    registerListeners();
    m_worker.start(this);
    refreshEntries();
}

OVListViewImp::~OVListViewImp()
{
    // The library and the stream manager were given this object's plain address, so both
    // registrations must be gone before any member is torn down. After aboutToClose the flag is
    // already false and nothing is removed twice.
    if (m_registered)
        unregisterListeners();
    // The worker reads m_library while it prepares a node, so it has to end before the members
    // below are reset. Because this waits for the worker, the destructor must not run on the
    // worker itself.
    m_worker.stop(true);
    clear();
    m_node = nullptr;
    m_selectedNode = nullptr;
    m_lastStreamState = IStreamManager::StreamManagerState();
    m_library = nullptr;
}

void OVListViewImp::registerListeners()
{
    m_library->addListener(this, m_guiQueue);
    m_streamManager.addListener(this, m_guiQueue);
    m_registered = true;
}

void OVListViewImp::unregisterListeners()
{
    m_streamManager.removeListener(this);
    m_library->removeListener(this);
    m_registered = false;
}

// ---- Operations

void OVListViewImp::aboutToClose()
{
    // Unregistering comes first so that no further events are requested while the GUI queue is
    // being synchronized. The loop goes on for as long as synchronize returns true. The view's own
    // listeners stay in m_listeners, so a call posted later still reaches those that have not
    // removed themselves.
    if (m_registered)
        unregisterListeners();
    while (m_guiQueue.synchronize())
    {
    }
}

void OVListViewImp::addListener(IOVListView::Listener* listener)
{
    if (listener == nullptr)
        return;
    // A listener added twice is stored once, but it gets the refresh call each time. That call
    // comes before addListener returns, so the listener must be ready for it when it registers.
    if (std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
    listener->onOVListViewRefresh();
}

void OVListViewImp::removeListener(IOVListView::Listener* listener)
{
    // An unknown listener is ignored. Removal is allowed from inside a listener call, because
    // notifyListeners limits its index to the new size after each call.
    const auto found = std::find(m_listeners.begin(), m_listeners.end(), listener);
    if (found != m_listeners.end())
        m_listeners.erase(found);
}

void OVListViewImp::setNode(ReferenceCountedObjectPtr<IOVNode> node)
{
    // The rebuild deletes all row objects, so pointers obtained from getEntry are invalid
    // afterwards. Listeners hear of it only when the new rows are complete. Work already queued
    // for the old selection is not withdrawn, and its outcome still arrives.
    m_node = dynamic_cast<OVNode*>(node.get());
    m_selectedNode = nullptr;
    refreshEntries();
    notifyListeners([](IOVListView::Listener& listener) { listener.onOVListViewRefresh(); });
}

ReferenceCountedObjectPtr<IOVNode> OVListViewImp::getChildIOVNodeByKind(int kind) const
{
    // The search runs over the rows, so it finds grandchildren too, but not a first separator that
    // was left out. It does not stop at a match: with rows of the wanted kind at 2 and 5, the node
    // of row 5 is returned. Without a match the result is null.
    ReferenceCountedObjectPtr<IOVNode> found;
    for (const EntryImp* entry : m_entries)
    {
        const auto data = entry->node->getData();
        if (data != nullptr && data->getKind() == kind)
            found = entry->node;
    }
    return found;
}

int OVListViewImp::findIndexOfNode(ReferenceCountedObjectPtr<IOVNode> node) const
{
    // The map gives the row object and the linear search gives its position. A node listed twice
    // is mapped to its later row, so that index is returned. Null and unlisted nodes give -1.
    const auto mapped = m_nodeMap.find(node.get());
    if (mapped == m_nodeMap.end())
        return -1;
    const auto position = std::find(m_entries.begin(), m_entries.end(), mapped->second);
    return position != m_entries.end() ? static_cast<int>(position - m_entries.begin()) : -1;
}

void OVListViewImp::selectNode(ReferenceCountedObjectPtr<IOVNode> node)
{
    // A null node, or one that is no OVNode, clears the selection. It is still queued, so that it
    // supersedes the selections waiting before it.
    m_selectedNode = dynamic_cast<OVNode*>(node.get());
    // This separate reference keeps the node alive through the notification even when a listener
    // changes the selection meanwhile.
    const ReferenceCountedObjectPtr<IOVNode> selected(m_selectedNode.get());
    notifyListeners([&](IOVListView::Listener& listener) { listener.onOVListViewSelectNode(selected); });
    // The worker's call holds the view until the selection's outcome has been posted back.
    m_worker.queuef([work = Work { m_selectedNode, ViewPtr(this) }]() mutable
                    {
                        OVListViewImp* view = work.keepAlive.get();
                        view->addWorkImpl(std::move(work.node), std::move(work.keepAlive));
                    });
}

void OVListViewImp::toggleFavorite(ReferenceCountedObjectPtr<IOVNodeData> data)
{
    // Data that is no track source is passed to the library as null.
    m_library->toggleFavorite(dynamic_cast<OVTrackSource*>(data.get()));
}

void OVListViewImp::removeEntries(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs)
{
    m_library->removeTrackRefsFromPlaylist(std::move(refs));
}

void OVListViewImp::deleteEntries(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs)
{
    m_library->removeTrackRefsFromLibrary(std::move(refs));
}

void OVListViewImp::addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                                    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    m_library->addFeedIfNeeded(radio, personalRadio);
}

void OVListViewImp::addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                                    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio)
{
    m_library->addOrRemoveFeed(radio, personalRadio);
}

void OVListViewImp::deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    m_library->deleteTrackSource(source);
}

// ---- Rows

void OVListViewImp::clear()
{
    // m_entries owns the row objects and m_nodeMap only points to them, so both are emptied
    // together; a map entry left behind would dangle.
    for (EntryImp* entry : m_entries)
        delete entry;
    m_entries.clear();
    m_nodeMap.clear();
}

void OVListViewImp::refreshEntries()
{
    clear();
    if (m_node == nullptr)
        return;
    // Children and grandchildren become one flat list, each child followed by its own children;
    // deeper levels are not listed. Only a nameless separator in first place loses its row, while
    // its children keep theirs. For example, such a separator with two children followed by a
    // header with three gives 2 + 1 + 3 = 6 rows.
    bool first = true;
    for (OVNode& child : m_node->getChildren())
    {
        const NodePtr childPtr(&child);
        const auto data = child.getData();
        const bool namelessFirstSeparator =
            first && data != nullptr && data->getKind() == NodeKind::separator && data->getName().empty();
        first = false;
        if (!namelessFirstSeparator)
            appendEntry(childPtr);
        for (OVNode& grandchild : child.getChildren())
            appendEntry(NodePtr(&grandchild));
    }
}

void OVListViewImp::appendEntry(const NodePtr& node)
{
    // The fields are derived before the row is stored, so a row in m_entries is always filled.
    // clear deletes the object.
    auto* entry = new EntryImp(node.get());
    prepareItem(*entry, entry->node, node->getData());
    m_entries.push_back(entry);
    m_nodeMap[node.get()] = entry;
}

void OVListViewImp::updateRow(size_t index)
{
    // The index must be below the row count. The row object is refilled in place, so pointers to
    // it and its place in the map stay valid.
    EntryImp& entry = *m_entries[index];
    prepareItem(entry, entry.node, entry.node->getData());
    const int row = static_cast<int>(index);
    notifyListeners([row](IOVListView::Listener& listener) { listener.onOVListViewUpdateRow(row); });
}

// ---- Preparation on the worker

void OVListViewImp::addWorkImpl(NodePtr node, ViewPtr keepAlive)
{
    // Runs on the worker as a queued call, which is why m_workQueue needs no lock.
    m_workQueue.push_back(Work { std::move(node), std::move(keepAlive) });
}

bool OVListViewImp::threadIdle()
{
    // In this method true means that the worker was interrupted.
    if (m_worker.interruptionPoint())
        return true;
    if (m_workQueue.empty())
        return m_worker.interruptionPoint();

    // Only the last waiting selection is worth preparing. With A, B and C waiting, A and B are
    // each reported as interrupted, in that order, and C is prepared.
    Work newest = std::move(m_workQueue.front());
    m_workQueue.pop_front();
    while (!m_workQueue.empty())
    {
        postToGui(std::move(newest.keepAlive), &OVListViewImp::performOnOVListViewPrepareInterrupted,
                  ReferenceCountedObjectPtr<IOVNode>(newest.node.get()));
        newest = std::move(m_workQueue.front());
        m_workQueue.pop_front();
    }

    // An empty selection has nothing to prepare and no outcome to report, but its reference must
    // still go back to the GUI thread.
    if (newest.node == nullptr)
    {
        releaseOnGui(std::move(newest.keepAlive));
        return m_worker.interruptionPoint();
    }
    // keepAlive is passed by reference because doPrepareNode may move it into the call that posts
    // the result. It is null afterwards in that case, which the test further down relies on.
    const bool interrupted = doPrepareNode(newest.node, newest.keepAlive);
    if (interrupted)
    {
        postToGui(std::move(newest.keepAlive), &OVListViewImp::performOnOVListViewPrepareInterrupted,
                  ReferenceCountedObjectPtr<IOVNode>(newest.node.get()));
        return true;
    }
    if (newest.keepAlive != nullptr)
        releaseOnGui(std::move(newest.keepAlive));
    return m_worker.interruptionPoint();
}

// There are three ways out: a lookup, a library request whose answer arrives later through the
// library callbacks, or, for a node that needs no loading, an immediate result. False means only
// that nothing was interrupted, not that the result is there.
bool OVListViewImp::doPrepareNode(const NodePtr& node, ViewPtr& keepAlive)
{
    OC_ASSERT_ON_QUEUE(m_worker);
    const auto data = node->getData();
    const int32_t kind = data != nullptr ? data->getKind() : -1;
    switch (kind)
    {
    case NodeKind::serverLookup:
        return doGetServerLookup(node);
    case NodeKind::radioStationsLookup:
        return doGetRadioStationsLookup(node);
    case NodeKind::stationListsLookup:
        return doGetStationListsLookup(node);
    case NodeKind::favoritesLookup:
        return doGetFavoritesLookup(node);
    case NodeKind::recentlyPlayedLookup:
        return doGetRecentlyPlayedLookup(node);
    case NodeKind::playlistsLookup:
        return doGetPlaylistsLookup(node);
    default:
        break;
    }
    if (requestFromLibrary(kind, node))
        return false;
    if (data != nullptr && data->isTrackSource())
    {
        m_library->getTrackSource(context(), ReferenceCountedObjectPtr<IOVNode>(node.get()));
        return false;
    }
    // Nothing has to be fetched for this node, so it is reported as its own result.
    const ReferenceCountedObjectPtr<IOVNode> same(node.get());
    postToGui(std::move(keepAlive), &OVListViewImp::performOnOVListViewPrepareFinished, same, same);
    return false;
}

bool OVListViewImp::requestFromLibrary(int32_t kind, const NodePtr& node)
{
    // The library hands this pointer back with its answer, where it is compared with context(). It
    // only identifies the view and does not keep it alive.
    void* const self = context();
    const ReferenceCountedObjectPtr<IOVNode> request(node.get());
    switch (kind)
    {
    // The sort order is read from the options at each request, so a change applies the next time
    // the node is prepared.
    case NodeKind::allFavorites:
        // Stations, station lists and playlists.
        m_library->getFavorites(self, request, Options::FavoritesSortBy(), true, true, true);
        return true;
    case NodeKind::allRecentlyPlayed:
        // Every type, unfiltered.
        m_library->getRecentlyPlayed(self, request, std::string(), true, true, true);
        return true;
    case NodeKind::selectionFavorites:
        m_library->getInternetRadioFavorites(self, request);
        return true;
    case NodeKind::selectionRecentlyPlayed:
        m_library->getInternetRadioRecentlyPlayed(self, request);
        return true;
    case NodeKind::browseRadioStations:
        m_library->getBrowseRadioStations(self, request);
        return true;
    case NodeKind::browseStationLists:
        m_library->getBrowseStationLists(self, request);
        return true;
    case NodeKind::browsePlaylists:
        m_library->getBrowsePlaylists(self, request);
        return true;
    case NodeKind::browseFavorites:
        m_library->getBrowseFavorites(self, request);
        return true;
    case NodeKind::browseRecentlyPlayed:
        m_library->getBrowseRecentlyPlayed(self, request);
        return true;
    case NodeKind::browseAllTracks:
        m_library->getBrowseAllTracks(self, request);
        return true;
    case NodeKind::radioStationsFilterPage:
        m_library->getFilterRadioStations(self, request);
        return true;
    case NodeKind::stationListsFilterPage:
        m_library->getFilterStationLists(self, request);
        return true;
    case NodeKind::yourRadioStations:
        // Without the entry that makes a new station.
        m_library->getYourRadioStations(self, request, false);
        return true;
    case NodeKind::yourPersonalRadios:
        m_library->getPersonalRadios(self, request, false);
        return true;
    case NodeKind::yourPlaylists:
        m_library->getYourPlaylists(self, request, false);
        return true;
    case NodeKind::addToPersonalRadio:
        m_library->getPersonalRadioSelection(self, request, true);
        return true;
    case NodeKind::addToPlaylist:
        m_library->getPlaylistSelection(self, request, true);
        return true;
    case NodeKind::browseLog:
        m_library->getBrowseLog(self, request);
        return true;
    default:
        return false;
    }
}

// The arguments are taken and captured by value, as the call runs after the worker's locals are
// gone. The template is defined in this source file, so code in other source files has to go
// through finishWithEmptyResult and reportPrepareError.
template <typename Member, typename... Args>
void OVListViewImp::postToGui(ViewPtr keepAlive, Member member, Args... args)
{
    m_guiQueue.queuef([view = std::move(keepAlive), member, args...]() { std::invoke(member, view.get(), args...); });
}

void OVListViewImp::finishWithEmptyResult(const NodePtr& node)
{
    // The result is a new node that shares the request's data but has no children. The extra
    // reference to the view is taken while threadIdle still holds its own.
    const auto result = OVNode::New(node->getOVNodeData());
    postToGui(ViewPtr(this), &OVListViewImp::performOnOVListViewPrepareFinished,
              ReferenceCountedObjectPtr<IOVNode>(node.get()), ReferenceCountedObjectPtr<IOVNode>(result.get()));
}

void OVListViewImp::reportPrepareError(const NodePtr& node, const std::string& message)
{
    postToGui(ViewPtr(this), &OVListViewImp::performOnOVListViewPrepareError,
              ReferenceCountedObjectPtr<IOVNode>(node.get()), message);
}

void OVListViewImp::releaseOnGui(ViewPtr keepAlive)
{
    // The call does nothing; its captured reference is what matters. Dropping the last reference
    // on the worker would run the destructor there, and the worker would wait for its own end.
    m_guiQueue.queuef([view = std::move(keepAlive)]() {});
}

// Reached both from calls posted by the worker and directly from the library callbacks, so
// listeners see one event for either route.
void OVListViewImp::performOnOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> request,
                                                       ReferenceCountedObjectPtr<IOVNode> result)
{
    notifyListeners([&](IOVListView::Listener& listener) { listener.onOVListViewPrepareFinished(request, result); });
}

void OVListViewImp::performOnOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string message)
{
    notifyListeners([&](IOVListView::Listener& listener) { listener.onOVListViewPrepareError(node, message); });
}

void OVListViewImp::performOnOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node)
{
    notifyListeners([&](IOVListView::Listener& listener) { listener.onOVListViewPrepareInterrupted(node); });
}

} // namespace oc
