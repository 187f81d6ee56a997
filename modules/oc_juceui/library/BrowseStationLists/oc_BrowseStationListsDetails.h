#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_StationListsLookup.h"

namespace oc
{

// The personal-radios result as a list.
class BrowseStationListsDetailsPanel : public BrowseDetailsPanel
{
public:
    BrowseStationListsDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<StationListsLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<StationListsLookup> lookup;
};

// The same result as a grid of cells.
class BrowseStationListsDetailsGrid : public BrowseDetailsGrid
{
public:
    BrowseStationListsDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<StationListsLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<StationListsLookup> lookup;
};

} // namespace oc
