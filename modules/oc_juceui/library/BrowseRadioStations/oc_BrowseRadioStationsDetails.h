#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupDetails.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

// The radio-stations result as a list.
class BrowseRadioStationsDetailsPanel : public BrowseLookupDetailsPanel<RadioStationsLookup>
{
public:
    using BrowseLookupDetailsPanel::BrowseLookupDetailsPanel;
};

// The same result as a grid of cells.
class BrowseRadioStationsDetailsGrid : public BrowseLookupDetailsGrid<RadioStationsLookup>
{
public:
    using BrowseLookupDetailsGrid::BrowseLookupDetailsGrid;
};

} // namespace oc
