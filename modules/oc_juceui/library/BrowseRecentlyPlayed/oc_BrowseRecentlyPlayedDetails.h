#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_services/serverlookup/oc_RecentlyPlayedLookup.h"

namespace oc
{

// The recently-played result as a list.
class BrowseRecentlyPlayedDetailsPanel : public BrowseDetailsPanel
{
public:
    BrowseRecentlyPlayedDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup;
};

// The same result as a grid of cells.
class BrowseRecentlyPlayedDetailsGrid : public BrowseDetailsGrid
{
public:
    BrowseRecentlyPlayedDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup);

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override;

private:
    ReferenceCountedObjectPtr<RecentlyPlayedLookup> lookup;
};

} // namespace oc
