/*
 * Sets up the query for recently played sources: it binds the node kind and request path, and
 * supplies the default order, type selection and display texts. Neither constructor applies these
 * defaults, so initDefaults has to be called on a new object that needs them.
 */
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

RecentlyPlayedLookup::RecentlyPlayedLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                       const std::string& accessibilityLabel)
    : SourceTypeLookup(NodeKind::recentlyPlayedLookup, "/api/recentlyplayed/get", name, icon, tooltip, accessibilityLabel)
{
}

RecentlyPlayedLookup::RecentlyPlayedLookup(const rapidjson::Value& json) : SourceTypeLookup(NodeKind::recentlyPlayedLookup, "/api/recentlyplayed/get", json) {}

ReferenceCountedObjectPtr<RecentlyPlayedLookup> RecentlyPlayedLookup::New(const std::string& name, const std::string& icon,
                                                      const std::string& tooltip,
                                                      const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<RecentlyPlayedLookup>(new RecentlyPlayedLookup(name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<RecentlyPlayedLookup> RecentlyPlayedLookup::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<RecentlyPlayedLookup>(new RecentlyPlayedLookup(json));
}

// Also reached through the type setters of SourceTypeLookup, which call it before they turn their
// own flag on.
void RecentlyPlayedLookup::initDefaults()
{
    SourceTypeLookup::initDefaults();
    setSortBy(3);
    setSortOrder(0);
    setStartIndex(0);
    // The type flags are private to SourceTypeLookup, which has no initDefaults of its own, so
    // they are put back here.
    selectAllTypes();
    // Display texts are filled in only where empty, so a name, icon or tooltip given earlier
    // survives a reset.
    if (getName().empty())
        setName(Resources::Translate("Recently Played"));
    if (getIcon().empty())
        setIcon(StringUtils::GetImageName("RecentRadios"));
    if (getTooltip().empty())
        setTooltip(Resources::Translate("Recently Played Desc"));
}

} // namespace oc
