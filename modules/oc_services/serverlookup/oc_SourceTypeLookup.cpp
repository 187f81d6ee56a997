/*
 * Switches between the source types of a list and describes the current choice. Turning a type on
 * first runs the virtual initDefaults, so the derived class decides what else is reset, and must
 * clear the type flags there.
 */
#include "oc_services/serverlookup/oc_SourceTypeLookup.h"

#include "oc_basics/localisation/oc_Resources.h"

namespace oc
{

std::string SourceTypeLookup::getFilterDescription() const
{
    if (all)
        return Resources::Translate("All");
    if (radioStations)
        return Resources::Translate("Radio stations only");
    if (stationLists)
        return Resources::Translate("Station lists only");
    if (playlists)
        return Resources::Translate("Playlists only");
    return std::string();
}

void SourceTypeLookup::resetFilters(bool clearFilterText)
{
    setStartIndex(0);
    if (clearFilterText)
        setFilterText(std::string());
    initDefaults();
    all = true;
    paramsChanged();
}

void SourceTypeLookup::selectAllTypes()
{
    all = true;
    radioStations = false;
    stationLists = false;
    playlists = false;
}

void SourceTypeLookup::setAllIsSelected(bool flag)
{
    if (flag)
        initDefaults();
    all = flag;
}

// Order matters: with playlists on, true first lets initDefaults select "all" and clear playlists,
// then drops "all" and sets radioStations. With false no other flag takes over, so the description
// can become empty.
void SourceTypeLookup::setRadioStationsIsSelected(bool flag)
{
    if (flag)
    {
        initDefaults();
        all = false;
    }
    radioStations = flag;
}

void SourceTypeLookup::setStationListsIsSelected(bool flag)
{
    if (flag)
    {
        initDefaults();
        all = false;
    }
    stationLists = flag;
}

void SourceTypeLookup::setPlaylistsIsSelected(bool flag)
{
    if (flag)
    {
        initDefaults();
        all = false;
    }
    playlists = flag;
}

} // namespace oc
