#pragma once

#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

namespace oc
{

// The themes of the menu-bar popup: the program's dark or light theme with a smaller text size and a
// call-out box drawn as its shadow alone.
class MiniPlayerLookAndFeelDark : public OVLookAndFeel
{
public:
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
    juce::Font getDialogCaptionFont() const override;
    float getTextFontSize() const override;
};

class MiniPlayerLookAndFeelLight : public OVLookAndFeelLight
{
public:
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;
    juce::Font getDialogCaptionFont() const override;
    float getTextFontSize() const override;
};

} // namespace oc
