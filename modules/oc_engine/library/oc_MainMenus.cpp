/*
 * Builds the main menus for phone, tablet and desktop, each as a root node with one flat row of
 * children. Small helpers turn kinds, text keys and image names into nodes: plain entries carry
 * node data only, browse entries wrap a lookup, and navigation entries carry a screen kind and a
 * value. The getters of LibraryData build a tree on the first call and hand out the same one
 * afterwards. The order of the entries in the source is the order in which they are added to the
 * root.
 */
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_data/general/oc_OVBrowseScreenNavigations.h"
#include "oc_engine/library/oc_LibraryData.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"
#include "oc_services/serverlookup/oc_LogLookup.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

namespace
{

using NodePtr = LibraryData::NodePtr;

// An empty key gives an empty string without asking Resources. The key must not be null, since its
// first character is read.
std::string translated(const char* key)
{
    return key[0] != '\0' ? Resources::Translate(key) : std::string();
}

// Same guard as in translated(): an empty base name is not turned into an image name.
std::string image(const char* baseName)
{
    return baseName[0] != '\0' ? StringUtils::GetImageName(baseName) : std::string();
}

// Stays an aggregate, so the constants below can be constexpr and brace-initialised.
struct Flags
{
    bool disabled = false;
    bool secondary = false;
};

constexpr Flags noFlags {};
// The braces follow the member order, disabled before secondary: { true, false } is disabled but
// not secondary. Both members are bool, so reordering them would swap the meaning of these
// constants without a compile error.
constexpr Flags disabled { true, false };
constexpr Flags secondary { false, true };
constexpr Flags disabledSecondary { true, true };

// Takes name and tooltip as translation keys and icon as a base name, so callers pass them raw.
// The flags are set on the data before the node is made from it.
NodePtr plain(int32_t kind, const char* name, const char* icon, const char* tooltip, Flags flags = noFlags)
{
    auto data = OVNodeData::New(kind, translated(name), image(icon), translated(tooltip), "");
    data->setIsDisabled(flags.disabled);
    data->setIsSecondary(flags.secondary);
    return OVNode::New(data);
}

// A separator is a child like any other and takes up a position under the root. It has flags of
// its own, so in the desktop menu a separator between secondary entries is marked secondary as
// well.
NodePtr separator(Flags flags = noFlags)
{
    return plain(NodeKind::separator, "", "", "", flags);
}

// A browse entry around a new lookup with empty texts; setUp runs on the lookup before the entry is made.
template <typename Lookup, typename SetUp>
NodePtr browse(int32_t kind, const char* name, const char* icon, const std::string& tooltip, SetUp setUp)
{
    // At this level name and icon are still keys, but tooltip is finished text and is used as it
    // comes.
    auto lookup = Lookup::New("", "", "", "");
    setUp(*lookup);
    return OVNode::New(OVBrowseNodeData::New(kind, lookup, translated(name), image(icon), tooltip, ""));
}

// Short form for entries that leave the lookup as New made it; here the tooltip is a key and gets
// translated.
template <typename Lookup> NodePtr browse(int32_t kind, const char* name, const char* icon, const char* tooltip)
{
    return browse<Lookup>(kind, name, icon, translated(tooltip), [](Lookup&) {});
}

// Differs from the short browse form only in calling initDefaults() on the lookup. The desktop
// menu uses it for stations, personal radios, playlists, tracks and the log, but not for favorites
// and recently played; the tablet menu does not use it.
template <typename Lookup>
NodePtr browseWithDefaults(int32_t kind, const char* name, const char* icon, const char* tooltip)
{
    return browse<Lookup>(kind, name, icon, translated(tooltip), [](Lookup& lookup) { lookup.initDefaults(); });
}

// Navigation appears only inside a nested type name and cannot be deduced, so callers name it
// explicitly. That choice also fixes which Kind type is accepted.
template <typename Navigation>
NodePtr navigation(const char* name, typename Navigation::Kind navigationKind, int32_t value)
{
    auto data = Navigation::New(translated(name), "", "", "");
    data->setScreenKind(navigationKind);
    data->setValue(value);
    return OVNode::New(data);
}

// The entries made here share one tooltip and differ in name, icon and sort value. The lambda runs
// before browse returns, and sortBy is captured by value.
NodePtr stationsSortedBy(const char* name, const char* icon, int sortBy)
{
    return browse<RadioStationsLookup>(NodeKind::browseRadioStations, name, icon, translated("Radio Stations Desc"),
                                       [sortBy](RadioStationsLookup& lookup) { lookup.setSortBy(sortBy); });
}

NodePtr stationListsSortedBy(const char* name, int sortBy)
{
    return browse<StationListsLookup>(NodeKind::browseStationLists, name, "", std::string(),
                                      [sortBy](StationListsLookup& lookup)
                                      {
                                          // Set to false explicitly, in contrast to the "Your
                                          // Personal Radios" entry, whose lookup turns the same
                                          // switch on.
                                          lookup.setYourStationListsIsSelected(false);
                                          lookup.setSortBy(sortBy);
                                      });
}

// Makes a new root on each call; a shared one would collect the children of all the menus.
NodePtr menuRoot()
{
    return plain(NodeKind::plain, "Main Menu", "", "");
}

// Adds the children in list order. Elements of an initializer_list are const, so the pointers
// cannot be moved out, and the list's own references end with the call; the nodes live on through
// what addChild keeps.
void appendAll(OVNode& root, std::initializer_list<NodePtr> children)
{
    for (const NodePtr& child : children)
        root.addChild(child);
}

} // namespace

