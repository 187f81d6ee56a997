/*
 * Builds and refreshes one playlist row in a result list. The constructor prepares the controls
 * and then calls update(), which copies the entry's texts and state into them and finishes with
 * resized(), because the label widths depend on the text. A click is offered to the shared handler
 * first and then to rename or delete. An activation notice runs the same update() again, so the
 * row has a single path for refreshing itself.
 */
#include "oc_juceui/library/BrowsePlaylists/oc_BrowsePlaylistsDetailsEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"

#include <cmath>

namespace oc
{

BrowsePlaylistsDetailsEntry::BrowsePlaylistsDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index)
    : BrowseSourceDetailsEntry(owner, entry, index)
{
    prepareName();
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareLabel(description, lf.getRegularTextFont(), lf.getSecondaryTextColor());
    addAndMakeVisible(description);
    prepareStrip({ &play, &favorite, &renameButton, &deleteButton });
    play.setConnectedEdges(juce::Button::ConnectedOnRight);
    favorite.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    renameButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    deleteButton.setConnectedEdges(juce::Button::ConnectedOnLeft);
    // Comes last because update() fills and lays out controls that must already have their fonts
    // and parents.
    update(entry);
}

void BrowsePlaylistsDetailsEntry::update(const IOVListView::Entry& entry)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    updateLogo({}, File::nonexistent, BrowseSourceActions::playlistPlaceholder(lf));
    // Entry texts are UTF-8 and are decoded explicitly, since juce::String's plain char
    // constructor is meant for ASCII.
    name.setButtonText(juce::String::fromUTF8(entry.getName().c_str()));
    description.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    updatePlayUI();
    lf.prepareFavoriteButton(favorite, entry.getIsFavorite());
    const juce::Colour text = lf.getSecondaryButtonTextColour();
    const auto edit = lf.createIcon("editlight", juce::Colours::transparentBlack, text);
    BrowseSourceActions::setAllImages(renameButton, edit.get());
    renameButton.label.setText(Resources::JuceTranslate("Rename"), juce::dontSendNotification);
    const auto bin = lf.createIcon("deletelight", juce::Colours::transparentBlack, text);
    BrowseSourceActions::setAllImages(deleteButton, bin.get());
    deleteButton.label.setText(Resources::JuceTranslate("Delete"), juce::dontSendNotification);
    // A new text can need another width even when the row's own bounds stay the same, so JUCE
    // would not call this by itself.
    resized();
}

void BrowsePlaylistsDetailsEntry::resized()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    const int x = layOutLogo();
    const int nh = nameHeight();
    // The name is as wide as its text but stops at the right edge: with width 400 and x 60, a
    // 500-pixel text gets 340. In a row narrower than x the difference turns negative and the
    // width becomes 0.
    name.setBounds(x, 0, std::max(0, std::min(width - x, lf.getWidthToFitText(name))), nh);
    // Rounded up so that a fractional font height, say 14.4, gives a full 15-pixel line.
    const int dh = static_cast<int>(std::ceil(description.getFont().getHeight()));
    description.setBounds(x, nh + 4, std::max(0, std::min(width - x, lf.getWidthToFitText(description))), dh);
    BrowseSourceActions::layOutStrip(margin, stripTop(nh + dh), { &play, &favorite, &renameButton, &deleteButton });
}

void BrowsePlaylistsDetailsEntry::buttonClicked(juce::Button* button)
{
    // A true result means the click has been dealt with, so the tests below see just the buttons
    // that are special to this row.
    if (handleCommonClick(button))
        return;
    if (button == &renameButton)
        rename(renameButton);
    else if (button == &deleteButton)
        confirmDelete(deleteButton);
}

// Closes this row's own activation before redrawing from the current entry. The redraw does not
// depend on which node was activated, and the source argument is unused.
void BrowsePlaylistsDetailsEntry::onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource>)
{
    finishActivation(node);
    update(getEntry());
    // Every playlist row ends one more request on any activation.
    if (IOVCore* core = getOwner().getCoreView().core.get())
        if (INavigation* navigation = core->getNavigation())
            navigation->requestFinished();
}

} // namespace oc
