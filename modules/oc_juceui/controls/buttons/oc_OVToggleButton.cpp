/*
 * Clicking flips the toggle state, and the caption colour follows it; setting new colours applies
 * them at once without waiting for a click.
 */
#include "oc_juceui/controls/buttons/oc_OVToggleButton.h"

namespace oc
{

OVToggleButton::OVToggleButton(const juce::String& name) : OVTextButton(name)
{
    setClickingTogglesState(true);
}

void OVToggleButton::setTextColours(juce::Colour offColour, juce::Colour onColour)
{
    textOff = offColour;
    textOn = onColour;
    buttonStateChanged();
}

void OVToggleButton::buttonStateChanged()
{
    label.setColour(juce::Label::textColourId, getToggleState() ? textOn : textOff);
}

} // namespace oc
