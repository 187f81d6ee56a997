#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace oc
{

class CoreView;

// The sleep-timer dialog: a duration arms the engine root's timer from the moment of the click, "Off"
// cancels it, the toggle chooses whether recordings stop too. It keeps no state: the timer lives in the
// provider, the option in the settings. Message thread only.
class SleepTimerPanel : public juce::Component, public juce::Button::Listener
{
public:
    struct Duration
    {
        const char* name;
        const char* textKey;
        int seconds;
    };
    static constexpr int durationCount = 11;
    static const std::array<Duration, durationCount> durations;

    explicit SleepTimerPanel(CoreView& coreView);
    ~SleepTimerPanel() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;

    OVTextButton& getDurationButton(int index) { return *durationButtons[static_cast<size_t>(index)]; }
    juce::ToggleButton& getOptionToggle() { return optionToggle; }
    OVTextButton& getCancelButton() { return cancelButton; }
    juce::Label& getHeader() { return header; }

private:
    void applyStyle();

    CoreView& coreView;
    juce::Label header;
    std::array<std::unique_ptr<OVTextButton>, durationCount> durationButtons;
    juce::ToggleButton optionToggle;
    OVTextButton cancelButton { "Cancel Button" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SleepTimerPanel)
};

} // namespace oc
