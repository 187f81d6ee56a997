#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

namespace oc
{

// A text button that toggles on click and shows its caption in the colour of its state.
class OVToggleButton : public OVTextButton
{
public:
    explicit OVToggleButton(const juce::String& name);

    void setTextColours(juce::Colour offColour, juce::Colour onColour);

protected:
    // Only recolours the caption: no repaint, layout or enablement as the text button does.
    void buttonStateChanged() override;

private:
    juce::Colour textOff, textOn;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OVToggleButton)
};

} // namespace oc
