#pragma once

#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledCategoryPanel.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

namespace oc
{

// The browse screen of the favourites.
class BrowseFavoritesPanel : public BrowseTitledCategoryPanel, public ShellScreens::RefreshablePage
{
public:
    BrowseFavoritesPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                   ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<FavoritesLookup> lookup);
    ~BrowseFavoritesPanel() override;

    // Runs the query again with unchanged parameters, as after the favourites manager closed.
    void refresh() override;

protected:
    std::unique_ptr<juce::Component> createListBinding() override;
    std::unique_ptr<juce::Component> createGridBinding() override;

private:
    ReferenceCountedObjectPtr<FavoritesLookup> params;
};

} // namespace oc
