#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceGridItem.h"

namespace oc
{

// The cell of a playlist: its placeholder with play and favourite badges (never a record badge), the hover
// overlay Play, Rename, Favorite, More, and the name over one description line.
class BrowsePlaylistsDetailsGridItem : public BrowseSourceGridItem
{
public:
    enum MoreItem
    {
        deletePlaylist = 1,
    };

    BrowsePlaylistsDetailsGridItem(BrowseDetailsGrid& owner, const IOVListView::Entry& entry, int index);

    void update(const IOVListView::Entry& entry) override;
    void prepareOverlayMenu() override;
    void buttonClicked(juce::Button* button) override;

    static juce::PopupMenu createMoreMenu();

    juce::Label description1;
};

} // namespace oc