// Built once and then shared, so a change to a node shows up for all holders of the tree.
// m_allTracks is read only on that first call; were it replaced later, the stored menu would still
// contain the earlier node.
NodePtr LibraryData::getMainMenuPhone()
{
    if (m_mainMenuPhone == nullptr)
        m_mainMenuPhone = createMainMenuPhone(m_allFavorites, m_allRecentlyPlayed, m_allTracks);
    return m_mainMenuPhone;
}

// Stored like the phone menu, but the tablet builder ignores its three arguments, so this tree
// does not depend on them.
NodePtr LibraryData::getMainMenuTablet()
{
    if (m_mainMenuTablet == nullptr)
        m_mainMenuTablet = createMainMenuTablet(m_allFavorites, m_allRecentlyPlayed, m_allTracks);
    return m_mainMenuTablet;
}

// The desktop builder ignores its arguments too, so this tree can be built before those nodes are
// set.
NodePtr LibraryData::getMainMenuDesktop()
{
    if (m_mainMenuDesktop == nullptr)
        m_mainMenuDesktop = createMainMenuDesktop(m_allFavorites, m_allRecentlyPlayed, m_allTracks);
    return m_mainMenuDesktop;
}

// Gives the desktop layout, but calls the builder directly: each call returns a new tree and
// neither reads nor fills m_mainMenuDesktop.
NodePtr LibraryData::createMainMenu(const NodePtr& favorites, const NodePtr& recentlyPlayed, const NodePtr& allTracks)
{
    return createMainMenuDesktop(favorites, recentlyPlayed, allTracks);
}

// The parameters are unnamed because the entries are made around lookups of their own; the
// signature matches that of the phone builder.
NodePtr LibraryData::createMainMenuDesktop(const NodePtr&, const NodePtr&, const NodePtr&)
{
    NodePtr root = menuRoot();
    // NodeKind::recording occurs twice, once without flags and once as secondary, so code that
    // looks up an entry by kind can meet either one.
    appendAll(*root,
              {
                  browse<FavoritesLookup>(NodeKind::browseFavorites, "Favorites", "FavoriteRadios", "Favorites Desc"),
                  browse<RecentlyPlayedLookup>(NodeKind::browseRecentlyPlayed, "Recently Played", "RecentRadios",
                                               "Recently Played Desc"),
                  separator(disabled),
                  browseWithDefaults<RadioStationsLookup>(NodeKind::browseRadioStations, "Radio Stations",
                                                          "RadioStations", "Radio Stations Desc"),
                  browseWithDefaults<StationListsLookup>(NodeKind::browseStationLists, "Personal Radios",
                                                         "PersonalRadiosFull", ""),
                  browseWithDefaults<PlaylistsLookup>(NodeKind::browsePlaylists, "Playlists", "Playlists", ""),
                  browseWithDefaults<AllTracksLookup>(NodeKind::browseAllTracks, "Tracks", "Tracks", "Tracks Desc"),
                  separator(disabled),
                  plain(NodeKind::recording, "Recording", "", ""),
                  browseWithDefaults<LogLookup>(NodeKind::browseLog, "Log", "", ""),
                  plain(NodeKind::recording, "Recording", "", "Recording", secondary),
                  separator(disabledSecondary),
                  plain(NodeKind::suggestRadio, "Suggest Radio", "SuggestRadio", "", secondary),
                  plain(NodeKind::giveFeedback, "Give Feedback", "GiveFeedback", "", secondary),
                  separator(disabledSecondary),
                  plain(NodeKind::sleepTimer, "Sleep Timer", "sleeptimer", "", secondary),
                  plain(NodeKind::settings, "Settings", "Settings", "", secondary),
                  plain(NodeKind::helpAndAbout, "Help and About", "Help", "", secondary),
              });
    return root;
}

