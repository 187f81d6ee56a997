#pragma once

#include "oc_juceui/general/oc_OVColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The text button at the right of the navigation and track-action headers, drawn as a gradient panel.
class HeaderButton : public juce::TextButton
{
public:
    enum ColourIds
    {
        outlineColourId = labelButtonTextColourId,
        gradientTopColourId = headerButtonGradientStartColourId,
        gradientBottomColourId = headerButtonGradientStopColourId,
        textColourId = headerButtonTextColourId,
    };

    HeaderButton(const juce::String& name, const juce::String& tooltip);

    void setFont(const juce::Font& font);
    const juce::Font& getFont() const { return font; }

    // Text position inside the button: min(4, 30 % of the height, rounded).
    int getTextYIndent() const;

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    void drawButtonText(juce::Graphics& g, juce::Colour textColour);

    juce::Font font { 14.0f, juce::Font::bold };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderButton)
};

} // namespace oc
