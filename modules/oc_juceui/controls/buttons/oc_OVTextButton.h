#pragma once

#include "oc_juceui/controls/buttons/oc_OVButton.h"

namespace oc
{

// An OVButton with a caption label that sizes itself to it; the button's own text is not drawn.
class OVTextButton : public OVButton
{
public:
    explicit OVTextButton(const juce::String& name);

    // Width: fitted text + 6u, height: font height + 4u, with u a fifth of the font height.
    void sizeToFitContent() override;
    void resized() override;

    juce::Label label;

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void buttonStateChanged() override;
    void enablementChanged() override;
    void colourChanged() override;

    float fontHeight() const { return label.getFont().getHeight(); }
    float unit() const { return fontHeight() / 5.0f; }
    int fittedTextWidth();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OVTextButton)
};

} // namespace oc
