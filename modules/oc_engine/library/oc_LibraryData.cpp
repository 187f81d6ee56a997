/*
 * Builds the fixed node trees from which the navigation lists are made. Small helpers make one
 * node each, translating its name and resolving its icon, and the create methods put those nodes
 * together under a root. The constructor runs the create methods once and keeps the results; some
 * of the nodes are both members of their own and children of the station tree. The groups of
 * server lookups are added by shared helpers, so the trees that use them show the same entries in
 * the same order.
 */
#include "oc_engine/library/oc_LibraryData.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_services/serverlookup/oc_ServerLookup.h"

namespace oc
{

namespace
{

using NodePtr = LibraryData::NodePtr;

// The server's lookup kinds of the station directory.
constexpr int stationLookup = 3;
constexpr int stationsByGenreLookup = 4;
constexpr int stationSearchLookup = 5;
constexpr int personalRadioLookup = 6;

// An empty icon name skips the image lookup and leaves the node without an icon; the name is still
// translated. The pointer is dereferenced at once, so pass an empty literal, not null.
NodePtr node(int32_t kind, const char* nameKey, const char* iconBaseName)
{
    const std::string icon = iconBaseName[0] != '\0' ? StringUtils::GetImageName(iconBaseName) : std::string();
    return OVNode::New(OVNodeData::New(kind, Resources::Translate(nameKey), icon, "", ""));
}

NodePtr separatorNode()
{
    return OVNode::New(OVNodeData::New(NodeKind::separator, "", "", "", ""));
}

NodePtr groupHeader(const char* nameKey)
{
    return node(NodeKind::groupHeader, nameKey, "");
}

// Takes the icon exactly as given. The type of the icon argument picks the overload: a plain
// literal goes to the one below, which resolves it through GetImageName, while a std::string comes
// here untouched. Dropping the std::string around "search" would therefore change its icon without
// a compile error.
NodePtr lookup(const char* nameKey, const std::string& icon, int lookupKind, int sortBy, bool showIcon = true)
{
    return OVNode::New(
        ServerLookup::New(Resources::Translate(nameKey), icon, "", showIcon, false, "", lookupKind, sortBy, true, false));
}

NodePtr lookup(const char* nameKey, const char* iconBaseName, int lookupKind, int sortBy)
{
    return lookup(nameKey, StringUtils::GetImageName(iconBaseName), lookupKind, sortBy);
}

// The five station lookups that both station trees end with.
void addStationLookups(OVNode& root)
{
    root.addChild(lookup("Search Radios", std::string("search"), stationSearchLookup, 3));
    // These three entries ask for the same lookup kind and differ in the sort value alone: 0, 1
    // and 2. The name and icon have no effect on what is requested.
    root.addChild(lookup("Popular Radios", "PopularRadios", stationLookup, 0));
    root.addChild(lookup("Recommended Radios", "RecommendedRadios", stationLookup, 1));
    root.addChild(lookup("New Radios", "NewRadios", stationLookup, 2));
    root.addChild(lookup("Radios By Genre", std::string(), stationsByGenreLookup, 3, false));
}

void addPersonalRadioLookups(OVNode& root)
{
    root.addChild(lookup("Recommended Personal Radios", "RecommendedRadios", personalRadioLookup, 1));
    root.addChild(lookup("New Personal Radios", "NewRadios", personalRadioLookup, 2));
}

} // namespace

// Members are initialised in the order of their declaration in the header, not in the order
// written here. The four nodes handed to createRadios must stay declared before m_radios, or it
// would receive pointers that are not yet constructed. The main menu members are left out and
// start empty.
LibraryData::LibraryData()
    : m_allFavorites(createAllFavorites()), m_allRecentlyPlayed(createAllRecentlyPlayed()),
      m_allTracks(createAllTracks()), m_yourPersonalRadios(createYourPersonalRadios()),
      m_yourRadioStations(createYourRadioStations()), m_yourPlaylists(createYourPlaylists()),
      m_playlistSelection(createPlaylistSelection()),
      m_radios(createRadios(m_allFavorites, m_allRecentlyPlayed, m_yourPersonalRadios, m_yourPlaylists)),
      m_radioSelection(createRadioSelection()), m_personalRadios(createPersonalRadios()),
      m_personalRadioSelection(createPersonalRadioSelection())
{
}

void LibraryData::appendStationLookups(OVNode& root)
{
    addStationLookups(root);
}

NodePtr LibraryData::createAllFavorites()
{
    return node(NodeKind::allFavorites, "Favorites", "FavoriteRadios");
}

NodePtr LibraryData::createAllRecentlyPlayed()
{
    return node(NodeKind::allRecentlyPlayed, "Recently Played", "RecentRadios");
}

NodePtr LibraryData::createAllTracks()
{
    return OVNode::New(AllTracksTrackSource::New());
}

NodePtr LibraryData::createYourPersonalRadios()
{
    return node(NodeKind::yourPersonalRadios, "Your Personal Radios", "PersonalRadios");
}

NodePtr LibraryData::createYourRadioStations()
{
    return node(NodeKind::yourRadioStations, "Your Radio Stations", "RadioStations");
}

NodePtr LibraryData::createYourPlaylists()
{
    return node(NodeKind::yourPlaylists, "Playlists", "Playlists");
}

NodePtr LibraryData::createPlaylistSelection()
{
    return node(NodeKind::addToPlaylist, "Add to playlist", "Playlists");
}

// The last two parameters have the same type, so swapping them compiles and merely puts each node
// under the wrong heading. The tree gets 16 children: with counting from 0, favourites, recently
// played and playlists are 1 to 3, the station lookups 6 to 10, the personal radios 13 and their
// lookups 14 and 15.
NodePtr LibraryData::createRadios(const NodePtr& favorites, const NodePtr& recentlyPlayed,
                                  const NodePtr& personalRadios, const NodePtr& playlists)
{
    NodePtr root = node(NodeKind::plain, "Library", "");
    root->addChild(separatorNode());
    root->addChild(favorites);
    root->addChild(recentlyPlayed);
    root->addChild(playlists);
    root->addChild(separatorNode());
    root->addChild(groupHeader("Radio Stations"));
    addStationLookups(*root);
    root->addChild(separatorNode());
    root->addChild(groupHeader("Personal Radios"));
    root->addChild(personalRadios);
    addPersonalRadioLookups(*root);
    return root;
}

NodePtr LibraryData::createRadioSelection()
{
    NodePtr root = node(NodeKind::plain, "Radios", "");
    root->addChild(separatorNode());
    root->addChild(separatorNode());
    // The selection tree has nodes of its own with selection kinds, so code that tells nodes apart
    // by kind can distinguish them from the favourites and recently played nodes of the station
    // tree.
    root->addChild(node(NodeKind::selectionFavorites, "Favorites", "FavoriteRadios"));
    root->addChild(node(NodeKind::selectionRecentlyPlayed, "Recently Played", "RecentRadios"));
    root->addChild(node(NodeKind::yourRadioStations, "Your Radio Stations", "YourRadioStations"));
    root->addChild(separatorNode());
    addStationLookups(*root);
    return root;
}

NodePtr LibraryData::createPersonalRadios()
{
    NodePtr root = node(NodeKind::plain, "Personal Radios", "");
    root->addChild(separatorNode());
    addPersonalRadioLookups(*root);
    return root;
}

NodePtr LibraryData::createPersonalRadioSelection()
{
    return node(NodeKind::addToPersonalRadio, "Add to Personal Radio", "PersonalRadios");
}

} // namespace oc
