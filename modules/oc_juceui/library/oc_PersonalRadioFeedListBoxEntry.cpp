/*
 * Lays out and fills one list row that shows a radio's name above its format and bit rate, with a
 * Remove button at the right. setStation keeps the station it is given and writes the label texts;
 * a click on the button then passes that same station to the listener. Styling is done once in the
 * constructor, which also fixes the button size that the layout works from.
 */
#include "oc_juceui/library/oc_PersonalRadioFeedListBoxEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{

constexpr int margin = 20;

} // namespace

PersonalRadioFeedListBoxEntry::PersonalRadioFeedListBoxEntry(Listener* rowListener) : listener(rowListener)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabel(nameLabel, theme.getRegularTextFont(), theme.getPrimaryTextColor());
    addAndMakeVisible(nameLabel);
    theme.prepareLabel(detailLabel, theme.getRegularTextFont(), theme.getSecondaryTextColor());
    addAndMakeVisible(detailLabel);

    theme.prepareSecondaryTextButton(removeButton, theme.getRegularTextFont());
    removeButton.label.setText(Resources::JuceTranslate("Remove"), juce::dontSendNotification);
    removeButton.addListener(this);
    // The text is set first, since the fit depends on it; resized only moves the button and keeps
    // this size.
    removeButton.sizeToFitContent();
    addAndMakeVisible(removeButton);
}

// A null station blanks both labels, so a reused row shows nothing of its last station.
void PersonalRadioFeedListBoxEntry::setStation(ReferenceCountedObjectPtr<Radio> shown)
{
    station = std::move(shown);
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const std::string name = station != nullptr ? station->getColumnString(RadioColumn::name) : std::string();
    const std::string detail =
        station != nullptr ? station->getColumnString(RadioColumn::formatAndBitRate) : std::string();
    nameLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);
    nameLabel.setColour(juce::Label::textColourId, theme.getPrimaryTextColor());
    detailLabel.setText(juce::String::fromUTF8(detail.c_str()), juce::dontSendNotification);
    detailLabel.setColour(juce::Label::textColourId, theme.getSecondaryTextColor());
}

void PersonalRadioFeedListBoxEntry::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    removeButton.setTopLeftPosition(width - removeButton.getWidth() - margin, (height - removeButton.getHeight()) / 2);
    const int lineHeight = OVLookAndFeelBase::of(*this).getHeightToFitText(nameLabel);
    // At width 400 with a button 80 wide, the button starts at 300 and the labels are 260 wide,
    // from 20 to 280, which leaves one margin before the button.
    const int textWidth = removeButton.getX() - 2 * margin;
    nameLabel.setBounds(margin, margin, textWidth, lineHeight);
    detailLabel.setBounds(margin, lineHeight + margin, textWidth, lineHeight);
}

// A row the list has not filled yet has no station to remove.
void PersonalRadioFeedListBoxEntry::buttonClicked(juce::Button*)
{
    if (listener != nullptr && station != nullptr)
        listener->onFeedRemoved(station);
}

} // namespace oc
