/*
 * Builds the favorites lookup from display texts or from a server object, with the same node kind
 * and request path either way. The defaults are applied by initDefaults, which starts from those
 * of SourceTypeLookup and takes the sort field from the stored options.
 */
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

FavoritesLookup::FavoritesLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                       const std::string& accessibilityLabel)
    : SourceTypeLookup(NodeKind::favoritesLookup, "/api/favorites/get", name, icon, tooltip, accessibilityLabel)
{
}

FavoritesLookup::FavoritesLookup(const rapidjson::Value& json) : SourceTypeLookup(NodeKind::favoritesLookup, "/api/favorites/get", json) {}

ReferenceCountedObjectPtr<FavoritesLookup> FavoritesLookup::New(const std::string& name, const std::string& icon,
                                                      const std::string& tooltip,
                                                      const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<FavoritesLookup>(new FavoritesLookup(name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<FavoritesLookup> FavoritesLookup::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<FavoritesLookup>(new FavoritesLookup(json));
}

void FavoritesLookup::initDefaults()
{
    // The base runs first so that the values set below stand over whatever it sets.
    SourceTypeLookup::initDefaults();
    // Read from the options on every call, so a reset follows the current setting, not the one in
    // force when the lookup was built.
    setSortBy(Options::FavoritesSortBy());
    setSortOrder(0);
    setStartIndex(0);
    selectAllTypes();
    if (getName().empty())
        setName(Resources::Translate("Favorites"));
    if (getIcon().empty())
        setIcon(StringUtils::GetImageName("FavoriteRadios"));
    if (getTooltip().empty())
        setTooltip(Resources::Translate("Favorites Desc"));
}

} // namespace oc
