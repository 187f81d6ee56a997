/*
 * Shows a button as plain text that is underlined under the mouse and darkened while pressed, as
 * long as it is clickable. The setters store the text's look and repaint, most of them only on a
 * real change. The two subclasses take font and colour from the theme, once on construction and
 * again whenever the look-and-feel changes.
 */
#include "oc_juceui/controls/buttons/oc_LabelButton.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

LabelButton::LabelButton(const juce::String& name, const juce::String& tooltip) : juce::Button(name)
{
    setMouseCursor(juce::MouseCursor::PointingHandCursor);
    setTooltip(tooltip);
}

void LabelButton::setFont(const juce::Font& newFont)
{
    if (newFont == font)
        return;
    font = newFont;
    repaint();
}

void LabelButton::setJustificationType(const juce::Justification& newJustification)
{
    if (newJustification == justification)
        return;
    justification = newJustification;
    repaint();
}

void LabelButton::setBorderSize(juce::BorderSize<int> newBorder)
{
    border = newBorder;
    repaint();
}

void LabelButton::setMinimumHorizontalScale(float scale)
{
    if (scale == minimumHorizontalScale)
        return;
    minimumHorizontalScale = scale;
    repaint();
}

void LabelButton::setClickable(bool shouldBeClickable)
{
    if (shouldBeClickable == clickable)
        return;
    clickable = shouldBeClickable;
    setMouseCursor(clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaint();
}

void LabelButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    // Sets or clears the underline flag explicitly, so an underlined font passed to setFont still
    // shows its line only on hover.
    g.setFont(font.withStyle(isMouseOver && clickable ? font.getStyleFlags() | juce::Font::underlined
                                                      : font.getStyleFlags() & ~juce::Font::underlined));
    juce::Colour colour = findColour(textColourId);
    if (clickable && isMouseOver && isButtonDown)
        colour = colour.darker(0.4f);
    g.setColour(colour);
    // A height of 40 with a 15 pixel font allows 2 lines. The minimum of 1 keeps text in a button
    // lower than its font.
    const int lines = juce::jmax(1, static_cast<int>(static_cast<float>(getHeight()) / font.getHeight()));
    g.drawFittedText(getButtonText(), border.subtractedFrom(getLocalBounds()), justification, lines,
                     minimumHorizontalScale);
}

void LabelButton::colourChanged()
{
    // JUCE calls this after setColour, so a new text colour shows at once.
    repaint();
}

PrimaryTextLabelButton::PrimaryTextLabelButton(const juce::String& name, const juce::String& tooltip)
    : LabelButton(name, tooltip)
{
    // JUCE calls lookAndFeelChanged only on a later change, so the first styling has to be started
    // here.
    lookAndFeelChanged();
}

void PrimaryTextLabelButton::lookAndFeelChanged()
{
    LabelButton::lookAndFeelChanged();
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabelButton(*this, theme.getRegularTextFont(), theme.getPrimaryTextColor());
}

SecondaryTextLabelButton::SecondaryTextLabelButton(const juce::String& name, const juce::String& tooltip)
    : LabelButton(name, tooltip)
{
    lookAndFeelChanged();
}

// Works as in PrimaryTextLabelButton, but hands the theme's secondary text colour to
// prepareLabelButton.
void SecondaryTextLabelButton::lookAndFeelChanged()
{
    LabelButton::lookAndFeelChanged();
    auto& theme = OVLookAndFeelBase::of(*this);
    theme.prepareLabelButton(*this, theme.getRegularTextFont(), theme.getSecondaryTextColor());
}

} // namespace oc
