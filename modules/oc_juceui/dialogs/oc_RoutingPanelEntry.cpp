/*
 * Lays out one row with the toggle in the left half and the gain slider in the right; its own
 * listener callbacks are empty, as RoutingPanel registers itself on both controls.
 */
#include "oc_juceui/dialogs/oc_RoutingPanelEntry.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

RoutingPanelEntry::RoutingPanelEntry(RoutingPanel& panel, int rowNumber) : owner(panel), row(rowNumber)
{
    if (auto* lookAndFeel = OVLookAndFeelBase::find(*this))
        toggle.setColour(juce::ToggleButton::textColourId, lookAndFeel->getDialogPrimaryTextColour());
    toggle.addListener(this);
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange(0.0, 1.0, 0.0);
    slider.addListener(this);
    addAndMakeVisible(toggle);
    addAndMakeVisible(slider);
}

RoutingPanelEntry::~RoutingPanelEntry()
{
    toggle.removeListener(this);
    slider.removeListener(this);
}

void RoutingPanelEntry::resized()
{
    const int width = getWidth();
    // At a width of 300 the toggle spans 4 to 146 and the slider 154 to 296.
    toggle.setBounds(4, 4, width / 2 - 8, 22);
    slider.setBounds(width / 2 + 4, 4, width / 2 - 8, 22);
}

} // namespace oc
