/*
 * Stores the off and on colour sets that the look-and-feel reads through the getters, and repaints
 * after each change.
 */
#include "oc_juceui/controls/buttons/oc_OVButton.h"

namespace oc
{

OVButton::OVButton(const juce::String& name) : juce::Button(name) {}

void OVButton::setColours(juce::Colour fill, juce::Colour stroke, juce::Colour overFill, juce::Colour overStroke,
                          juce::Colour downFill, juce::Colour downStroke)
{
    // Filled by position: the order must match ColourSet's members, since swapped colours would
    // still compile.
    off = { fill, stroke, overFill, overStroke, downFill, downStroke };
    repaint();
}

void OVButton::setOnColours(juce::Colour fill, juce::Colour stroke, juce::Colour overFill, juce::Colour overStroke,
                            juce::Colour downFill, juce::Colour downStroke)
{
    on = { fill, stroke, overFill, overStroke, downFill, downStroke };
    repaint();
}

} // namespace oc
