/*
 * Puts a square icon in front of the text button's caption and passes the button's enabled and
 * toggle state on to it. The icon's side follows the button's height, so the height counts in both
 * the layout and the fitted width.
 */
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"

namespace oc
{

DrawableTextButton::DrawableTextButton(const juce::String& name, ButtonStyle buttonStyle)
    : OVTextButton(name), icon("Icon", juce::DrawableButton::ImageFitted), style(buttonStyle)
{
    icon.setInterceptsMouseClicks(false, false);
    icon.setEdgeIndent(0);
    addAndMakeVisible(icon);
}

void DrawableTextButton::resized()
{
    const float u = unit();
    // With u = 2 and a height of 24 the side is 16, the icon starts at x 6 and the caption at 26.
    const int side = static_cast<int>(static_cast<float>(getHeight()) - 4.0f * u);
    icon.setBounds(static_cast<int>(3.0f * u), static_cast<int>(2.0f * u), side, side);
    label.setBounds(icon.getRight() + 4, static_cast<int>(2.0f * u), fittedTextWidth(), static_cast<int>(fontHeight()));
}

void DrawableTextButton::sizeToFitContent()
{
    const float u = unit();
    const float h = static_cast<float>(getHeight());
    const float w = static_cast<float>(fittedTextWidth());
    setSize(static_cast<int>(3.0f * u + (h - 4.0f * u) + 4.0f + w + 3.0f * u),
            static_cast<int>(fontHeight() + 4.0f * u));
}

void DrawableTextButton::buttonStateChanged()
{
    repaint();
    label.setEnabled(isEnabled());
    icon.setEnabled(isEnabled());
    // Sent without notification, so mirroring the state triggers no click or listener of the icon.
    icon.setToggleState(getToggleState(), juce::dontSendNotification);
    resized();
}

} // namespace oc
