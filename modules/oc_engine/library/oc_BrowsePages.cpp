/*
 * Builds the navigation pages for favourites, recently played, radio stations, station lists,
 * playlists, tracks and the log. A public get method only posts its doGet counterpart, which
 * asserts that it runs on the m_thread queue, has a doCreate method assemble the page and passes
 * it to answerNodeRequest for the listeners. The pages are put together from the small helpers at
 * the top, each adding one child to the page. The tracks request does more: it also starts loading
 * the track list and stores it in the lookup of the requesting node.
 */
#include "oc_engine/library/oc_LibraryImp.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVBrowseScreenNavigations.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include <vector>

// The navigation columns of the browse screens: each request builds a new tree on "Library" and answers
// it with onLibraryNodePrepared. The trees are data only; the screens act on each entry's navigation kind
// and value.

namespace oc
{

namespace
{

using NodePtr = ReferenceCountedObjectPtr<OVNode>;

// The search entry's icon is a plain name, not an image file name.
const char* const searchIcon = "search";

// Creates the root that the other helpers add children to. Its title is translated here, so
// callers pass the key and not the text.
NodePtr pageRoot(const char* titleKey)
{
    return OVNode::New(OVNodeData::New(NodeKind::plain, Resources::Translate(titleKey), "", "", ""));
}

void addPageSeparator(OVNode& page)
{
    page.addChild(OVNode::New(OVNodeData::New(NodeKind::separator, "", "", "", "")));
}

void addHeader(OVNode& page, const char* nameKey)
{
    // A header carries a node kind but no navigation kind or value, so it only labels the entries
    // added after it.
    page.addChild(OVNode::New(OVNodeData::New(NodeKind::groupHeader, Resources::Translate(nameKey), "", "", "")));
}

// One navigation entry of the screen's kind; name and tooltip are already the texts to show.
template <typename Navigation>
void addEntryText(OVNode& page, const std::string& name, const std::string& icon, const std::string& tooltip,
                  typename Navigation::Kind navigationKind, int32_t value)
{
    auto entry = Navigation::New(name, icon, tooltip, "");
    // Kind and value together tell entries apart. Several entries may share a kind and differ by
    // value alone, as the bit rate filters with 0, 96, 128 and 192 do.
    entry->setScreenKind(navigationKind);
    entry->setValue(value);
    page.addChild(OVNode::New(entry));
}

// For entries without icon and tooltip. The name is a translation key; a text that is already
// final has to go through addEntryText instead.
template <typename Navigation>
void addEntry(OVNode& page, const char* nameKey, typename Navigation::Kind navigationKind, int32_t value)
{
    addEntryText<Navigation>(page, Resources::Translate(nameKey), "", "", navigationKind, value);
}

template <typename Navigation>
void addEntryWithIcon(OVNode& page, const char* nameKey, const char* iconBaseName,
                      typename Navigation::Kind navigationKind, int32_t value)
{
    // The base name is turned into an image file name here, unlike the plain name of the search
    // icon.
    addEntryText<Navigation>(page, Resources::Translate(nameKey), StringUtils::GetImageName(iconBaseName), "",
                             navigationKind, value);
}

// The search field keeps value 0.
template <typename Navigation>
void addSearch(OVNode& page, const char* nameKey, const char* tooltipKey,
               typename Navigation::Kind navigationKind = Navigation::Kind::search)
{
    // Name and tooltip are separate keys, since a page may use different texts for them.
    addEntryText<Navigation>(page, Resources::Translate(nameKey), searchIcon, Resources::Translate(tooltipKey),
                             navigationKind, 0);
}

} // namespace

// Queues the answer for the listeners. The context and the requesting node go back along with the
// new page, so that a listener can match the answer to its request.
void LibraryImp::answerNodeRequest(void* context, const ReferenceCountedObjectPtr<IOVNode>& node,
                                   const ReferenceCountedObjectPtr<OVNode>& page)
{
    m_listeners.queue(&ILibrary::Listener::onLibraryNodePrepared, context, node, ReferenceCountedObjectPtr<IOVNode>(page));
}

// ---- Favourites and recently played

void LibraryImp::getBrowseFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    // Nothing is built on the calling thread. The node pointer is counted and travels with the
    // request, whereas the context is a bare pointer that is just handed through.
    post("doGetBrowseFavorites", &LibraryImp::doGetBrowseFavorites, context, node);
}

