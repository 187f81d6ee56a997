#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A button painted by the look-and-feel from twelve colours of its own: fill and stroke for normal,
// over and down, once for the off and once for the toggled-on state.
class OVButton : public juce::Button
{
public:
    explicit OVButton(const juce::String& name);

    void setColours(juce::Colour fill, juce::Colour stroke, juce::Colour overFill, juce::Colour overStroke,
                    juce::Colour downFill, juce::Colour downStroke);
    void setOnColours(juce::Colour fill, juce::Colour stroke, juce::Colour overFill, juce::Colour overStroke,
                      juce::Colour downFill, juce::Colour downStroke);

    juce::Colour getFillColour() const { return off.fill; }
    juce::Colour getStrokeColour() const { return off.stroke; }
    juce::Colour getOverFillColour() const { return off.overFill; }
    juce::Colour getOverStrokeColour() const { return off.overStroke; }
    juce::Colour getDownFillColour() const { return off.downFill; }
    juce::Colour getDownStrokeColour() const { return off.downStroke; }
    juce::Colour getFillOnColour() const { return on.fill; }
    juce::Colour getStrokeOnColour() const { return on.stroke; }
    juce::Colour getOverFillOnColour() const { return on.overFill; }
    juce::Colour getOverStrokeOnColour() const { return on.overStroke; }
    juce::Colour getDownFillOnColour() const { return on.downFill; }
    juce::Colour getDownStrokeOnColour() const { return on.downStroke; }

    virtual void sizeToFitContent() = 0;

private:
    struct ColourSet
    {
        juce::Colour fill, stroke, overFill, overStroke, downFill, downStroke;
    };
    ColourSet off, on;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OVButton)
};

} // namespace oc
