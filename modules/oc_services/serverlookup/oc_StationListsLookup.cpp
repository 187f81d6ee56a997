/*
 * Sets up the station-list query and derives its title from its state. The flag for the library's
 * own lists and the sort value together choose the title, so changing either one renames the
 * screen. Defaults select the library's own lists; to show the directory, the flag has to be
 * turned off after initDefaults, because each call turns it on again.
 */
#include "oc_services/serverlookup/oc_StationListsLookup.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_NodeKind.h"

namespace oc
{

namespace
{
const char* const stationListsPath = "/api/stationlists/get";
}

StationListsLookup::StationListsLookup(const std::string& name, const std::string& icon, const std::string& tooltip,
                                       const std::string& accessibilityLabel)
    : BrowseDetailsLookup(NodeKind::stationListsLookup, stationListsPath, name, icon, tooltip, accessibilityLabel)
{
}

StationListsLookup::StationListsLookup(const rapidjson::Value& json)
    : BrowseDetailsLookup(NodeKind::stationListsLookup, stationListsPath, json)
{
}

ReferenceCountedObjectPtr<StationListsLookup> StationListsLookup::New(const std::string& name,
                                                                      const std::string& icon,
                                                                      const std::string& tooltip,
                                                                      const std::string& accessibilityLabel)
{
    return ReferenceCountedObjectPtr<StationListsLookup>(
        new StationListsLookup(name, icon, tooltip, accessibilityLabel));
}

ReferenceCountedObjectPtr<StationListsLookup> StationListsLookup::New(const rapidjson::Value& json)
{
    return ReferenceCountedObjectPtr<StationListsLookup>(new StationListsLookup(json));
}

// Sets no name, as getName works it out; the icon and tooltip are filled in only where empty.
void StationListsLookup::initDefaults()
{
    BrowseDetailsLookup::initDefaults();
    setSortBy(3);
    setSortOrder(0);
    setStartIndex(0);
    setFilterText(std::string());
    yourStationLists = true;
    if (getIcon().empty())
        setIcon(StringUtils::GetImageName("StationLists"));
    if (getTooltip().empty())
        setTooltip(Resources::Translate("Station Lists Desc"));
}

// The base class copies first, then the flag follows. For a source showing the library's own lists
// the defaults are applied over the copied parameters, so sort, page and filter text start afresh.
void StationListsLookup::copy(const ReferenceCountedObjectPtr<IOVNodeData>& other)
{
    BrowseDetailsLookup::copy(other);
    const auto* source = dynamic_cast<const StationListsLookup*>(other.get());
    if (source == nullptr)
        return;
    if (source->yourStationLists)
        initDefaults();
    yourStationLists = source->yourStationLists;
}

// A name stored in the node is not used. With the flag off, sort value 2 gives the title for new
// radios, 1 the recommended ones, and others, such as the default 3, the general title.
std::string StationListsLookup::getName() const
{
    if (yourStationLists)
        return Resources::Translate("Your Personal Radios");
    switch (getSortBy())
    {
    case 2:
        return Resources::Translate("New Personal Radios");
    case 1:
        return Resources::Translate("Recommended Personal Radios");
    default:
        return Resources::Translate("All Station Lists");
    }
}

// Leaves the sort value and the flag as they are, so the title stays the same; paramsChanged comes
// last, once the new values are in place.
void StationListsLookup::resetFilters(bool clearFilterText)
{
    setStartIndex(0);
    if (clearFilterText)
        setFilterText(std::string());
    paramsChanged();
}

void StationListsLookup::setYourStationListsIsSelected(bool flag)
{
    if (flag)
        initDefaults();
    yourStationLists = flag;
}

} // namespace oc