void LibraryImp::doGetBrowseFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    // The library's members are used on this queue, so the doGet methods must be reached through
    // post and not called directly.
    OC_ASSERT_ON_QUEUE(m_thread);
    answerNodeRequest(context, node, doCreateBrowseFavoritesNode());
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseFavoritesNode()
{
    using Entry = OVBrowseFavoritesNavigation;
    NodePtr page = pageRoot("Favorites");
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search", "Search");
    addPageSeparator(*page);
    addEntry<Entry>(*page, "All", Entry::Kind::all, 0);
    addEntry<Entry>(*page, "Radios", Entry::Kind::radioStations, 0);
    addEntry<Entry>(*page, "Personal Radios", Entry::Kind::stationLists, 0);
    addEntry<Entry>(*page, "Playlists", Entry::Kind::playlists, 0);
    addPageSeparator(*page);
    addHeader(*page, "Sort By");
    // The meaning of a value belongs to its page: sortBy 0 is the name here, the title on the
    // tracks page and the popular stations on the radio page. Renumbering one page does not
    // concern the others.
    addEntry<Entry>(*page, "Sort By Name", Entry::Kind::sortBy, 0);
    addEntry<Entry>(*page, "Sort Manually", Entry::Kind::sortBy, 1);
    addPageSeparator(*page);
    // Uses addEntryText because addEntry would leave the tooltip empty.
    addEntryText<Entry>(*page, Resources::Translate("Favorites Manager"), "", Resources::Translate("Favorites Manager"),
                        Entry::Kind::favoritesManager, 0);
    return page;
}

void LibraryImp::getBrowseRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetBrowseRecentlyPlayed", &LibraryImp::doGetBrowseRecentlyPlayed, context, node);
}

void LibraryImp::doGetBrowseRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    answerNodeRequest(context, node, doCreateBrowseRecentlyPlayedNode());
}

// Offers the same four filters as the favourites page but has no sort section. It uses its own
// navigation type, so the kinds of the two pages are not interchangeable.
ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseRecentlyPlayedNode()
{
    using Entry = OVBrowseRecentlyPlayedNavigation;
    NodePtr page = pageRoot("Recently Played");
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search", "Search");
    addPageSeparator(*page);
    addEntry<Entry>(*page, "All", Entry::Kind::all, 0);
    addEntry<Entry>(*page, "Radios", Entry::Kind::radioStations, 0);
    addEntry<Entry>(*page, "Personal Radios", Entry::Kind::stationLists, 0);
    addEntry<Entry>(*page, "Playlists", Entry::Kind::playlists, 0);
    return page;
}

// ---- Radio stations

void LibraryImp::getBrowseRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetBrowseRadioStations", &LibraryImp::doGetBrowseRadioStations, context, node);
}

void LibraryImp::doGetBrowseRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // The browse request gets the desktop page; doGetFilterRadioStations answers with the reduced
    // iPhone page.
    answerNodeRequest(context, node, doCreateBrowseRadioStationsNodeDesktop());
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseRadioStationsNodeDesktop()
{
    using Entry = OVBrowseRadioStationsNavigation;
    NodePtr page = pageRoot("Radio Stations");
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search Radios", "Search Radios");
    addPageSeparator(*page);
    addEntry<Entry>(*page, "Your Radio Stations", Entry::Kind::yours, 0);
    addEntry<Entry>(*page, "New Radio Station...", Entry::Kind::newStation, 0);
    addPageSeparator(*page);
    // These three share the kind sortBy and differ by value: 0 popular, 1 recommended, 2 new.
    addEntryWithIcon<Entry>(*page, "Popular Radios", "PopularRadios", Entry::Kind::sortBy, 0);
    addEntryWithIcon<Entry>(*page, "Recommended Radios", "RecommendedRadios", Entry::Kind::sortBy, 1);
    addEntryWithIcon<Entry>(*page, "New Radios", "NewRadios", Entry::Kind::sortBy, 2);
    addPageSeparator(*page);
    doAddQualityNodes(*page);
    addPageSeparator(*page);
    doAddGenreNodes(*page);
    return page;
}

void LibraryImp::getFilterRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetFilterRadioStations", &LibraryImp::doGetFilterRadioStations, context, node);
}

void LibraryImp::doGetFilterRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    answerNodeRequest(context, node, doCreateBrowseRadioStationsNodeiPhone());
}

