/*
 * Starts the action of a clicked row on the track action tree, chosen by the row's kind, and keeps
 * the labels in dialog colours. Disabled rows are dimmed and ignore clicks. Buttons other than the
 * row and its disclosure button, and kinds without an action here, are left to the navigation row.
 */
#include "oc_juceui/library/oc_TrackActionListEntry.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackActionTree.h"

namespace oc
{

TrackActionListEntry::TrackActionListEntry(TrackActionTree& owner, const IOVListView::Entry& entry)
    : NavigationListEntry(owner, entry), tree(owner)
{
}

void TrackActionListEntry::update(const IOVListView::Entry& entry)
{
    NavigationListEntry::update(entry);
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    // A disabled entry gives all three labels the secondary colour; an update with an enabled one
    // brings the primary colour back.
    const juce::Colour main = entry.getIsDisabled() ? theme.getDialogSecondaryTextColour() : theme.getDialogPrimaryTextColour();
    nameLabel.setColour(juce::Label::textColourId, main);
    description1.setColour(juce::Label::textColourId, main);
    description2.setColour(juce::Label::textColourId, theme.getDialogSecondaryTextColour());
}

void TrackActionListEntry::buttonClicked(juce::Button* button)
{
    if (getEntry().getIsDisabled())
        return;
    if (button != this && button != &disclosureButton)
    {
        NavigationListEntry::buttonClicked(button);
        return;
    }
    switch (getKind())
    {
    case NodeKind::radioStation:
    case NodeKind::personalRadio:
    case NodeKind::playlist:
        tree.appendToTrackSource(getNode());
        return;
    // A new playlist goes through the list view rather than the tree, so without a view the click
    // does nothing.
    case NodeKind::newPlaylist:
        if (auto view = tree.getListView())
            view->selectNode(getNode());
        return;
    case NodeKind::trackTrim:
        tree.showTrimDialog();
        return;
    case NodeKind::trackEditInfos:
        tree.showEditInfosDialog();
        return;
    case NodeKind::trackListenOnAppleMusic:
    case NodeKind::trackListenOnAppleMusic + 1:
        tree.showShop();
        return;
    default:
        NavigationListEntry::buttonClicked(button);
        return;
    }
}

} // namespace oc
