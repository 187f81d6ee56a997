/*
 * Ties the result list and the result grid to a concrete lookup type. Each template holds a
 * counted reference to its lookup and hands it to its base through getParams, so the base works
 * with the general type alone.
 */
#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsGrid.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"

namespace oc
{

// A category's result as a list: the list view with the screen's own lookup.
template <typename Lookup> class BrowseLookupDetailsPanel : public BrowseDetailsPanel
{
public:
    BrowseLookupDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                             ReferenceCountedObjectPtr<Lookup> params)
        : BrowseDetailsPanel(view, std::move(library)), lookup(std::move(params))
    {
    }

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override
    {
        // Goes through the raw pointer to change the type, so Lookup must derive from
        // BrowseDetailsLookup; both pointers count the same object.
        return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
    }

protected:
    const ReferenceCountedObjectPtr<Lookup>& getLookup() const { return lookup; }

private:
    ReferenceCountedObjectPtr<Lookup> lookup;
};

// The same result as a grid of cells.
template <typename Lookup> class BrowseLookupDetailsGrid : public BrowseDetailsGrid
{
public:
    BrowseLookupDetailsGrid(CoreView& view, ReferenceCountedObjectPtr<Lookup> params)
        : BrowseDetailsGrid(view), lookup(std::move(params))
    {
    }

    ReferenceCountedObjectPtr<BrowseDetailsLookup> getParams() override
    {
        return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
    }

private:
    // Set only after the base is built and released before the base is destroyed, so the base's
    // constructor and destructor can't reach it through getParams.
    ReferenceCountedObjectPtr<Lookup> lookup;
};

} // namespace oc
