/*
 * Builds node trees of recently played sources and of favourite stations. A request is posted to
 * the library's queue, where the repositories fill typed vectors, which are gathered into one
 * vector of the base type, sorted, and turned into a parent with one child per source. The general
 * list mixes up to three kinds of source and takes its parent data from a library template; the
 * two station lists reuse the data of the request node. The finished tree goes to listeners
 * together with the caller's context and node.
 */
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_engine/library/oc_TrackSourceOrder.h"

#include <algorithm>

namespace oc
{

namespace
{
using Sources = std::vector<ReferenceCountedObjectPtr<OVTrackSource>>;

// Converts pointers to a derived source into base class pointers, so that different kinds fit in
// one vector. The new entries refer to the same objects, and what sources already holds is kept.
template <typename Source> void appendAllNodes(Sources& sources, const std::vector<ReferenceCountedObjectPtr<Source>>& found)
{
    for (const auto& source : found)
        sources.emplace_back(source.get());
}

// Children take the order of sources, so callers sort first. data may be null, which gives a
// parent without data; the tree is new on every call, so adding children does not alter a template
// or request node.
ReferenceCountedObjectPtr<OVNode> parentWith(const ReferenceCountedObjectPtr<OVNodeData>& data, const Sources& sources)
{
    auto parent = OVNode::New(data);
    for (const auto& source : sources)
        parent->addChild(OVNode::New(source.get()));
    return parent;
}

// The request node's own data, or none when it carries no node data of ours.
ReferenceCountedObjectPtr<OVNodeData> dataOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    if (node == nullptr)
        return nullptr;
    return dynamic_cast<OVNodeData*>(node->getData().get());
}
} // namespace

// ---- Queued entry points

void LibraryImp::getRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node, const std::string& filter,
                                   bool radioStations, bool stationLists, bool playlists)
{
    post("doGetRecentlyPlayed", &LibraryImp::doGetRecentlyPlayed, context, node, filter, radioStations, stationLists,
         playlists);
}

void LibraryImp::getInternetRadioFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetInternetRadioFavorites", &LibraryImp::doGetInternetRadioFavorites, context, node);
}

void LibraryImp::getInternetRadioRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetInternetRadioRecentlyPlayed", &LibraryImp::doGetInternetRadioRecentlyPlayed, context, node);
}

// ---- Recently played sources

void LibraryImp::doGetRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node, std::string filter,
                                     bool radioStations, bool stationLists, bool playlists)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    auto tree = doCreateRecentlyPlayedNode(filter, radioStations, stationLists, playlists);
    // The tree is sent even when no source was found or the filter removed them all; the parent
    // then has no children.
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node, ReferenceCountedObjectPtr<IOVNode>(tree));
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateRecentlyPlayedNode(const std::string& filter, bool radioStations,
                                                                         bool stationLists, bool playlists)
{
    const auto templ = templateNode(&LibraryData::m_allRecentlyPlayed);
    Sources sources;
    // The three flags are independent and each adds its own group. With all of them false no
    // repository is asked and the parent stays empty.
    if (stationLists)
    {
        std::vector<PersonalRadioPtr> found;
        m_personalRadioRepository.getRecents(found);
        appendAllNodes(sources, found);
    }
    if (playlists)
    {
        std::vector<ReferenceCountedObjectPtr<OVPlaylist>> found;
        m_playlistRepository.getRecents(found);
        appendAllNodes(sources, found);
    }
    if (radioStations)
    {
        std::vector<RadioPtr> found;
        m_radioRepository.getRecents(found);
        appendAllNodes(sources, found);
    }
    // An empty filter keeps everything. Otherwise remove_if moves the sources whose name matches
    // to the front and erase cuts off the rest; doing this before the sort leaves fewer elements
    // to order.
    if (!filter.empty())
        sources.erase(std::remove_if(sources.begin(), sources.end(), [&](const auto& source)
                                     { return !StringUtils::ContainsCi(source->getName(), filter); }),
                      sources.end());
    // The groups were appended kind by kind, so this sort is what interleaves them. std::sort is
    // not stable: sources that compare equal may come out in any order.
    std::sort(sources.begin(), sources.end(), TrackSourceByLastFeedActivity);
    // A missing template is tolerated and gives a parent without data.
    return parentWith(templ != nullptr ? templ->getOVNodeData() : nullptr, sources);
}

// ---- Stations inside the radio selection

void LibraryImp::doGetInternetRadioFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    std::vector<RadioPtr> found;
    m_radioRepository.getFavorites(found);
    Sources sources;
    appendAllNodes(sources, found);
    std::sort(sources.begin(), sources.end(), TrackSourceByName);
    // The parent carries the request node's own data, so the answer describes the same entry the
    // caller asked about, now with children.
    auto parent = parentWith(dataOf(node), sources);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node,
                      ReferenceCountedObjectPtr<IOVNode>(parent));
}

void LibraryImp::doGetInternetRadioRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    std::vector<RadioPtr> found;
    m_radioRepository.getRecents(found);
    Sources sources;
    appendAllNodes(sources, found);
    // Same route as the favourites, but ordered by activity rather than by name. Unlike
    // doGetRecentlyPlayed, it covers stations alone and applies no filter.
    std::sort(sources.begin(), sources.end(), TrackSourceByLastFeedActivity);
    auto parent = parentWith(dataOf(node), sources);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node,
                      ReferenceCountedObjectPtr<IOVNode>(parent));
}

} // namespace oc
