/*
 * Gives each browse screen its own navigation entry type on top of OVBrowseNavigation, which
 * stores the navigation kind as a plain number. A template ties together the screen's node kind,
 * its enum and a starting kind, and converts between enum and number, so callers work with the
 * enum. The classes at the end fill in the template and inherit its constructors. A stored number
 * has a meaning only together with the screen it belongs to.
 */
#pragma once

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNavigation.h"

#include <string>

namespace oc
{

// The navigation kinds of each browse screen: which control an entry of the screen's column is. The numbers
// are stored in the pages and read back from them; each screen counts on its own.
enum class FavoritesNavigationKind : int32_t
{
    // A new control needs a number of its own; renumbering these would make entries already stored
    // turn into other controls.
    search = 0,
    favoritesManager = 1,
    all = 2,
    radioStations = 3,
    stationLists = 4,
    playlists = 5,
    sortBy = 6,
};

enum class RecentlyPlayedNavigationKind : int32_t
{
    search = 0,
    // The numbers run one lower than for favorites from here on: all is 1 here and 2 there, so
    // reading an entry with the other screen's enum picks the wrong control.
    all = 1,
    radioStations = 2,
    stationLists = 3,
    playlists = 4,
};

enum class RadioStationsNavigationKind : int32_t
{
    search = 0,
    sortBy = 1,
    // For this kind and the genre filter the entry's value carries the choice, as the kind alone
    // does not say which bit rate or genre is meant.
    bitRateFilter = 2,
    genreFilter = 3,
    yours = 4,
    newStation = 5,
};

enum class StationListsNavigationKind : int32_t
{
    search = 0,
    sortBy = 1,
    yours = 2,
    newStationList = 3,
};

enum class PlaylistsNavigationKind : int32_t
{
    // There is no search on this screen, so 0, which is also what an entry without "nk" gets,
    // means yours.
    yours = 0,
    newPlaylist = 1,
};

enum class AllTracksNavigationKind : int32_t
{
    search = 0,
    sortBy = 1,
};

enum class LogNavigationKind : int32_t
{
    // Zero is the category here and search is 1, unlike the screens that start with search.
    category = 0,
    search = 1,
    timePeriod = 2,
};

// The navigation entry of one browse screen: the screen's node kind, its navigation kinds and the one its
// entries start with until the page builder sets their own.
template <typename Self, int32_t ScreenNodeKind, typename NavigationKind, NavigationKind DefaultNavigationKind>
class OVBrowseScreenNavigation : public OVBrowseNavigation
{
public:
    using Kind = NavigationKind;
    static constexpr int32_t nodeKind = ScreenNodeKind;
    // Kept as a number because the base constructor takes one; for favorites it is 2, the number
    // of all.
    static constexpr int32_t defaultNavigationKind = static_cast<int32_t>(DefaultNavigationKind);

    OVBrowseScreenNavigation(const std::string& name, const std::string& icon, const std::string& tooltip,
                             const std::string& accessibilityLabel)
        : OVBrowseNavigation(nodeKind, defaultNavigationKind, name, icon, tooltip, accessibilityLabel)
    {
    }
    // The navigation kind and value are those of the object's "nk" and "nv". Being explicit, the
    // constructor does not let a JSON value turn into an entry unnoticed.
    explicit OVBrowseScreenNavigation(const rapidjson::Value& json)
        : OVBrowseNavigation(nodeKind, defaultNavigationKind, json)
    {
    }

    // Creates the derived type named by Self, so callers get a pointer to their own screen's class
    // without a cast. Self therefore needs constructors with the same parameters as the two above.
    static ReferenceCountedObjectPtr<Self> New(const std::string& name, const std::string& icon,
                                               const std::string& tooltip, const std::string& accessibilityLabel)
    {
        return ReferenceCountedObjectPtr<Self>(new Self(name, icon, tooltip, accessibilityLabel));
    }
    static ReferenceCountedObjectPtr<Self> New(const rapidjson::Value& json)
    {
        return ReferenceCountedObjectPtr<Self>(new Self(json));
    }

    // The stored number of a kind and back; a number the screen does not know names none of its kinds (a
    // switch over them takes its default).
    static constexpr int32_t stored(Kind kind) { return static_cast<int32_t>(kind); }
    // The enums have a fixed underlying type, so casting an unlisted number such as 9 is well
    // defined and keeps the number; stored gives 9 back.
    static constexpr Kind kindOf(int32_t storedKind) { return static_cast<Kind>(storedKind); }

    // Leaves the entry's value alone, so a caller that switches the control has to set the
    // matching value too.
    void setScreenKind(Kind kind) { setNavigationKind(stored(kind)); }
    Kind getScreenKind() const { return kindOf(getNavigationKind()); }
};

// The class passes itself as Self, and the inherited constructors are what New calls; without the
// using line New would not compile.
class OVBrowseFavoritesNavigation
    : public OVBrowseScreenNavigation<OVBrowseFavoritesNavigation, NodeKind::favoritesNavigation,
                                      FavoritesNavigationKind, FavoritesNavigationKind::all>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseRecentlyPlayedNavigation
    : public OVBrowseScreenNavigation<OVBrowseRecentlyPlayedNavigation, NodeKind::recentlyPlayedNavigation,
                                      RecentlyPlayedNavigationKind, RecentlyPlayedNavigationKind::all>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseRadioStationsNavigation
    : public OVBrowseScreenNavigation<OVBrowseRadioStationsNavigation, NodeKind::radioStationsNavigation,
                                      RadioStationsNavigationKind, RadioStationsNavigationKind::search>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseStationListsNavigation
    : public OVBrowseScreenNavigation<OVBrowseStationListsNavigation, NodeKind::stationListsNavigation,
                                      StationListsNavigationKind, StationListsNavigationKind::search>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowsePlaylistsNavigation
    : public OVBrowseScreenNavigation<OVBrowsePlaylistsNavigation, NodeKind::playlistsNavigation,
                                      PlaylistsNavigationKind, PlaylistsNavigationKind::yours>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseAllTracksNavigation
    : public OVBrowseScreenNavigation<OVBrowseAllTracksNavigation, NodeKind::allTracksNavigation,
                                      AllTracksNavigationKind, AllTracksNavigationKind::search>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseLogNavigation : public OVBrowseScreenNavigation<OVBrowseLogNavigation, NodeKind::logNavigation,
                                                              LogNavigationKind, LogNavigationKind::category>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

} // namespace oc
