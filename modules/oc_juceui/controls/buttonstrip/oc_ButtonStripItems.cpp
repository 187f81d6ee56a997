/*
 * Implements the strip's text button, window-control button and separator. Each reports through
 * getItemSize the width it wants, and the strip then sets its bounds. The two buttons remember
 * whether the mouse is over the strip and react only when that changes. Glyphs are built in a unit
 * square and scaled to the button when it is painted.
 */
#include "oc_juceui/controls/buttonstrip/oc_ButtonStripItems.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

ButtonStripLabelButton::ButtonStripLabelButton(const juce::String& name, const juce::String& tooltip)
    : LabelButton(name, tooltip)
{
    // Keeps the text from being squeezed horizontally; getItemSize asks for its full width
    // instead.
    setMinimumHorizontalScale(1.0f);
    setBorderSize(juce::BorderSize<int>(0));
    setClickable(true);
    setWantsKeyboardFocus(false);
    applyTheme();
}

void ButtonStripLabelButton::applyTheme()
{
    // Under another look-and-feel the font and colour stay as they are.
    if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
    {
        setFont(theme->getRegularTextFont());
        setColour(LabelButton::textColourId, theme->getTitlebarTextColour());
    }
}

void ButtonStripLabelButton::lookAndFeelChanged()
{
    applyTheme();
    repaint();
}

bool ButtonStripLabelButton::getItemSize(int, bool, int& size)
{
    // Rounded up so the last letter is not cut, plus 4 px of air: 30.2 becomes 35.
    size = juce::roundToInt(std::ceil(getFont().getStringWidthFloat(getButtonText()))) + 4;
    return true;
}

void ButtonStripLabelButton::onMouseIsOverGroupChanged(bool isOver)
{
    if (isOver == mouseIsOverGroup)
        return;
    mouseIsOverGroup = isOver;
    buttonStateChanged();
}

ButtonStripTitlebarButton::ButtonStripTitlebarButton(const juce::String& name, int bodyShape, int glyphKind)
    : juce::Button(name), shape(bodyShape), glyph(glyphKind)
{
}

void ButtonStripTitlebarButton::setIsFillVisible(bool visible)
{
    if (visible == fillVisible)
        return;
    fillVisible = visible;
    repaint();
}

bool ButtonStripTitlebarButton::getItemSize(int height, bool, int& size)
{
    // Square, because paintButton works out its geometry from the width alone.
    size = height;
    return true;
}

void ButtonStripTitlebarButton::onMouseIsOverGroupChanged(bool isOver)
{
    if (isOver == mouseIsOverGroup)
        return;
    mouseIsOverGroup = isOver;
    repaint();
}

namespace
{
void addLine(juce::Path& path, float x1, float y1, float x2, float y2, float thickness)
{
    // A thickness of 0.25 gives a stroke 0.35 wide in the unit square.
    path.addLineSegment(juce::Line<float>(x1, y1, x2, y2), 1.4f * thickness);
}
} // namespace

juce::Path ButtonStripTitlebarButton::getCloseShape(float t)
{
    juce::Path path;
    addLine(path, 0.0f, 0.0f, 1.0f, 1.0f, t);
    addLine(path, 1.0f, 0.0f, 0.0f, 1.0f, t);
    return path;
}

juce::Path ButtonStripTitlebarButton::getMinimizeShape(float t)
{
    juce::Path path;
    addLine(path, 0.0f, 0.5f, 1.0f, 0.5f, t);
    return path;
}

juce::Path ButtonStripTitlebarButton::getMaximizeShape(float t)
{
    juce::Path path;
    addLine(path, 0.5f, 0.0f, 0.5f, 1.0f, t);
    addLine(path, 0.0f, 0.5f, 1.0f, 0.5f, t);
    return path;
}

juce::Path ButtonStripTitlebarButton::getSwitchWindowShape(float)
{
    // A filled shape, so the thickness plays no part; it is wider than high and keeps that ratio
    // when scaled.
    juce::Path path;
    path.addRoundedRectangle(0.0f, 0.25f, 1.0f, 0.75f, 0.1f);
    return path;
}

juce::Path ButtonStripTitlebarButton::getGlyphShape() const
{
    switch (glyph)
    {
    case closeGlyph:
        return getCloseShape(0.25f);
    case minimiseGlyph:
        return getMinimizeShape(0.25f);
    case maximiseGlyph:
        return getMaximizeShape(0.25f);
    case switchWindowGlyph:
        return getSwitchWindowShape(0.25f);
    default:
        return {};
    }
}

void ButtonStripTitlebarButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    const float w = static_cast<float>(getWidth());
    // At a width of 20 the body is 18 across with a margin of 1, which leaves room for the outline
    // stroke.
    const float d = 0.9f * w;
    const float m = 0.05f * w;
    const float glyphAlpha = !isMouseOver ? 0.3f : (isButtonDown ? 0.6f : 0.4f);
    juce::Colour outline = outlineColour;
    if (isMouseOver)
        outline = outline.darker(0.4f);
    if (isMouseOver && isButtonDown)
        outline = outline.darker(0.4f);

    juce::Path body;
    // The flatter body is centred in the same square: for d = 18 it is 15.3 high and starts 1.35
    // below the margin.
    if (shape == 0)
        body.addEllipse(m, m, d, d);
    else
        body.addRoundedRectangle(m, m + (d - 0.85f * d) / 2.0f, d, 0.85f * d, 3.0f);
    if (fillVisible)
    {
        g.setColour(fillColour);
        g.fillPath(body);
    }
    if (mouseIsOverGroup && glyph != noGlyph)
    {
        juce::Path shapePath = getGlyphShape();
        // Half the body's size and centred in it: a width of 20 gives a 9 x 9 square at 5.5.
        const juce::Rectangle<float> square(m + 0.25f * d, m + 0.25f * d, 0.5f * d, 0.5f * d);
        shapePath.applyTransform(shapePath.getTransformToScaleToFit(square, true));
        g.setColour(juce::Colours::black.withAlpha(glyphAlpha));
        g.fillPath(shapePath);
    }
    g.setColour(outline);
    g.strokePath(body, juce::PathStrokeType(1.0f));
}

VerticalSeparator::VerticalSeparator(bool showLine) : juce::Button(juce::String()), lineVisible(showLine)
{
    // Clicks pass through to whatever lies behind.
    setInterceptsMouseClicks(false, false);
}

bool VerticalSeparator::getItemSize(int height, bool, int& size)
{
    // In a 20 px strip this is 10 with the line and 5 as a bare gap.
    size = lineVisible ? height / 2 : height / 4;
    return true;
}

void VerticalSeparator::paintButton(juce::Graphics& g, bool, bool)
{
    if (!lineVisible)
        return;
    const float height = static_cast<float>(getHeight());
    // Local coordinates: the line stands in the middle of the separator.
    const float x = static_cast<float>(getWidth()) / 2.0f;
    const juce::Colour grey(106, 106, 106);
    // Fades out at both ends and is solid in the middle. The cast picks the 8-bit overload of
    // withAlpha; a plain 0 would be ambiguous.
    juce::ColourGradient gradient(grey.withAlpha(static_cast<juce::uint8>(0)), 0.5f, 0.0f,
                                  grey.withAlpha(static_cast<juce::uint8>(0)), 0.5f, height, false);
    gradient.addColour(0.5, grey);
    juce::Path line;
    line.addLineSegment(juce::Line<float>(x, 0.5f, x, height - 0.5f), 0.5f);
    g.setGradientFill(gradient);
    g.fillPath(line);
}

} // namespace oc
