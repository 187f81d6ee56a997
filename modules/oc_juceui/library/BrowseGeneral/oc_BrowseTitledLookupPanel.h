#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledCategoryPanel.h"

#include <memory>

namespace oc
{

// A titled browse screen on its own lookup: Navigation is its query column, ListBinding and GridBinding its
// result as a list and as a grid, each made around the lookup.
template <typename Lookup, typename Navigation, typename ListBinding, typename GridBinding>
class BrowseTitledLookupPanel : public BrowseTitledCategoryPanel
{
public:
    BrowseTitledLookupPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
                            ReferenceCountedObjectPtr<IOVListView> pageView, ReferenceCountedObjectPtr<Lookup> lookup)
        : BrowseTitledCategoryPanel(coreView, lib, pageView,
                                    ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())),
          params(lookup)
    {
        start(getTitle(), std::make_unique<Navigation>(coreView, lib, pageView, lookup));
    }

protected:
    std::unique_ptr<juce::Component> createListBinding() override
    {
        return std::make_unique<ListBinding>(view, library, params);
    }
    std::unique_ptr<juce::Component> createGridBinding() override
    {
        return std::make_unique<GridBinding>(view, params);
    }

    ReferenceCountedObjectPtr<Lookup> params;
};

} // namespace oc
