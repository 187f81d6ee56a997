/*
 * Gives picker rows their dialog colours and turns a click into one of two steps on the owning
 * tree. The row's kind picks the step: opening the panel for a new personal radio, or adding the
 * station to the clicked one. Other kinds and other buttons fall through to the navigation row's
 * own handling.
 */
#include "oc_juceui/library/oc_PersonalRadioSelectionListEntry.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_PersonalRadioSelectionTree.h"

namespace oc
{

PersonalRadioSelectionListEntry::PersonalRadioSelectionListEntry(PersonalRadioSelectionTree& owner,
                                                                 const IOVListView::Entry& shown)
    : NavigationListEntry(owner, shown), tree(owner)
{
    applyDialogColours();
}

// The theme is looked up from the tree, so the constructor can call this before the row has a
// parent.
void PersonalRadioSelectionListEntry::applyDialogColours()
{
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(tree);
    nameLabel.setColour(juce::Label::textColourId, theme.getDialogPrimaryTextColour());
    description1.setColour(juce::Label::textColourId, theme.getDialogPrimaryTextColour());
    description2.setColour(juce::Label::textColourId, theme.getDialogSecondaryTextColour());
}

void PersonalRadioSelectionListEntry::update(const IOVListView::Entry& shown)
{
    NavigationListEntry::update(shown);
    // Set again after the base update, so that the dialog colours have the last word.
    applyDialogColours();
}

void PersonalRadioSelectionListEntry::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const int32_t kind = getKind();
    if (kind == NodeKind::separator || kind == NodeKind::groupHeader)
        return;
    // Ten pixels stay free at either side: a row 300 wide is painted from 10 to 290.
    juce::Rectangle<int> area(10, 0, getWidth() - 20, getHeight());
    OVLookAndFeelBase::of(tree).drawNavigationEntryBackground(g, area, isMouseOver, isButtonDown, false);
}

void PersonalRadioSelectionListEntry::buttonClicked(juce::Button* button)
{
    if (button == this || button == &disclosureButton)
    {
        const int32_t kind = getKind();
        if (kind == NodeKind::newPersonalRadio)
        {
            tree.showAddToPersonalRadio();
            return;
        }
        if (kind == NodeKind::personalRadio)
        {
            // The call-out and this row are gone afterwards.
            tree.addRadioToPersonalRadio(getNode());
            return;
        }
    }
    NavigationListEntry::buttonClicked(button);
}

} // namespace oc