// Holds the search and the two filter groups only; the user's own stations, the new station entry
// and the sort entries of the desktop page are left out.
ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseRadioStationsNodeiPhone()
{
    using Entry = OVBrowseRadioStationsNavigation;
    NodePtr page = pageRoot("Radio Stations");
    addPageSeparator(*page);
    // The second separator makes the search entry the third child, while it is the second on the
    // desktop page. Code that addresses children by position has to allow for this.
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search Radios", "Search Radios");
    addPageSeparator(*page);
    doAddQualityNodes(*page);
    addPageSeparator(*page);
    doAddGenreNodes(*page);
    return page;
}

// Shared by the desktop and iPhone radio pages, so a change here shows on both. It adds to the
// given parent and leaves the separators around the group to the caller.
void LibraryImp::doAddQualityNodes(OVNode& parent)
{
    using Entry = OVBrowseRadioStationsNavigation;
    addHeader(parent, "Quality");
    // The value 0 stands for no restriction; the other entries use the bit rate itself as their
    // value.
    addEntry<Entry>(parent, "All", Entry::Kind::bitRateFilter, 0);
    // These three keys have no table entry and read the same in every language.
    addEntry<Entry>(parent, "96 kbps", Entry::Kind::bitRateFilter, 96);
    addEntry<Entry>(parent, "128 kbps", Entry::Kind::bitRateFilter, 128);
    addEntry<Entry>(parent, "192 kbps", Entry::Kind::bitRateFilter, 192);
}

// Adds the genre group for both radio pages. The entries come from the genre table, so their
// number is not fixed as it is for the quality group.
void LibraryImp::doAddGenreNodes(OVNode& parent)
{
    using Entry = OVBrowseRadioStationsNavigation;
    addHeader(parent, "Genre");
    addEntry<Entry>(parent, "All", Entry::Kind::genreFilter, 0);
    // Genre names come in German and English and do not pass through the translation table. A
    // language other than "de", such as "fr", gets the English names.
    const bool german = Options::Lang() == "de";
    const std::vector<Genre> genres = Genre::Get();
    for (const Genre& genre : genres)
    {
        // A parent ID other than 0 marks a subgenre; only top-level genres are listed.
        if (genre.ParentGenreID() != 0)
            continue;
        // The genre ID serves as the filter value, next to the 0 that "All" uses above.
        addEntryText<Entry>(parent, german ? genre.Name_de() : genre.Name_en(), "", "", Entry::Kind::genreFilter,
                            static_cast<int32_t>(genre.GenreID()));
    }
}

// ---- Station lists and playlists

void LibraryImp::getBrowseStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetBrowseStationLists", &LibraryImp::doGetBrowseStationLists, context, node);
}

void LibraryImp::doGetBrowseStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    answerNodeRequest(context, node, doCreateBrowseStationListsNodeDesktop());
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseStationListsNodeDesktop()
{
    using Entry = OVBrowseStationListsNavigation;
    NodePtr page = pageRoot("Personal Radios");
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search Station Lists", "Search Station Lists");
    addPageSeparator(*page);
    addEntry<Entry>(*page, "Your Personal Radios", Entry::Kind::yours, 0);
    addEntry<Entry>(*page, "New Personal Radio...", Entry::Kind::newStationList, 0);
    addPageSeparator(*page);
    addHeader(*page, "Browse");
    // The values follow their meaning and not the order on the page: 3 is listed before 2, and 2
    // stands for the new entries as on the radio page.
    addEntry<Entry>(*page, "All Station Lists", Entry::Kind::sortBy, 3);
    addEntry<Entry>(*page, "New Personal Radios", Entry::Kind::sortBy, 2);
    return page;
}

void LibraryImp::getFilterStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetFilterStationLists", &LibraryImp::doGetFilterStationLists, context, node);
}

void LibraryImp::doGetFilterStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    answerNodeRequest(context, node, doCreateBrowseStationListsNodeiPhone());
}

// Reduced to the search entry between separators; the user's own lists and the browse group appear
// on the desktop page only.
ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseStationListsNodeiPhone()
{
    using Entry = OVBrowseStationListsNavigation;
    NodePtr page = pageRoot("Personal Radios");
    addPageSeparator(*page);
    addPageSeparator(*page);
    // The tooltip key differs from the name key and has no table entry: it reads the same in every language.
    addSearch<Entry>(*page, "Search Station Lists", "Search station lists");
    addPageSeparator(*page);
    return page;
}

void LibraryImp::getBrowsePlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetBrowsePlaylists", &LibraryImp::doGetBrowsePlaylists, context, node);
}

void LibraryImp::doGetBrowsePlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    answerNodeRequest(context, node, doCreateBrowsePlaylistsNode());
}

