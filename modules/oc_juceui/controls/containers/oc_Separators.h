#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// One-pixel lines in the theme's separator colour, through the middle of the component.
class HorizontalSeparator : public juce::Component
{
public:
    HorizontalSeparator();

    void paint(juce::Graphics& g) override;
    void lookAndFeelChanged() override;

    juce::Colour getColour() const { return colour; }

private:
    juce::Colour colour;
};

class VerticalLineSeparator : public juce::Component
{
public:
    VerticalLineSeparator();

    void paint(juce::Graphics& g) override;
    void lookAndFeelChanged() override;

    juce::Colour getColour() const { return colour; }

private:
    juce::Colour colour;
};

} // namespace oc
