#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

namespace oc
{

// A text button with an icon in front of its caption.
class DrawableTextButton : public OVTextButton
{
public:
    // Kept as given; nothing draws differently by it.
    enum ButtonStyle
    {
        defaultStyle = 1,
    };

    DrawableTextButton(const juce::String& name, ButtonStyle style);

    ButtonStyle getButtonStyle() const { return style; }

    // The icon is a square of the height less 4u, 3u in and 2u down; the caption follows 4 pixels after it.
    void sizeToFitContent() override;
    void resized() override;

    juce::DrawableButton icon;

protected:
    void buttonStateChanged() override;

private:
    ButtonStyle style;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DrawableTextButton)
};

} // namespace oc
