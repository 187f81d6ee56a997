/*
 * A list row for picking stations, which marks those already belonging to the personal radio being
 * edited. Construction and every update go through updateIsFeed, which sets the toggle state and
 * text colours from the tree's membership answer. A click adds or removes a station when the tree
 * has a personal radio, starts playback of a track source when it has none, and otherwise falls
 * back to ordinary navigation.
 */
#include "oc_juceui/library/oc_FeedSelectionListEntry.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_FeedSelectionTree.h"

namespace oc
{

FeedSelectionListEntry::FeedSelectionListEntry(FeedSelectionTree& owner, const IOVListView::Entry& shown)
    : NavigationListEntry(owner, shown), tree(owner)
{
    const juce::BorderSize<int> border(0, 5, 0, 5);
    const juce::Colour secondary = OVLookAndFeelBase::of(owner).getSecondaryTextColor();
    for (juce::Label* label : { &description1, &description2 })
    {
        label->setBorderSize(border);
        label->setColour(juce::Label::textColourId, secondary);
    }
    nameLabel.setBorderSize(border);
    updateIsFeed(shown);
}

void FeedSelectionListEntry::update(const IOVListView::Entry& shown)
{
    NavigationListEntry::update(shown);
    updateIsFeed(shown);
}

void FeedSelectionListEntry::updateIsFeed(const IOVListView::Entry& shown)
{
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(tree);
    // Each pass starts from the full theme colours, so a row that is no longer a member loses its
    // faded look.
    juce::Colour primary = theme.getPrimaryTextColor();
    juce::Colour secondary = theme.getSecondaryTextColor();
    const auto node = shown.getIOVNode();
    const auto data = node != nullptr ? node->getData() : nullptr;
    if (data != nullptr && data->getKind() == NodeKind::radioStation)
    {
        const ReferenceCountedObjectPtr<Radio> station(dynamic_cast<Radio*>(data.get()));
        // Set without notification, because this mirrors the tree's state and is not a user's
        // click.
        setToggleState(tree.isFeed(station), juce::dontSendNotification);
        if (getToggleState())
        {
            primary = primary.withAlpha(memberAlpha);
            secondary = secondary.withAlpha(memberAlpha);
        }
    }
    nameLabel.setColour(juce::Label::textColourId, primary);
    description1.setColour(juce::Label::textColourId, secondary);
    description2.setColour(juce::Label::textColourId, secondary);
}

void FeedSelectionListEntry::buttonClicked(juce::Button* button)
{
    const auto node = getNode();
    const auto data = node != nullptr ? node->getData() : nullptr;
    ReferenceCountedObjectPtr<OVTrackSource> source(dynamic_cast<OVTrackSource*>(data.get()));
    // The row itself and its disclosure button act alike here. Other buttons, and nodes that are
    // not track sources, such as plain folders, keep the base behaviour.
    if ((button != this && button != &disclosureButton) || source == nullptr)
    {
        NavigationListEntry::buttonClicked(button);
        return;
    }
    if (tree.getPersonalRadio() != nullptr)
    {
        // Just stations can become members, so for other track sources a click still navigates.
        if (!source->isRadioStation())
        {
            NavigationListEntry::buttonClicked(button);
            return;
        }
        // The row may be rebuilt by the answer; nothing of it is touched afterwards.
        tree.addOrRemoveFeed(ReferenceCountedObjectPtr<Radio>(dynamic_cast<Radio*>(source.get())));
        return;
    }
    IOVCore* core = tree.getCoreView().core.get();
    // Reached only when there is no personal radio to edit; with no core or no transport the click
    // has no effect.
    if (ITransport* transport = core != nullptr ? core->getTransport() : nullptr)
        transport->setCurrentTrackSource(source, nullptr, -1, true);
}

} // namespace oc
