#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesPanel.h"

#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesDetails.h"
#include "oc_juceui/library/BrowseFavorites/oc_BrowseFavoritesNavigationPanel.h"

namespace oc
{

BrowseFavoritesPanel::BrowseFavoritesPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
        ReferenceCountedObjectPtr<IOVListView> pageView, ReferenceCountedObjectPtr<FavoritesLookup> lookup)
    : BrowseTitledCategoryPanel(coreView, lib, pageView, ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get())),
      params(lookup)
{
    start(getTitle(), std::make_unique<BrowseFavoritesNavigationPanel>(coreView, lib, pageView, lookup));
}

BrowseFavoritesPanel::~BrowseFavoritesPanel() = default;

void BrowseFavoritesPanel::refresh()
{
    if (params != nullptr)
        params->paramsChanged();
}

std::unique_ptr<juce::Component> BrowseFavoritesPanel::createListBinding()
{
    return std::make_unique<BrowseFavoritesDetailsPanel>(view, library, params);
}

std::unique_ptr<juce::Component> BrowseFavoritesPanel::createGridBinding()
{
    return std::make_unique<BrowseFavoritesDetailsGrid>(view, params);
}

} // namespace oc
