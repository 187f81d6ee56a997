#pragma once

#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

// What the favourites and recently-played screens share: the type flags, of which only one is on at a time.
class SourceTypeLookup : public BrowseDetailsLookup
{
public:
    using BrowseDetailsLookup::BrowseDetailsLookup;

    std::string getFilterDescription() const override;
    bool isFilterActive() const override { return !getFilterText().empty() || !all; }
    void resetFilters(bool clearFilterText) override;

    // true restores the defaults first and clears the other flags; false is stored without more.
    void setAllIsSelected(bool flag);
    void setRadioStationsIsSelected(bool flag);
    void setStationListsIsSelected(bool flag);
    void setPlaylistsIsSelected(bool flag);
    bool getAllIsSelected() const { return all; }
    bool getRadioStationsIsSelected() const { return radioStations; }
    bool getStationListsIsSelected() const { return stationLists; }
    bool getPlaylistsIsSelected() const { return playlists; }

protected:
    void selectAllTypes();

private:
    bool all = true;
    bool radioStations = false;
    bool stationLists = false;
    bool playlists = false;
};

} // namespace oc
