/*
 * Draws a fixed-size icon with the caption under it, or the icon alone when the button is too low
 * for both. The setters fill four state records, and paintButton asks stateFor for the one that
 * supplies both the drawable and the caption colour.
 */
#include "oc_juceui/controls/buttons/oc_IconLabelButton.h"

#include <cmath>

namespace oc
{

namespace
{
std::unique_ptr<juce::Drawable> copyOf(const juce::Drawable* drawable)
{
    // Null stays null, and paintButton then draws no icon for that state.
    return drawable == nullptr ? nullptr : drawable->createCopy();
}
} // namespace

IconLabelButton::IconLabelButton(const juce::String& name, const juce::String& tooltip) : juce::Button(name)
{
    setTooltip(tooltip);
}

void IconLabelButton::setFont(const juce::Font& newFont)
{
    if (newFont == font)
        return;
    font = newFont;
    repaint();
}

void IconLabelButton::setColours(juce::Colour normal, juce::Colour over, juce::Colour down, juce::Colour disabled)
{
    if (normal == normalState.colour && over == overState.colour && down == downState.colour &&
        disabled == disabledState.colour)
        return;
    normalState.colour = normal;
    overState.colour = over;
    downState.colour = down;
    disabledState.colour = disabled;
    repaint();
}

void IconLabelButton::setIcons(const juce::Drawable* normal, const juce::Drawable* over, const juce::Drawable* down,
                               const juce::Drawable* disabled)
{
    normalState.icon = copyOf(normal);
    overState.icon = copyOf(over);
    downState.icon = copyOf(down);
    disabledState.icon = copyOf(disabled);
}

// Disabled is tested first, and down counts only while the mouse is over: a press dragged off the
// button shows the normal state.
const IconLabelButton::State& IconLabelButton::stateFor(bool isMouseOver, bool isButtonDown) const
{
    if (!isEnabled())
        return disabledState;
    if (!isMouseOver)
        return normalState;
    return isButtonDown ? downState : overState;
}

void IconLabelButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const State& state = stateFor(isMouseOver, isButtonDown);
    const int h = static_cast<int>(std::ceil(font.getHeight()));
    // For a font 15 high the caption appears from a height of 58. At 60 the icon starts at (60 -
    // 49) / 2 = 5 and the caption at 39; at 50 the icon stands alone at y 10.
    const bool withCaption = getHeight() > h + 42;
    const int iconY = withCaption ? (getHeight() - (iconSize + captionGap + h)) / 2 : (getHeight() - iconSize) / 2;
    const juce::Rectangle<int> iconBox((getWidth() - iconSize) / 2, iconY, iconSize, iconSize);

    if (state.icon != nullptr)
        state.icon->drawWithin(g, iconBox.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    if (withCaption)
    {
        g.setColour(state.colour);
        g.setFont(font);
        g.drawText(getButtonText(), 0, iconY + iconSize + captionGap, getWidth(), h, juce::Justification::centred,
                   true);
    }
}

} // namespace oc