// The one page here without a search entry.
ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowsePlaylistsNode()
{
    using Entry = OVBrowsePlaylistsNavigation;
    NodePtr page = pageRoot("Playlists");
    addPageSeparator(*page);
    addEntry<Entry>(*page, "Your Playlists", Entry::Kind::yours, 0);
    addEntry<Entry>(*page, "New Playlist...", Entry::Kind::newPlaylist, 0);
    return page;
}

// ---- All tracks and the log

void LibraryImp::getBrowseAllTracks(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetBrowseAllTracks", &LibraryImp::doGetBrowseAllTracks, context, node);
}

void LibraryImp::doGetBrowseAllTracks(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Stays null when there is no all-tracks node or its data is not a track source. The list is
    // then null as well, and the page is still answered.
    ReferenceCountedObjectPtr<OVTrackSource> source;
    if (const auto allTracksNode = getAllTracksNode())
        source = dynamic_cast<OVTrackSource*>(allTracksNode->getData().get());
    // The screen opens on the head of the list; the rest loads in steps behind it.
    const auto list = source != nullptr ? m_trackRepository.startAllTracksTrackList(source, allTracksHeadCount)
                                        : nullptr;
    // The head may already be the whole list, so the remaining steps are asked for only while the
    // repository reports that it is still loading. A deadline of now has been reached by the time
    // it is next compared with the clock.
    if (m_trackRepository.isAllTracksTrackListLoading())
    {
        m_allTracksListWanted = true;
        m_allTracksListDeadline = std::chrono::steady_clock::now();
    }

    // The log lookup shares node kind 20: only an all-tracks lookup takes the source and list.
    const auto browseData = node != nullptr ? dynamic_cast<OVBrowseNodeData*>(node->getData().get()) : nullptr;
    const auto params = browseData != nullptr ? browseData->getParams() : nullptr;
    if (auto* lookup = dynamic_cast<AllTracksLookup*>(params.get()))
    {
        // Source and list are stored before the answer is queued, so a listener that receives the
        // node finds them in place. They may be null, which then replaces whatever the lookup
        // held.
        lookup->setTrackSource(source);
        lookup->setTrackList(list);
    }
    answerNodeRequest(context, node, doCreateBrowseAllTracksNode());
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseAllTracksNode()
{
    using Entry = OVBrowseAllTracksNavigation;
    NodePtr page = pageRoot("Tracks");
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search", "Search");
    addPageSeparator(*page);
    addHeader(*page, "Sort By");
    // The four sort entries share one kind and are told apart by the values 0 to 3.
    addEntry<Entry>(*page, "Sort By Title", Entry::Kind::sortBy, 0);
    addEntry<Entry>(*page, "Sort By Artist", Entry::Kind::sortBy, 1);
    addEntry<Entry>(*page, "Sort By Recorded", Entry::Kind::sortBy, 2);
    addEntry<Entry>(*page, "Sort By Source", Entry::Kind::sortBy, 3);
    return page;
}

void LibraryImp::getBrowseLog(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    post("doGetBrowseLog", &LibraryImp::doGetBrowseLog, context, node);
}

void LibraryImp::doGetBrowseLog(void* context, ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Unlike the tracks request, this one leaves the parameters of the node alone and only answers
    // with the page.
    answerNodeRequest(context, node, doCreateBrowseLogNode());
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::doCreateBrowseLogNode()
{
    using Entry = OVBrowseLogNavigation;
    NodePtr page = pageRoot("Log");
    addPageSeparator(*page);
    addSearch<Entry>(*page, "Search", "Search");
    addPageSeparator(*page);
    addHeader(*page, "Category");
    // Two independent groups follow, each with its own kind, so the same value can occur in both:
    // 1 is "General" as a category and "Everything" as a time period.
    addEntry<Entry>(*page, "All", Entry::Kind::category, 0);
    addEntry<Entry>(*page, "General", Entry::Kind::category, 1);
    addEntry<Entry>(*page, "Streaming & Recording", Entry::Kind::category, 2);
    addEntry<Entry>(*page, "Library", Entry::Kind::category, 3);
    addPageSeparator(*page);
    addHeader(*page, "Time Period");
    // Here 0 is the restricted choice, the time since the application start, whereas 0 means "All"
    // among the categories.
    addEntry<Entry>(*page, "Application Start", Entry::Kind::timePeriod, 0);
    addEntry<Entry>(*page, "Everything", Entry::Kind::timePeriod, 1);
    addPageSeparator(*page);
    return page;
}

} // namespace oc
