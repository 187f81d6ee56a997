/*
 * Offers a fixed table of durations as a grid of buttons and passes a click on to the core's sleep
 * timer provider. The table and durationButtons share one order: position i in one belongs to
 * position i in the other, and the constructor, the layout and the click handler all rely on it.
 * Styling has to come before layout, because applyStyle() fits the buttons to their texts and
 * resized() then keeps that height but replaces the width. Choosing a duration leaves the dialog
 * open; only the cancel button ends it here.
 */
#include "oc_juceui/dialogs/oc_SleepTimerPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"

namespace oc
{

// Each row holds the component name, the translation key and the length in seconds, so 90 minutes
// is 90 * 60 = 5400. The order is also the order on screen and the index for getDurationButton().
// durationCount must match the number of rows, as a shorter table would leave entries with null
// texts.
const std::array<SleepTimerPanel::Duration, SleepTimerPanel::durationCount> SleepTimerPanel::durations = { {
    { "6 Hours Button", "6 Hours", 21600 },
    { "5 Hours Button", "5 Hours", 18000 },
    { "4 Hours Button", "4 Hours", 14400 },
    { "3 Hours Button", "3 Hours", 10800 },
    { "2 Hours Button", "2 Hours", 7200 },
    { "90 Minutes Button", "90 Minutes", 5400 },
    { "60 Minutes Button", "60 Minutes", 3600 },
    { "45 Minutes Button", "45 Minutes", 2700 },
    { "30 Minutes Button", "30 Minutes", 1800 },
    { "15 Minutes Button", "15 Minutes", 900 },
    { "Off Button", "Off", 0 },
} };

SleepTimerPanel::SleepTimerPanel(CoreView& view) : coreView(view)
{
    OC_ASSERT_MESSAGE_THREAD();
    header.setText(Resources::JuceTranslate("Sleep Timer"), juce::dontSendNotification);
    addAndMakeVisible(header);

    for (size_t i = 0; i < durations.size(); ++i)
    {
        // Every slot must be filled here, since applyStyle(), resized() and the destructor use the
        // pointers without a null check.
        durationButtons[i] = std::make_unique<OVTextButton>(durations[i].name);
        OVTextButton& button = *durationButtons[i];
        // The caption label is what the button shows.
        button.setButtonText(Resources::JuceTranslate(durations[i].textKey));
        button.label.setText(button.getButtonText(), juce::dontSendNotification);
        button.addListener(this);
        addAndMakeVisible(button);
    }

    optionToggle.setButtonText(Resources::JuceTranslate("Also stop recording after stopping playback"));
    optionToggle.setToggleState(Options::SleepTimerStopsRecording(), juce::dontSendNotification);
    optionToggle.setSize(350, 22);
    optionToggle.addListener(this);
    optionToggle.setWantsKeyboardFocus(false);
    addAndMakeVisible(optionToggle);

    cancelButton.setButtonText(Resources::JuceTranslate("Cancel"));
    cancelButton.label.setText(cancelButton.getButtonText(), juce::dontSendNotification);
    cancelButton.addListener(this);
    cancelButton.setWantsKeyboardFocus(false);
    addAndMakeVisible(cancelButton);

    applyStyle();
}

SleepTimerPanel::~SleepTimerPanel()
{
    for (auto& button : durationButtons)
        button->removeListener(this);
    optionToggle.removeListener(this);
    cancelButton.removeListener(this);
}

void SleepTimerPanel::applyStyle()
{
    // Unlike paint() and resized(), this accepts that no matching look and feel is found and
    // leaves the controls as they are; lookAndFeelChanged() tries again.
    OVLookAndFeelBase* lookAndFeel = OVLookAndFeelBase::find(*this);
    if (lookAndFeel == nullptr)
        return;
    lookAndFeel->prepareDialogHeaderLabel(header);
    for (auto& button : durationButtons)
    {
        lookAndFeel->prepareSecondaryTextButton(*button, lookAndFeel->getRegularTextFont());
        button->sizeToFitContent();
    }
    optionToggle.setColour(juce::ToggleButton::textColourId, lookAndFeel->getDialogPrimaryTextColour());
    lookAndFeel->prepareSecondaryTextButton(cancelButton, lookAndFeel->getRegularTextFont());
    cancelButton.sizeToFitContent();
}

void SleepTimerPanel::paint(juce::Graphics& g)
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    // The 30 is the 15 above the header in resized() plus the same below it: a header 24 high
    // spans 15 to 39 and the separator gets y 54.
    lookAndFeel.drawDialogTitleSeparator(g, 0, lookAndFeel.getHeightToFitText(header) + 30, getWidth(), getHeight());
}

void SleepTimerPanel::resized()
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    const int headerWidth = lookAndFeel.getWidthToFitText(header);
    const int headerHeight = lookAndFeel.getHeightToFitText(header);
    header.setBounds((width - headerWidth) / 2, 15, headerWidth, headerHeight);

    // The 60 covers a margin of 15 on each side and a gap of 30 between the columns. For a width
    // of 460 a column is 200 wide: the left one runs from 15 to 215, the right one from 245 to
    // 445.
    const int column = (width - 60) / 2;
    // The first button's height serves for the whole grid.
    const int buttonHeight = durationButtons[0]->getHeight();
    for (size_t i = 0; i < durationButtons.size(); ++i)
    {
        // Two buttons share a row: positions 0 and 1 give row 0, and the last one, position 10,
        // stands alone on the left of row 5.
        const int row = static_cast<int>(i) / 2;
        const int x = i % 2 == 0 ? 15 : column + 45;
        durationButtons[i]->setBounds(x, headerHeight + 60 + row * (buttonHeight + 15), column, buttonHeight);
    }
    optionToggle.setBounds(15, durationButtons.back()->getBottom() + 15, width - 30, 2 * buttonHeight);
    cancelButton.setTopLeftPosition(width - cancelButton.getWidth() - 15,
                                    getY() + getHeight() - cancelButton.getHeight() - 30);
}

void SleepTimerPanel::lookAndFeelChanged()
{
    applyStyle();
    // The style sizes the buttons to their texts again: the grid widths come back with the layout.
    resized();
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        if (auto* lookAndFeel = OVLookAndFeelBase::find(*this))
            window->setBackgroundColour(lookAndFeel->getDialogBackgroundColour());
}

void SleepTimerPanel::buttonClicked(juce::Button* button)
{
    if (button == &optionToggle)
    {
        Options::SleepTimerStopsRecording(optionToggle.getToggleState());
        return;
    }
    // Ends the dialog without touching the timer, so one that is already running goes on.
    if (button == &cancelButton)
    {
        if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
            window->exitModalState(0);
        return;
    }
    for (size_t i = 0; i < durationButtons.size(); ++i)
    {
        if (button != durationButtons[i].get())
            continue;
        // Without a core or a provider the click has no effect.
        SleepTimerProvider* provider = coreView.core != nullptr ? coreView.core->getSleepTimerProvider() : nullptr;
        // "Off" takes the same call with 0 seconds; there is no separate path for it here.
        if (provider != nullptr)
            provider->setSleepTimer(Time::getCurrentTime(), durations[i].seconds);
        return;
    }
}

} // namespace oc
