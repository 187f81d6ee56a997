#pragma once

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNavigation.h"

#include <string>

namespace oc
{

// The navigation entry of one browse screen: the screen's node kind and the navigation kind its entries
// start with until the page builder sets their own.
template <typename Self, int32_t ScreenNodeKind, int32_t DefaultNavigationKind>
class OVBrowseScreenNavigation : public OVBrowseNavigation
{
public:
    static constexpr int32_t nodeKind = ScreenNodeKind;
    static constexpr int32_t defaultNavigationKind = DefaultNavigationKind;

    OVBrowseScreenNavigation(const std::string& name, const std::string& icon, const std::string& tooltip,
                             const std::string& accessibilityLabel)
        : OVBrowseNavigation(nodeKind, defaultNavigationKind, name, icon, tooltip, accessibilityLabel)
    {
    }
    explicit OVBrowseScreenNavigation(const rapidjson::Value& json)
        : OVBrowseNavigation(nodeKind, defaultNavigationKind, json)
    {
    }

    static ReferenceCountedObjectPtr<Self> New(const std::string& name, const std::string& icon,
                                               const std::string& tooltip, const std::string& accessibilityLabel)
    {
        return ReferenceCountedObjectPtr<Self>(new Self(name, icon, tooltip, accessibilityLabel));
    }
    static ReferenceCountedObjectPtr<Self> New(const rapidjson::Value& json)
    {
        return ReferenceCountedObjectPtr<Self>(new Self(json));
    }
};

class OVBrowseFavoritesNavigation
    : public OVBrowseScreenNavigation<OVBrowseFavoritesNavigation, NodeKind::favoritesNavigation, 2>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseRecentlyPlayedNavigation
    : public OVBrowseScreenNavigation<OVBrowseRecentlyPlayedNavigation, NodeKind::recentlyPlayedNavigation, 1>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseRadioStationsNavigation
    : public OVBrowseScreenNavigation<OVBrowseRadioStationsNavigation, NodeKind::radioStationsNavigation, 0>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseStationListsNavigation
    : public OVBrowseScreenNavigation<OVBrowseStationListsNavigation, NodeKind::stationListsNavigation, 0>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowsePlaylistsNavigation
    : public OVBrowseScreenNavigation<OVBrowsePlaylistsNavigation, NodeKind::playlistsNavigation, 0>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseAllTracksNavigation
    : public OVBrowseScreenNavigation<OVBrowseAllTracksNavigation, NodeKind::allTracksNavigation, 0>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

class OVBrowseLogNavigation : public OVBrowseScreenNavigation<OVBrowseLogNavigation, NodeKind::logNavigation, 0>
{
public:
    using OVBrowseScreenNavigation::OVBrowseScreenNavigation;
};

} // namespace oc
