/*
 * A group box drawn as one path, which starts at the right end of the caption and runs clockwise
 * round to its left end. The path serves both as the filled background and as the stroked outline,
 * and the caption is drawn last into the gap. Setters ask for a repaint only when the value really
 * changes.
 */
#include "oc_juceui/controls/containers/oc_OpaqueGroupComponent.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <algorithm>

namespace oc
{

namespace
{
constexpr float captionHeight = 15.0f;
constexpr float indent = 3.0f;
constexpr float captionEdgeGap = 4.0f;

template <typename Value> bool assignIfChanged(Value& stored, const Value& value)
{
    if (stored == value)
        return false;
    stored = value;
    return true;
}
} // namespace

OpaqueGroupComponent::OpaqueGroupComponent(const juce::String& name, const juce::String& caption)
    : juce::Component(name), caption(caption)
{
    // The fixed light-theme colours, whatever theme is active.
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    outlineColour = theme.getThemeColour(ThemeColour::lightThemeSeparator2);
    textColour = theme.getThemeColour(ThemeColour::lightThemeSecondaryText);
    backgroundColour = theme.getThemeColour(ThemeColour::lightThemeBackground3);
    setInterceptsMouseClicks(false, true);
}

void OpaqueGroupComponent::setText(const juce::String& text)
{
    if (assignIfChanged(caption, text))
        repaint();
}

void OpaqueGroupComponent::setOutlineColour(juce::Colour colour)
{
    if (assignIfChanged(outlineColour, colour))
        repaint();
}

void OpaqueGroupComponent::setTextColour(juce::Colour colour)
{
    if (assignIfChanged(textColour, colour))
        repaint();
}

void OpaqueGroupComponent::setBackgroundColour(juce::Colour colour)
{
    if (assignIfChanged(backgroundColour, colour))
        repaint();
}

void OpaqueGroupComponent::setTextLabelPosition(juce::Justification position)
{
    if (assignIfChanged(captionPosition, position))
        repaint();
}

void OpaqueGroupComponent::paint(juce::Graphics& g)
{
    const juce::Font font(captionHeight);
    const float x = indent;
    // Puts the top line a little above the caption's baseline, level with the letters, rather than
    // at the component's edge.
    const float y = font.getAscent() - 3.0f;
    const float w = std::max(0.0f, static_cast<float>(getWidth()) - 2.0f * indent);
    const float h = std::max(0.0f, static_cast<float>(getHeight()) - y - indent);
    // At most half of either side, so opposite corners cannot overlap: a box 8 wide gets a radius
    // of 4.
    const float cs = std::min({ 5.0f, w * 0.5f, h * 0.5f });
    const float cs2 = 2.0f * cs;

    // Text plus a gap on both sides, limited to the straight part of the top line. With w = 100
    // and cs = 5 the limit is 82, so text 40 wide gets 48 and text 90 wide is cut to 82.
    const float captionWidth =
        caption.isEmpty() ? 0.0f
                          : juce::jlimit(0.0f, std::max(0.0f, w - cs2 - 2.0f * captionEdgeGap),
                                         static_cast<float>(font.getStringWidth(caption)) + 2.0f * captionEdgeGap);
    // For that width of 48 the caption starts at 9 when left-aligned, at 26 when centred and at 43
    // when right-aligned.
    float captionX = cs + captionEdgeGap;
    if (captionPosition.testFlags(juce::Justification::horizontallyCentred))
        captionX = cs + (w - cs2 - captionWidth) * 0.5f;
    else if (captionPosition.testFlags(juce::Justification::right))
        captionX = w - cs - captionWidth - captionEdgeGap;

    // Clockwise from the end of the caption round to its start, so the caption sits in a gap of the line.
    juce::Path outline;
    outline.startNewSubPath(x + captionX + captionWidth, y);
    outline.lineTo(x + w - cs, y);
    // JUCE counts arc angles clockwise from twelve o'clock, so each corner takes the next quarter
    // turn.
    outline.addArc(x + w - cs2, y, cs2, cs2, 0.0f, juce::MathConstants<float>::halfPi);
    outline.lineTo(x + w, y + h - cs);
    outline.addArc(x + w - cs2, y + h - cs2, cs2, cs2, juce::MathConstants<float>::halfPi,
                   juce::MathConstants<float>::pi);
    outline.lineTo(x + cs, y + h);
    outline.addArc(x, y + h - cs2, cs2, cs2, juce::MathConstants<float>::pi, juce::MathConstants<float>::pi * 1.5f);
    outline.lineTo(x, y + cs);
    outline.addArc(x, y, cs2, cs2, juce::MathConstants<float>::pi * 1.5f, juce::MathConstants<float>::twoPi);
    outline.lineTo(x + captionX, y);
    // Without a caption the gap is zero wide, and closing joins the two ends.
    if (caption.isEmpty())
        outline.closeSubPath();

    g.setColour(backgroundColour);
    // Filling treats an open path as closed, so the background's edge runs straight across the
    // caption gap.
    g.fillPath(outline);
    g.setColour(outlineColour);
    g.strokePath(outline, juce::PathStrokeType(0.5f));
    g.setColour(textColour);
    g.setFont(font);
    g.drawText(caption, juce::roundToInt(x + captionX), 0, juce::roundToInt(captionWidth),
               juce::roundToInt(captionHeight), juce::Justification::centred, true);
}

} // namespace oc
