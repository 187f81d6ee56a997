/*
 * Prepares the lists of favourites and the lists from which the user picks a personal radio or
 * playlist. A public call posts its request to the library's queue; there the matching method
 * builds a new root over a template's data, adds one child for each source read from the
 * repositories, and queues the finished node to the listeners. Favourites of up to three source
 * types are gathered into one vector, then filtered and sorted together. That gathering step is
 * separate from the node building because moving a favourite needs the same list without nodes.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_OVPlaylist.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/library/oc_LibraryImp.h"
#include "oc_engine/library/oc_TrackSourceOrder.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

#include <algorithm>

namespace oc
{

namespace
{
// Kinds of the selection lists' items that make a new entry.
constexpr int32_t newPersonalRadioItemKind = 71;
// Must differ from the kind above, since the kind is what tells the two "new" items apart without
// relying on their translated names.
constexpr int32_t newPlaylistItemKind = 72;
// The sort order of the "FavoritesSortBy" setting that keeps the user's own order.
constexpr int manualSortOrder = 1;

// Appends to what is already there, so several types can be collected by calling it in turn. A
// vector of pointers to a derived type does not convert to a vector of base pointers, hence the
// element by element copy; the sources themselves are shared.
template <typename Source> void appendSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>>& sources,
                                              const std::vector<ReferenceCountedObjectPtr<Source>>& found)
{
    for (const auto& source : found)
        sources.emplace_back(source.get());
}

// A new root over the template's own data object, so that a change of the template shows in every list.
ReferenceCountedObjectPtr<OVNode> rootOver(const ReferenceCountedObjectPtr<OVNode>& templateNode)
{
    return OVNode::New(templateNode->getOVNodeData());
}
} // namespace

// ---- Queued entry points

void LibraryImp::getFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node, int sortOrder, bool stations,
                              bool personalRadios, bool playlists)
{
    post("doGetFavorites", &LibraryImp::doGetFavorites, context, node, sortOrder, stations, personalRadios, playlists);
}

void LibraryImp::getPersonalRadioSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    post("doGetPersonalRadioSelection", &LibraryImp::doGetPersonalRadioSelection, context, node, withNewItem);
}

void LibraryImp::getPlaylistSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    post("doGetPlaylistSelection", &LibraryImp::doGetPlaylistSelection, context, node, withNewItem);
}

// ---- Favourites

void LibraryImp::doGetFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node, int sortOrder, bool stations,
                                bool personalRadios, bool playlists)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Stays empty unless the node carries a favourites lookup, and empty means no filter. Both the
    // kind and the actual type are checked, so a null node, a node without data or any other node
    // gives the complete list.
    std::string filterText;
    if (node != nullptr)
        if (auto data = node->getData(); data != nullptr && data->getKind() == NodeKind::favoritesLookup)
            if (const auto* lookup = dynamic_cast<const FavoritesLookup*>(data.get()))
                filterText = lookup->getFilterText();
    auto favorites = doCreateFavoritesNode(filterText, sortOrder, stations, personalRadios, playlists);
    // The context and the requesting node are handed back as received, which lets a listener match
    // the answer to its request, as the result arrives later and not as a return value.
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node,
                      ReferenceCountedObjectPtr<IOVNode>(favorites));
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateFavoritesNode(const std::string& filterText, int sortOrder,
                                                                    bool stations, bool personalRadios, bool playlists)
{
    auto root = rootOver(templateNode(&LibraryData::m_allFavorites));
    std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources;
    // The flags change places here: this method takes stations first, the collection method takes
    // them last. All three are bool, so a wrong order compiles and simply returns the wrong source
    // types.
    doGetFavoritesCollection(sources, filterText, sortOrder, personalRadios, playlists, stations);
    for (const auto& source : sources)
        root->addChild(OVNode::New(source.get()));
    return root;
}

// Adds to the given vector without clearing it, and the filter and the sort then work on the whole
// vector, including anything the caller had put in. Callers pass an empty one. With all three
// flags false nothing is read from the repositories.
void LibraryImp::doGetFavoritesCollection(std::vector<ReferenceCountedObjectPtr<OVTrackSource>>& sources,
                                          const std::string& filterText, int sortOrder, bool personalRadios,
                                          bool playlists, bool stations)
{
    if (personalRadios)
    {
        std::vector<PersonalRadioPtr> found;
        m_personalRadioRepository.getFavorites(found);
        appendSources(sources, found);
    }
    if (playlists)
    {
        std::vector<ReferenceCountedObjectPtr<OVPlaylist>> found;
        m_playlistRepository.getFavorites(found);
        appendSources(sources, found);
    }
    if (stations)
    {
        std::vector<RadioPtr> found;
        m_radioRepository.getFavorites(found);
        appendSources(sources, found);
    }
    // Filtering comes before sorting, so that only the remaining sources are compared. remove_if
    // merely moves the sources to keep to the front; the erase is what shortens the vector.
    if (!filterText.empty())
        sources.erase(std::remove_if(sources.begin(), sources.end(), [&](const auto& source)
                                     { return !StringUtils::ContainsCi(source->getName(), filterText); }),
                      sources.end());
    // Only sort order 1 gives the user's own order; any other value, such as 0 or 7, falls back to
    // sorting by name. Sorting the joined vector mixes the source types instead of listing them in
    // blocks. std::sort does not preserve the order of sources that the comparison treats as
    // equal, so the order of gathering above must not be relied on.
    std::sort(sources.begin(), sources.end(),
              sortOrder == manualSortOrder ? TrackSourceByFavoriteSortOrder : TrackSourceByName);
}

// ---- Selection lists

void LibraryImp::doGetPersonalRadioSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    auto selection = doCreatePersonalRadioSelectionNode(withNewItem);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node,
                      ReferenceCountedObjectPtr<IOVNode>(selection));
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreatePersonalRadioSelectionNode(bool withNewItem)
{
    // Selection lists differ from one another in template and repository; the shared building
    // steps are in the Impl method, which takes the template as an argument.
    return doCreatePersonalRadioNodeImpl(templateNode(&LibraryData::m_personalRadioSelection), withNewItem);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreatePersonalRadioNodeImpl(ReferenceCountedObjectPtr<OVNode> templ,
                                                                            bool withNewItem)
{
    // A new root on each call: the children are added to it and not to the template, which would
    // otherwise grow with each request.
    auto root = rootOver(templ);
    // Added before the personal radios so that it comes first. With the flag set and three
    // personal radios the root gets four children; with it unset, and no radios, it stays without
    // any.
    if (withNewItem)
        root->addChild(OVNode::New(OVNodeData::New(newPersonalRadioItemKind, Resources::Translate("New Personal Radio..."),
                                                   StringUtils::GetImageName("pluslight"), "", "")));
    std::vector<PersonalRadioPtr> personalRadios;
    m_personalRadioRepository.getAll(personalRadios);
    for (const auto& personalRadio : personalRadios)
        root->addChild(OVNode::New(personalRadio.get()));
    return root;
}

void LibraryImp::doGetPlaylistSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    auto selection = doCreatePlaylistSelectionNode(withNewItem);
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node,
                      ReferenceCountedObjectPtr<IOVNode>(selection));
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreatePlaylistSelectionNode(bool withNewItem)
{
    return doCreateYourPlaylistNodeImpl(templateNode(&LibraryData::m_playlistSelection), withNewItem);
}

// Works like its personal radio counterpart, with playlists from their own repository and a "new"
// item that has no icon. All playlists are listed in the order the repository returns them,
// favourites or not; no sorting is done here.
ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateYourPlaylistNodeImpl(ReferenceCountedObjectPtr<OVNode> templ,
                                                                           bool withNewItem)
{
    auto root = rootOver(templ);
    if (withNewItem)
        root->addChild(
            OVNode::New(OVNodeData::New(newPlaylistItemKind, Resources::Translate("New Playlist..."), "", "", "")));
    std::vector<ReferenceCountedObjectPtr<OVPlaylist>> playlists;
    m_playlistRepository.getAll(playlists);
    for (const auto& playlist : playlists)
        root->addChild(OVNode::New(playlist.get()));
    return root;
}

} // namespace oc
