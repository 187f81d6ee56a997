#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class RoutingPanel;

// One row of the routing pop-up: the device's toggle and its gain slider. The pop-up handles both controls,
// which carry their row number under "rowNumber".
class RoutingPanelEntry : public juce::Component, public juce::Button::Listener, public juce::Slider::Listener
{
public:
    RoutingPanelEntry(RoutingPanel& owner, int row);
    ~RoutingPanelEntry() override;

    void resized() override;
    void buttonClicked(juce::Button*) override {}
    void sliderValueChanged(juce::Slider*) override {}

    juce::ToggleButton& getToggle() { return toggle; }
    juce::Slider& getSlider() { return slider; }
    int getRow() const { return row; }
    void setRow(int newRow) { row = newRow; }

private:
    RoutingPanel& owner;
    int row = 0;
    juce::ToggleButton toggle;
    juce::Slider slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(RoutingPanelEntry)
};

} // namespace oc
