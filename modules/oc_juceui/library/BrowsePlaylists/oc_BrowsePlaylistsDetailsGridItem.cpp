/*
 * Builds and refreshes one playlist cell in the result grid. update() sets the cell's own texts
 * and badges, while prepareOverlayMenu() fills the hover overlay and brings its buttons up to
 * date; both end in resized() to place what they changed. Delete has no button here and is reached
 * through the More menu.
 */
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetailsGridItem.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

BrowsePlaylistsDetailsGridItem::BrowsePlaylistsDetailsGridItem(BrowseDetailsGrid& grid, const IOVListView::Entry& entry,
                                                               int index)
    : BrowseSourceGridItem(grid, entry, index)
{
    // The line is added before update() writes its text and lays the cell out.
    addTextLine(description1, OVLookAndFeelBase::of(*this).getSecondaryTextColor(), false);
    update(entry);
}

void BrowsePlaylistsDetailsGridItem::update(const IOVListView::Entry& entry)
{
    updateLogo({}, File::nonexistent, BrowseSourceActions::playlistPlaceholder(OVLookAndFeelBase::of(*this)));
    name.setButtonText(juce::String::fromUTF8(entry.getName().c_str()));
    description1.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    updatePlayUI(false);
    updateFavoriteUI(false);
    resized();
}

void BrowsePlaylistsDetailsGridItem::prepareOverlayMenu()
{
    // The base prepares the overlay first; the buttons are put into it afterwards.
    BrowseSourceGridItem::prepareOverlayMenu();
    fillOverlay({ &getPlayButton(), &getRenameButton(), &getFavoriteButton(), &getMoreButton() });
    updatePlayUI(true);
    updateFavoriteUI(true);
    resized();
}

juce::PopupMenu BrowsePlaylistsDetailsGridItem::createMoreMenu()
{
    juce::PopupMenu menu;
    // Item ids start at 1 because JUCE reports 0 for a menu closed without a choice.
    menu.addItem(deletePlaylist, Resources::JuceTranslate("Delete"));
    return menu;
}

void BrowsePlaylistsDetailsGridItem::buttonClicked(juce::Button* button)
{
    if (handleCommonClick(button))
        return;
    // The && matters: the menu opens just when More was clicked, and closing it without a choice
    // gives 0, which matches no item.
    if (button == &getRenameButton())
        rename(getRenameButton());
    else if (button == &getMoreButton() && showMenu(createMoreMenu(), getMoreButton(), false) == deletePlaylist)
        confirmDelete(getMoreButton());
}

} // namespace oc
