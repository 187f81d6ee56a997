#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A group box with a caption gap in its rounded outline and a filled background, in the light theme's fixed
// colours unless told otherwise. Clicks go to its children only.
class OpaqueGroupComponent : public juce::Component
{
public:
    OpaqueGroupComponent(const juce::String& name, const juce::String& caption);

    void setText(const juce::String& text);
    void setOutlineColour(juce::Colour colour);
    void setTextColour(juce::Colour colour);
    void setBackgroundColour(juce::Colour colour);
    void setTextLabelPosition(juce::Justification position);

    const juce::String& getText() const { return caption; }
    juce::Colour getOutlineColour() const { return outlineColour; }
    juce::Colour getTextColour() const { return textColour; }
    juce::Colour getBackgroundColour() const { return backgroundColour; }
    juce::Justification getTextLabelPosition() const { return captionPosition; }

    void paint(juce::Graphics& g) override;

private:
    juce::String caption;
    juce::Justification captionPosition { juce::Justification::left };
    juce::Colour outlineColour;
    juce::Colour textColour;
    juce::Colour backgroundColour;
};

} // namespace oc
