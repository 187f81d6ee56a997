#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseTitledCategoryPanel.h"
#include "oc_services/serverlookup/oc_PlaylistsLookup.h"

namespace oc
{

// The browse screen of the playlists.
class BrowsePlaylistsPanel : public BrowseTitledCategoryPanel
{
public:
    BrowsePlaylistsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                   ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<PlaylistsLookup> lookup);
    ~BrowsePlaylistsPanel() override;

protected:
    std::unique_ptr<juce::Component> createListBinding() override;
    std::unique_ptr<juce::Component> createGridBinding() override;

private:
    ReferenceCountedObjectPtr<PlaylistsLookup> params;
};

} // namespace oc
