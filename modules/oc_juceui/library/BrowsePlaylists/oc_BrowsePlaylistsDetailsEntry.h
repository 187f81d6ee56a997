#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseSourceDetailsEntry.h"

namespace oc
{

// The row of a playlist (and of any other source without a row of its own) in a result list: the playlist
// placeholder, name, one description line, and Play, Favorite, Rename and Delete. Nothing records here.
class BrowsePlaylistsDetailsEntry : public BrowseSourceDetailsEntry
{
public:
    BrowsePlaylistsDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index);

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource> source) override;

    void update(const IOVListView::Entry& entry) override;

    juce::Label description;
    DrawableTextButton renameButton { "Rename Button", DrawableTextButton::defaultStyle };
    DrawableTextButton deleteButton { "Delete Button", DrawableTextButton::defaultStyle };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowsePlaylistsDetailsEntry)
};

using BrowsePlaylistsDetailsTreeItem = BrowseSourceDetailsTreeItem<BrowsePlaylistsDetailsEntry, 245>;

} // namespace oc
