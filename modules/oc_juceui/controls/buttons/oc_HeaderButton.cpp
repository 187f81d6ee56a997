/*
 * Paints a text button as a gradient panel from the theme with its caption on top. paintButton
 * works out the state's text and outline colours, has the look-and-feel draw the panel, then calls
 * drawButtonText, so the text lands over the panel.
 */
#include "oc_juceui/controls/buttons/oc_HeaderButton.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

HeaderButton::HeaderButton(const juce::String& name, const juce::String& tooltip) : juce::TextButton(name, tooltip) {}

void HeaderButton::setFont(const juce::Font& newFont)
{
    font = newFont;
}

int HeaderButton::getTextYIndent() const
{
    // A height of 10 gives 3; from 12 up the result stays at 4.
    return juce::jmin(4, juce::roundToInt(static_cast<float>(getHeight()) * 0.3f));
}

void HeaderButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    juce::Colour text = findColour(textColourId);
    juce::Colour outline = findColour(outlineColourId);
    // Over and down add up: two steps for either one, four for both. The gradient colours stay the
    // same.
    const int darkenings = (isMouseOver ? 2 : 0) + (isButtonDown ? 2 : 0);
    for (int i = 0; i < darkenings; ++i)
    {
        text = text.darker(0.4f);
        outline = outline.darker(0.4f);
    }
    OVLookAndFeelBase::of(*this).drawHeaderButtonPanel(g, getLocalBounds(), outline, findColour(gradientTopColourId),
                                                       findColour(gradientBottomColourId));
    drawButtonText(g, text);
}

void HeaderButton::drawButtonText(juce::Graphics& g, juce::Colour textColour)
{
    g.setFont(font);
    const int yIndent = getTextYIndent();
    const int cornerSize = juce::jmin(getWidth(), getHeight()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    // A side joined to a neighbour gets a smaller indent. At 80 by 24 with a 14 pixel font, a free
    // side gets min(8, 2 + 12 / 2) = 8 and a connected one 2 + 12 / 4 = 5.
    const int leftIndent = juce::jmin(fontHeight, 2 + cornerSize / (isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontHeight, 2 + cornerSize / (isConnectedOnRight() ? 4 : 2));
    g.setColour(textColour.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    g.drawFittedText(getButtonText(), leftIndent, yIndent, getWidth() - leftIndent - rightIndent,
                     getHeight() - 2 * yIndent, juce::Justification::centred, 1, 1.0f);
}

} // namespace oc