// Passes no flags, so the plain entries and separators are neither disabled nor secondary. Unlike
// the desktop menu it has no recording or log entries.
NodePtr LibraryData::createMainMenuTablet(const NodePtr&, const NodePtr&, const NodePtr&)
{
    NodePtr root = menuRoot();
    appendAll(*root,
              {
                  separator(),
                  browse<FavoritesLookup>(NodeKind::browseFavorites, "Favorites", "FavoriteRadios", "Favorites Desc"),
                  browse<RecentlyPlayedLookup>(NodeKind::browseRecentlyPlayed, "Recently Played", "RecentRadios",
                                               "Recently Played Desc"),
                  separator(),
                  browse<RadioStationsLookup>(NodeKind::browseRadioStations, "Radio Stations", "RadioStations",
                                              "Radio Stations Desc"),
                  browse<StationListsLookup>(NodeKind::browseStationLists, "Personal Radios", "PersonalRadiosFull", ""),
                  browse<PlaylistsLookup>(NodeKind::browsePlaylists, "Playlists", "Playlists", ""),
                  browse<AllTracksLookup>(NodeKind::browseAllTracks, "Tracks", "Tracks", "Tracks Desc"),
                  separator(),
                  plain(NodeKind::suggestRadio, "Suggest Radio", "SuggestRadio", ""),
                  plain(NodeKind::giveFeedback, "Give Feedback", "GiveFeedback", ""),
                  separator(),
                  plain(NodeKind::sleepTimer, "Sleep Timer", "sleeptimer", ""),
                  plain(NodeKind::settings, "Settings", "Settings", ""),
                  plain(NodeKind::helpAndAbout, "Help and About", "Help", ""),
              });
    return root;
}

// The one builder that uses an argument: allTracks itself becomes a child, where the other menus
// make a new browse entry. The pointer goes to addChild without a test, so it should be set before
// the phone menu is first requested.
NodePtr LibraryData::createMainMenuPhone(const NodePtr&, const NodePtr&, const NodePtr& allTracks)
{
    NodePtr root = menuRoot();
    // The browse form with a set-up function expects finished tooltip text, which is why some
    // entries here call Resources::Translate themselves. The "Your ..." browse entries use that
    // function to turn on the matching switch of their lookup.
    appendAll(*root,
              {
                  separator(),
                  browse<FavoritesLookup>(NodeKind::browseFavorites, "Favorites", "FavoriteRadios", "Favorites Desc"),
                  browse<RecentlyPlayedLookup>(NodeKind::browseRecentlyPlayed, "Recently Played", "RecentRadios",
                                               "Recently Played Desc"),
                  separator(),
                  browse<RadioStationsLookup>(NodeKind::browseRadioStations, "Your Radio Stations", "YourRadioStations",
                                              Resources::Translate("Radio Stations Desc"),
                                              [](RadioStationsLookup& lookup)
                                              { lookup.setYourRadioStationsIsSelected(true); }),
                  stationsSortedBy("Popular Radios", "PopularRadios", 0),
                  stationsSortedBy("Recommended Radios", "RecommendedRadios", 1),
                  stationsSortedBy("New Radios", "NewRadios", 2),
                  navigation<OVBrowseRadioStationsNavigation>("New Radio Station...",
                                                              RadioStationsNavigationKind::newStation, 0),
                  separator(),
                  browse<StationListsLookup>(NodeKind::browseStationLists, "Your Personal Radios", "PersonalRadiosFull",
                                             std::string(), [](StationListsLookup& lookup)
                                             { lookup.setYourStationListsIsSelected(true); }),
                  stationListsSortedBy("All Station Lists", 3),
                  stationListsSortedBy("New Personal Radios", 2),
                  navigation<OVBrowseStationListsNavigation>("New Personal Radio...",
                                                             StationListsNavigationKind::newStationList, 0),
                  separator(),
                  browse<PlaylistsLookup>(NodeKind::browsePlaylists, "Your Playlists", "Playlists",
                                          Resources::Translate(""), [](PlaylistsLookup& lookup)
                                          { lookup.setYourPlaylistsIsSelected(true); }),
                  navigation<OVBrowsePlaylistsNavigation>("New Playlist...", PlaylistsNavigationKind::newPlaylist, 0),
                  separator(),
                  allTracks,
                  separator(),
                  plain(NodeKind::giveFeedback, "Give Feedback", "GiveFeedback", ""),
                  plain(NodeKind::suggestRadio, "Suggest Radio", "SuggestRadio", ""),
                  separator(),
                  plain(NodeKind::sleepTimer, "Sleep Timer", "sleeptimer", ""),
                  plain(NodeKind::settings, "Settings", "Settings", ""),
                  plain(NodeKind::helpAndAbout, "Help and About", "Help", ""),
              });
    return root;
}

} // namespace oc
