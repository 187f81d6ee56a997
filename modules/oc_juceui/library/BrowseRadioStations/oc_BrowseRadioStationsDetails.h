#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

// The radio-stations result as a list.
class BrowseRadioStationsDetailsPanel : public BrowseDetailsPanel
{
public:
    BrowseRadioStationsDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<RadioStationsLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<RadioStationsLookup> lookup;
};

// The same result as a grid of cells.
class BrowseRadioStationsDetailsGrid : public BrowseDetailsGrid
{
public:
    BrowseRadioStationsDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<RadioStationsLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<RadioStationsLookup> lookup;
};

} // namespace oc
