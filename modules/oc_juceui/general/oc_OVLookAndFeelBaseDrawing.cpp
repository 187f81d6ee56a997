// The component drawing of the look-and-feel base: JUCE overrides and the kit's own drawing operations.

#include "oc_juceui/controls/buttons/oc_OVButton.h"
#include "oc_juceui/general/oc_CallOutSurface.h"
#include "oc_juceui/general/oc_OVColourIds.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

namespace
{
// One radius for buttons, editors, combo boxes, list rows and popup menus, so that neighbouring
// controls have matching corners.
constexpr float cornerSize = 3.0f;

// Draws a line that is opaque at mid-width and vanishes at both ends. Both gradient points have
// the same y, so the colour changes along x alone; at width 400 the alpha is 0 at x 0, about one
// half at 100, full at 200 and 0 again at 400.
void drawFadingHairLine(juce::Graphics& g, juce::Colour colour, float y, int width, int height)
{
    const float middle = static_cast<float>(height) / 2.0f;
    juce::ColourGradient gradient(colour.withAlpha(0.0f), 0.0f, middle, colour.withAlpha(0.0f),
                                  static_cast<float>(width), middle, false);
    // The alpha of the given colour is replaced here, not scaled, so a translucent theme colour
    // still reaches full strength in the middle.
    gradient.addColour(0.5, colour.withAlpha(1.0f));
    g.setGradientFill(gradient);
    g.drawLine(0.0f, y, static_cast<float>(width), y, 0.5f);
}

// The colours of one toggle state of a button. The users fill it by position, so the order of the
// fields must match their lists: normal, over, down, each as fill and then stroke.
struct StateColours
{
    juce::Colour fill, stroke, overFill, overStroke, downFill, downStroke;
};

// Says which corners are round. cornersOf fills it by position in this order, and a default object
// rounds all four.
struct Corners
{
    bool topLeft = true, topRight = true, bottomLeft = true, bottomRight = true;
};

// A corner is round only when neither of the two edges that meet there touches a neighbour. A
// button connected on its right keeps both left corners round and gets square right corners, so a
// row of connected buttons reads as one bar.
Corners cornersOf(const juce::Button& button)
{
    const bool left = button.isConnectedOnLeft(), right = button.isConnectedOnRight();
    const bool top = button.isConnectedOnTop(), bottom = button.isConnectedOnBottom();
    return { !left && !top, !right && !top, !left && !bottom, !right && !bottom };
}

// The rounded rectangle inset by half the stroke, so that the stroke stays inside the bounds.
juce::Path standardBox(juce::Rectangle<float> area, float strokeWidth, Corners corners = {})
{
    // A stroke lies half on each side of its path. With a stroke of 2 the path moves in by 1 and
    // the stroke then covers the outermost 2 pixels.
    const juce::Rectangle<float> box = area.reduced(strokeWidth / 2.0f);
    juce::Path path;
    path.addRoundedRectangle(box.getX(), box.getY(), box.getWidth(), box.getHeight(), cornerSize, cornerSize,
                             corners.topLeft, corners.topRight, corners.bottomLeft, corners.bottomRight);
    return path;
}

// Clips to the path before painting, so the outer half of the stroke is cut away: a stroke of 2
// shows 1 pixel and a stroke of 1 shows half a pixel. The fill comes first because the stroke lies
// on top of its edge.
void fillAndStroke(juce::Graphics& g, const juce::Path& path, juce::Colour fill, juce::Colour stroke, float strokeWidth)
{
    // Gives the caller its clip region back at the end; without it, whatever is drawn next would
    // stay confined to this path.
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    g.setColour(fill);
    g.fillPath(path);
    g.setColour(stroke);
    g.strokePath(path, juce::PathStrokeType(strokeWidth));
}

// Shared by plain JUCE buttons and kit buttons, which differ in where their colours come from and
// in how they judge the focus. The focus shows as a wider stroke in the same colour, and a
// disabled button never shows it.
void drawButtonBox(juce::Graphics& g, juce::Button& button, bool focused, const StateColours& colours, bool isMouseOver,
                   bool isButtonDown)
{
    const float strokeWidth = button.isEnabled() && focused ? 2.0f : 1.0f;
    juce::Colour fill = colours.fill, stroke = colours.stroke;
    // The down colours need both flags. A button reported as down but not as over is painted in
    // its normal colours.
    if (isMouseOver)
    {
        fill = isButtonDown ? colours.downFill : colours.overFill;
        stroke = isButtonDown ? colours.downStroke : colours.overStroke;
    }
    const juce::Path path = standardBox(button.getLocalBounds().toFloat(), strokeWidth, cornersOf(button));
    fillAndStroke(g, path, fill, stroke, strokeWidth);
}
} // namespace

bool OVLookAndFeelBase::areScrollbarButtonsVisible()
{
    return false;
}

void OVLookAndFeelBase::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                      bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                      bool isMouseDown)
{
    // A thumb without length is not drawn at all, not even as an outline.
    if (thumbSize <= 0)
        return;
    juce::Path thumb;
    if (isVertical)
    {
        // A quarter of the width stays free on each side and at both ends. A bar 12 wide gets an
        // inset of 3 and a thumb 6 wide with radius 3, which makes its ends half circles; a thumb
        // starting at 20 with size 40 is painted from 23 to 57.
        const float inset = 0.25f * static_cast<float>(width);
        const float thumbWidth = static_cast<float>(width) - 2.0f * inset;
        thumb.addRoundedRectangle(static_cast<float>(x) + inset, static_cast<float>(thumbStart) + inset, thumbWidth,
                                  static_cast<float>(thumbSize) - 2.0f * inset, thumbWidth / 2.0f);
    }
    else
    {
        const float inset = 0.25f * static_cast<float>(height);
        const float thumbHeight = static_cast<float>(height) - 2.0f * inset;
        thumb.addRoundedRectangle(static_cast<float>(thumbStart) + inset, static_cast<float>(y) + inset,
                                  static_cast<float>(thumbSize) - 2.0f * inset, thumbHeight, thumbHeight / 2.0f);
    }
    // The second argument lets the lookup climb to the parent components, so a container can
    // recolour the scrollbars inside it.
    juce::Colour thumbColour = bar.findColour(juce::ScrollBar::thumbColourId, true);
    juce::Colour outline = getSeparatorColour();
    if (isMouseOver || isMouseDown)
    {
        // Doubles the alpha, which JUCE caps at opaque: 0x40 becomes 0x80, while anything from
        // 0x80 upwards ends fully opaque. A thumb that is opaque already changes only its outline
        // under the mouse.
        thumbColour = thumbColour.withMultipliedAlpha(2.0f);
        outline = outline.contrasting(0.15f);
    }
    g.setColour(thumbColour);
    g.fillPath(thumb);
    g.setColour(outline);
    g.strokePath(thumb, juce::PathStrokeType(1.0f));
}

// The background colour JUCE passes is ignored; the toggle state alone picks the colour set,
// primary for on and secondary for off.
void OVLookAndFeelBase::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isMouseOver, bool isButtonDown)
{
    const StateColours colours =
        button.getToggleState()
            ? StateColours { getPrimaryButtonFillColour(),     getPrimaryButtonStrokeColour(),
                             getPrimaryButtonOverFillColour(), getPrimaryButtonOverStrokeColour(),
                             getPrimaryButtonDownFillColour(), getPrimaryButtonDownStrokeColour() }
            : StateColours { getSecondaryButtonFillColour(),     getSecondaryButtonStrokeColour(),
                             getSecondaryButtonOverFillColour(), getSecondaryButtonOverStrokeColour(),
                             getSecondaryButtonDownFillColour(), getSecondaryButtonDownStrokeColour() };
    // With false, only the button's own focus counts. drawOVButton passes true, so there a focused
    // child widens the stroke as well.
    drawButtonBox(g, button, button.hasKeyboardFocus(false), colours, isMouseOver, isButtonDown);
}

juce::Font OVLookAndFeelBase::getTextButtonFont(juce::TextButton&, int)
{
    return getRegularTextFont();
}

void OVLookAndFeelBase::drawButtonText(juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const juce::Font font = getTextButtonFont(button, button.getHeight());
    g.setFont(font);
    const int colourId = button.getToggleState() ? juce::TextButton::textColourOnId : juce::TextButton::textColourOffId;
    // This lookup goes to the look-and-feel and not to the button, so a text colour set on one
    // button has no effect here.
    g.setColour(findColour(colourId).withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f));

    // The vertical margin is 4 pixels at most and shrinks for low buttons: 30 percent of a height
    // of 10 gives 3.
    const int yIndent = juce::jmin(4, button.proportionOfHeight(0.3f));
    // Half the shorter side, used to keep text clear of the rounded ends. For a button 100 by 24
    // with a font 15 high, corner is 12 and fontHeight 9: a free side gets min(9, 2 + 12 / 2) = 8,
    // a connected side min(9, 2 + 12 / 4) = 5, since its corners are square. With both sides free
    // the text gets 84 pixels.
    const int corner = juce::jmin(button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt(font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin(fontHeight, 2 + corner / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin(fontHeight, 2 + corner / (button.isConnectedOnRight() ? 4 : 2));
    g.drawFittedText(button.getButtonText(), leftIndent, yIndent, button.getWidth() - leftIndent - rightIndent,
                     button.getHeight() - 2 * yIndent, juce::Justification::centred, 2);
}

void OVLookAndFeelBase::drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver,
                                         bool isButtonDown)
{
    const juce::Font font = getRegularTextFont();
    // The box follows the font and not the button's height. A font 15 high gives 16.5, which in a
    // button 24 high starts at y 3.75.
    const float tickWidth = 1.1f * font.getHeight();
    drawTickBox(g, button, 4.0f, (static_cast<float>(button.getHeight()) - tickWidth) / 2.0f, tickWidth, tickWidth,
                button.getToggleState(), button.isEnabled(), isMouseOver, isButtonDown);

    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(font);
    // Must come after setColour: setOpacity changes the colour already selected, and a later
    // setColour would undo it.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    // Continuing with 16.5, the label starts at 16 + 5 = 21. The visible box begins at 4 and is
    // 0.7 * 16.5 = 11.55 wide, so it ends near 15.6 and leaves a gap of about 5 pixels.
    const int textX = static_cast<int>(tickWidth) + 5;
    g.drawFittedText(button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                     juce::Justification::centredLeft, 10);
}

// Disabled beats pressed, and pressed beats mouse over. The focus is shown by thicker lines for
// both box and tick, not by another colour.
void OVLookAndFeelBase::drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                                    bool ticked, bool isEnabled, bool isMouseOver, bool isButtonDown)
{
    juce::Colour colour = getPrimaryIconNormalStrokeColour();
    if (!isEnabled)
        colour = colour.withAlpha(0.4f);
    else if (isButtonDown)
        colour = getSecondaryButtonDownStrokeColour().darker(0.4f).darker(0.4f);
    else if (isMouseOver)
        colour = colour.darker(0.4f);

    const bool focused = isEnabled && component.hasKeyboardFocus(false);
    const float line = focused ? 1.5f : 1.0f;
    // The box takes 70 percent of the given width, which leaves room for the tick to rise above
    // it. It is drawn smaller by one line width and moved right by half of one, so that its outer
    // left and right edges fall on x and x + side.
    const float side = 0.7f * w;
    g.setColour(colour);
    g.drawRoundedRectangle(x + line / 2.0f, y + (h - side) / 2.0f, side - line, side - line, 2.0f, line);

    if (ticked)
    {
        // The tick is laid out on a grid of 9 by 9 units. In an area of 18 by 18 each unit is 2
        // pixels, so it runs from (3, 6) down to (6, 12) and up to (12, 0), measured from x and y.
        juce::Path tick;
        tick.startNewSubPath(1.5f, 3.0f);
        tick.lineTo(3.0f, 6.0f);
        tick.lineTo(6.0f, 0.0f);
        // Scaling has to come before the translation, or the offset would be scaled too. The path
        // is stroked after the transform, so the line width stays the same for every box size.
        tick.applyTransform(juce::AffineTransform::scale(w / 9.0f, h / 9.0f).translated(x, y));
        g.strokePath(tick, juce::PathStrokeType(focused ? 2.0f : 1.75f));
    }
}

juce::Font OVLookAndFeelBase::getAlertWindowMessageFont()
{
    return getRegularSmallTextFont();
}

juce::Font OVLookAndFeelBase::getAlertWindowFont()
{
    return getRegularTinyTextFont();
}

// As the version-2 look draws it, but the icon lies whole inside the space the alert keeps for it, left of the
// text, instead of reaching past the window's top-left corner.
void OVLookAndFeelBase::drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                                     juce::TextLayout& textLayout)
{
    g.fillAll(alert.findColour(juce::AlertWindow::backgroundColourId));
    constexpr int iconSpace = 80; // what the alert's layout keeps left of its text
    int iconSpaceUsed = 0;
    const juce::MessageBoxIconType type = alert.getAlertType();
    if (type != juce::MessageBoxIconType::NoIcon)
    {
        // The icon is 60 at most and 16 at least. An alert 150 high gets 60, one 60 high gets 40,
        // and one 30 high gets 16. The upper limit leaves 20 of the 80 reserved pixels as a gap
        // before the text.
        const float side = static_cast<float>(juce::jmin(iconSpace - 20, juce::jmax(16, alert.getHeight() - 20)));
        const juce::Rectangle<float> box(static_cast<float>(textArea.getX()), static_cast<float>(textArea.getY()), side,
                                         side);
        juce::Path icon;
        // Colour and character start with the values for a question, which also serve any type
        // that is neither a warning nor an information.
        juce::uint32 colour = 0x40b69900;
        char character = '?';
        if (type == juce::MessageBoxIconType::WarningIcon)
        {
            colour = 0x55ff5555;
            character = '!';
            icon.addTriangle(box.getCentreX(), box.getY(), box.getRight(), box.getBottom(), box.getX(), box.getBottom());
            // The corners are rounded before the character joins the path; done later, this would
            // round the character's corners as well.
            icon = icon.createPathWithRoundedCorners(5.0f);
        }
        else
        {
            if (type == juce::MessageBoxIconType::InfoIcon)
            {
                colour = 0x605555ff;
                character = 'i';
            }
            icon.addEllipse(box);
        }
        juce::GlyphArrangement glyphs;
        glyphs.addFittedText(juce::Font(side * 0.9f, juce::Font::bold),
                             juce::String::charToString(static_cast<juce::juce_wchar>(character)), box.getX(), box.getY(),
                             box.getWidth(), box.getHeight(), juce::Justification::centred, false);
        // Appends the character's outline to the shape instead of drawing it separately. With the
        // even-odd rule set next, the overlap counts as outside, so the character appears as a
        // hole through which the alert's background shows. With non-zero winding it could vanish
        // into the shape.
        glyphs.createPath(icon);
        icon.setUsingNonZeroWinding(false);
        g.setColour(juce::Colour(colour));
        g.fillPath(icon);
        iconSpaceUsed = iconSpace;
    }
    g.setColour(alert.findColour(juce::AlertWindow::textColourId));
    // The text moves right by the reserved space and loses the same width, so its right edge stays
    // in place. Without an icon the shift is 0 and the text has the whole area.
    textLayout.draw(g, juce::Rectangle<int>(textArea.getX() + iconSpaceUsed, textArea.getY(),
                                            textArea.getWidth() - iconSpaceUsed, textArea.getHeight())
                           .toFloat());
    g.setColour(alert.findColour(juce::AlertWindow::outlineColourId));
    g.drawRect(0, 0, alert.getWidth(), alert.getHeight());
}

void OVLookAndFeelBase::drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    juce::Colour colour = editor.findColour(juce::TextEditor::outlineColourId);
    float strokeWidth = 1.0f;
    // A read-only editor can hold the focus for selecting and copying, but keeps the thin normal
    // outline, since typing into it does nothing.
    if (editor.hasKeyboardFocus(true) && !editor.isReadOnly())
    {
        colour = editor.findColour(juce::TextEditor::focusedOutlineColourId);
        strokeWidth = 2.0f;
    }
    // Not clipped: the whole stroke width shows inside the bounds.
    g.setColour(colour);
    g.strokePath(standardBox(juce::Rectangle<int>(width, height).toFloat(), strokeWidth),
                 juce::PathStrokeType(strokeWidth));
}

void OVLookAndFeelBase::drawPopupMenuBackground(juce::Graphics& g, int width, int height)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
    // Replaces the separator's alpha, so the edge is equally faint in every theme. The half-pixel
    // offset below puts the 1-pixel line exactly on the outermost pixels.
    g.setColour(getSeparatorColour().withAlpha(0.2f));
    g.drawRoundedRectangle(0.5f, 0.5f, static_cast<float>(width) - 1.0f, static_cast<float>(height) - 1.0f, cornerSize,
                           1.0f);
}

juce::Font OVLookAndFeelBase::getPopupMenuFont()
{
    return getRegularTextFont();
}

void OVLookAndFeelBase::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.fillAll(getTitlebarBackgroundColour());
}

void OVLookAndFeelBase::drawMenuBarItem(juce::Graphics& g, int width, int height, int index, const juce::String& text,
                                        bool isMouseOverItem, bool isMenuOpen, bool, juce::MenuBarComponent& bar)
{
    // Tested first, so a disabled bar shows no highlight even under the mouse. Only the
    // highlighted case paints a background; the others leave what drawMenuBarBackground has
    // filled.
    if (!bar.isEnabled())
    {
        g.setColour(bar.findColour(juce::PopupMenu::textColourId).withMultipliedAlpha(0.5f));
    }
    else if (isMouseOverItem || isMenuOpen)
    {
        g.fillAll(bar.findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.setColour(bar.findColour(juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour(getTitlebarTextColour());
    }
    // This class does not override getMenuBarFont, so the font is JUCE's own unless a subclass
    // says otherwise, and not one of the theme's.
    g.setFont(getMenuBarFont(bar, index, text));
    g.drawFittedText(text, 0, 0, width, height, juce::Justification::centred, 1);
}

void OVLookAndFeelBase::drawComboBox(juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                     int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll(box.findColour(juce::ComboBox::backgroundColourId));

    // A disabled box never counts as focused. When focused, the outline takes the box's
    // buttonColourId, so that id sets the focus colour here and not the colour of a button area.
    const bool focused = box.isEnabled() && box.hasKeyboardFocus(true);
    const float strokeWidth = focused ? 2.0f : 1.0f;
    const float alpha = box.isEnabled() ? 1.0f : 0.3f;
    const juce::Colour outline =
        box.findColour(focused ? juce::ComboBox::buttonColourId : juce::ComboBox::outlineColourId);
    {
        const juce::Path path = standardBox(juce::Rectangle<int>(width, height).toFloat(), strokeWidth);
        // The clip must end with this block, because the arrows that follow are drawn without it.
        // As in fillAndStroke, it hides the outer half of the stroke.
        juce::Graphics::ScopedSaveState state(g);
        g.reduceClipRegion(path);
        g.setColour(outline.withMultipliedAlpha(alpha));
        g.strokePath(path, juce::PathStrokeType(strokeWidth));
    }

    const float bx = static_cast<float>(buttonX), by = static_cast<float>(buttonY);
    const float bw = static_cast<float>(buttonW), bh = static_cast<float>(buttonH);
    juce::Path arrows;
    // Two triangles mirrored about the middle of the button area, one pointing up and one down,
    // with a tenth of the height between their bases. In an area of 20 by 20 the tips lie at y 5
    // and 15, the bases at 9 and 11, and both span x 6 to 14.
    arrows.addTriangle(bx + 0.5f * bw, by + 0.25f * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw,
                       by + 0.45f * bh);
    arrows.addTriangle(bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw,
                       by + 0.55f * bh);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId).withMultipliedAlpha(alpha));
    g.fillPath(arrows);
}

juce::Font OVLookAndFeelBase::getComboBoxFont(juce::ComboBox&)
{
    return getRegularTextFont();
}

// Horizontal sliders get a flat bar whose part up to the value is highlighted; the others get a
// shaded groove that does not show the value, which is then read from the thumb alone.
void OVLookAndFeelBase::drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height,
                                                   float sliderPos, float, float, juce::Slider::SliderStyle,
                                                   juce::Slider& slider)
{
    const juce::Colour track = slider.findColour(juce::Slider::trackColourId);
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);
    constexpr float thickness = 3.5f;

    if (slider.isHorizontal())
    {
        const float barY = fy + fh / 2.0f - thickness / 2.0f;
        g.setColour(track);
        g.fillRect(fx, barY, fw, thickness);
        g.setColour(getHighlightBackgroundColour());
        // sliderPos is a pixel position in the same coordinates as x, not a length, hence the
        // subtraction. With x 10 and sliderPos 60 the highlighted part is 50 wide, whatever the
        // slider's value range.
        g.fillRect(fx, barY, sliderPos - fx, thickness);
        return;
    }

    const float trackX = fx + fw / 2.0f - thickness / 2.0f;
    juce::Path path;
    // The groove reaches half its thickness beyond both ends, so its round caps lie outside the
    // range the thumb centre travels. JUCE limits the corner size to half of each side, so 5 on a
    // width of 3.5 gives half circles.
    path.addRoundedRectangle(trackX, fy - thickness / 2.0f, thickness, fh + thickness, 5.0f);
    const juce::Colour shade = juce::Colours::black.withAlpha(slider.isEnabled() ? 0.25f : 0.13f);
    // Both gradient points share y 0, so the shading runs across the groove from left to right. A
    // disabled slider gets a weaker shade on the left.
    g.setGradientFill(juce::ColourGradient(track.overlaidWith(shade), trackX, 0.0f,
                                           track.overlaidWith(juce::Colour(0x14000000u)), trackX + thickness, 0.0f,
                                           false));
    g.fillPath(path);
    g.setColour(juce::Colour(0x4c000000u));
    g.strokePath(path, juce::PathStrokeType(0.5f));
}

void OVLookAndFeelBase::drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                              juce::Slider& slider)
{
    using S = juce::Slider;
    // Two pixels smaller than the radius JUCE lays the slider out with, so the thumb stays clear
    // of the space reserved for it.
    const float radius = static_cast<float>(getSliderThumbRadius(slider) - 2);
    const juce::Colour colour = slider.isEnabled() && slider.isMouseOverOrDragging()
                                    ? getTitlebarButtonMouseOverFillColour()
                                    : getTitlebarButtonNormalFillColour();
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(width), fh = static_cast<float>(height);

    // One-value sliders get a flat disc centred on the value along the slider's axis and on the
    // middle across it, and are finished here. A style that is named neither here nor below draws
    // no thumb.
    if (style == S::LinearHorizontal || style == S::LinearVertical)
    {
        const juce::Point<float> centre = style == S::LinearVertical ? juce::Point<float>(fx + fw / 2.0f, sliderPos)
                                                                     : juce::Point<float>(sliderPos, fy + fh / 2.0f);
        g.setColour(colour);
        g.fillEllipse(juce::Rectangle<float>(2.0f * radius, 2.0f * radius).withCentre(centre));
        return;
    }

    // The two- and three-value styles keep JUCE's glass pointers and spheres in our colour.
    const float outline = slider.isEnabled() ? 0.8f : 0.3f;
    // The sphere marks the middle value of a three-value slider and is drawn before the pointers,
    // so a pointer at the same position covers it.
    if (style == S::ThreeValueVertical)
        drawGlassSphere(g, fx + fw / 2.0f - radius, sliderPos - radius, radius * 2.0f, colour, outline);
    else if (style == S::ThreeValueHorizontal)
        drawGlassSphere(g, sliderPos - radius, fy + fh / 2.0f - radius, radius * 2.0f, colour, outline);

    // The minimum pointer sits left of the centre line and the maximum one right of it, so both
    // stay visible when their values are equal. The last argument turns the pointer in quarter
    // turns.
    if (style == S::TwoValueVertical || style == S::ThreeValueVertical)
    {
        const float sr = juce::jmin(radius, fw * 0.4f);
        // The limits keep the pointers inside a narrow slider. At x 0, width 20 and radius 7 the
        // first would start at 10 - 14 = -4 and is held at 0; the second would start at 10 and is
        // pulled back to 20 - 14 = 6.
        drawGlassPointer(g, juce::jmax(0.0f, fx + fw / 2.0f - radius * 2.0f), minSliderPos - radius, radius * 2.0f,
                         colour, outline, 1);
        drawGlassPointer(g, juce::jmin(fx + fw - radius * 2.0f, fx + fw / 2.0f), maxSliderPos - sr, radius * 2.0f,
                         colour, outline, 3);
    }
    else if (style == S::TwoValueHorizontal || style == S::ThreeValueHorizontal)
    {
        const float sr = juce::jmin(radius, fh * 0.4f);
        drawGlassPointer(g, minSliderPos - sr, juce::jmax(0.0f, fy + fh / 2.0f - radius * 2.0f), radius * 2.0f, colour,
                         outline, 2);
        drawGlassPointer(g, maxSliderPos - radius, juce::jmin(fy + fh - radius * 2.0f, fy + fh / 2.0f), radius * 2.0f,
                         colour, outline, 4);
    }
}

void OVLookAndFeelBase::drawResizableFrame(juce::Graphics& g, int width, int height,
                                           const juce::BorderSize<int>& border)
{
    if (border.isEmpty())
        return;
    const juce::Rectangle<int> whole(width, height);
    juce::Graphics::ScopedSaveState state(g);
    // Takes the content area out of the clip, so the frame line can mark nothing but the border.
    // Where a side has a border of 0, the content reaches the window's edge and no line appears
    // along it.
    g.excludeClipRegion(border.subtractedFrom(whole));
    g.setColour(getThemeColour(ThemeColour::windowFrame));
    g.drawRect(whole);
}

// Each window fills with its own background colour, not a theme getter, so a window can differ
// from the rest of the theme.
void OVLookAndFeelBase::fillResizableWindowBackground(juce::Graphics& g, int, int, const juce::BorderSize<int>&,
                                                      juce::ResizableWindow& window)
{
    g.fillAll(window.getBackgroundColour());
}

// Deliberately draws nothing: the border area keeps the window's background, and the frame line
// comes from drawResizableFrame.
void OVLookAndFeelBase::drawResizableWindowBorder(juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                                  juce::ResizableWindow&)
{
}

void OVLookAndFeelBase::drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int width,
                                                   int height, int, int, const juce::Image*, bool)
{
    g.fillAll(getTitlebarBackgroundColour());
    const juce::Font font = getTitlebarFont();
    g.setFont(font);
    g.setColour(window.isActiveWindow() ? getTitlebarTextColour() : getTitlebarTextColourInactive());
    // The title is centred on the whole bar, not on the title space JUCE offers, which is ignored
    // along with the icon. In a bar 300 wide, a title 80 wide starts at 110.
    const int textWidth = font.getStringWidth(window.getName());
    g.drawText(window.getName(), (width - textWidth) / 2, 0, textWidth, height, juce::Justification::centredTop, true);
}

void OVLookAndFeelBase::drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header)
{
    g.fillAll(getTableHeaderBackgroundColour());
    g.setColour(getTableHeaderVerticalSeparatorColour());
    // true counts visible columns only, and getColumnPosition takes the same visible index, so
    // hidden columns leave no stray separators. The order of the loop does not matter.
    for (int i = header.getNumColumns(true); --i >= 0;)
    {
        const int right = header.getColumnPosition(i).getRight();
        // The separator is the last pixel column of its table column: one that ends at 100 gets
        // its line at x 99. It stops a pixel short of the bottom, which is left to the horizontal
        // line.
        g.fillRect(right - 1, 0, 1, header.getHeight() - 1);
    }
    g.setColour(getTableHeaderHorizontalSeparatorColour());
    const float lineY = static_cast<float>(header.getHeight()) - 0.5f;
    g.drawLine(0.0f, lineY, static_cast<float>(header.getWidth()), lineY);
}

// Draws the sort arrow first, because the arrow decides how much width is left for the name. The
// mouse flags are ignored, so a header cell looks the same under the mouse or pressed.
void OVLookAndFeelBase::drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent&, const juce::String& name,
                                              int, int width, int height, bool, bool, int columnFlags)
{
    float right = static_cast<float>(width - 4);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards)
    {
        // For a cell 100 by 24 the arrow starts at 96 - 15 = 81 and is 12 wide, and the name gets
        // the 77 pixels from 4 to 81. An unsorted column has 92.
        const float h = static_cast<float>(height);
        const float left = right - 1.25f * h / 2.0f;
        // Only this factor turns the arrow round. At height 24, forwards puts the tip at 8.4 and
        // the base at 15.6, so it points up; backwards swaps the two heights and it points down.
        const float f = forwards ? 0.35f : 0.65f;
        juce::Path arrow;
        arrow.addTriangle(left, h - f * h, left + h / 4.0f, f * h, left + h / 2.0f, h - f * h);
        g.setColour(getTableHeaderSortArrowColour());
        g.fillPath(arrow);
        right = left;
    }
    g.setColour(getTableHeaderTextColour());
    g.setFont(getTableHeaderFont());
    g.drawFittedText(name, 4, 0, static_cast<int>(right) - 4, height, juce::Justification::centredLeft, 1);
}

void OVLookAndFeelBase::drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                                 juce::Image& cachedImage)
{
    const juce::Colour background = getDialogBackgroundColour();
    // The contrasting shade is derived from the background, so it moves towards light or dark as
    // the theme requires and needs no palette entry of its own.
    CallOutSurface::draw(box, g, path, cachedImage, background, background, background.contrasting(0.4f),
                         getDialogStrokeColour());
}

void OVLookAndFeelBase::drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height,
                                           bool useImage, const juce::Image& image)
{
    // The theme, the caller and the image itself must all agree before the image is shown.
    // Otherwise the panel is filled with a colour that it can override for itself.
    if (metrics.backgroundImage && useImage && image.isValid())
    {
        // Black lies underneath wherever the image is transparent. The image keeps its proportions
        // and is cropped to cover the area: 200 by 100 drawn into 200 by 200 is doubled in size
        // and loses 100 pixels on the left and right.
        g.fillAll(juce::Colours::black);
        g.drawImage(image, juce::Rectangle<int>(0, 0, width, height).toFloat(),
                    juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        return;
    }
    g.fillAll(panel.findColour(mainBackgroundColourId));
}

// The fading lines always run across the whole width, whatever x says.
void OVLookAndFeelBase::drawDialogTitleSeparator(juce::Graphics& g, int x, int y, int width, int height)
{
    if (metrics.fadingTitleSeparator)
    {
        // Each line is half a pixel thick, so the two touch without overlapping: with y 30 the
        // shade covers 28.75 to 29.25 and the light one 29.25 to 29.75. Together they look
        // engraved, which needs both offsets to stay half a pixel apart.
        drawFadingHairLine(g, getThemeColour(ThemeColour::titleSeparatorShade), static_cast<float>(y) - 1.0f, width,
                           height);
        drawFadingHairLine(g, getThemeColour(ThemeColour::titleSeparatorLight), static_cast<float>(y) - 0.5f, width,
                           height);
        return;
    }
    // The plain line does respect x and width, and fills the pixel row at y itself, just below
    // where the fading pair lies.
    g.setColour(getSeparatorColour());
    g.drawHorizontalLine(y, static_cast<float>(x), static_cast<float>(x + width));
}

void OVLookAndFeelBase::drawOVButton(juce::Graphics& g, OVButton& button, bool isMouseOver, bool isButtonDown)
{
    const StateColours colours =
        button.getToggleState()
            ? StateColours { button.getFillOnColour(),     button.getStrokeOnColour(),
                             button.getOverFillOnColour(), button.getOverStrokeOnColour(),
                             button.getDownFillOnColour(), button.getDownStrokeOnColour() }
            : StateColours { button.getFillColour(),       button.getStrokeColour(),   button.getOverFillColour(),
                             button.getOverStrokeColour(), button.getDownFillColour(), button.getDownStrokeColour() };
    drawButtonBox(g, button, button.hasKeyboardFocus(true), colours, isMouseOver, isButtonDown);
}

void OVLookAndFeelBase::drawListEntryBackground(juce::Graphics& g, const juce::Rectangle<int>& area, bool isMouseOver,
                                                bool isSelected, bool isPlaying, const juce::Colour& playingFill,
                                                const juce::Colour& playingStroke, const juce::Colour& selectedFill,
                                                const juce::Colour& selectedStroke)
{
    // Without a flag nothing visible is painted, so the background already behind the row shows
    // through.
    if (!isMouseOver && !isSelected && !isPlaying)
    {
        g.fillAll(juce::Colours::transparentBlack);
        return;
    }
    juce::Colour fill = getListEntryBackgroundFillColour(), stroke = getListEntryBackgroundStrokeColour();
    // Each of the following tests overwrites the one before, so their order is the priority: a row
    // that is both playing and selected ends with the selected colours. Reordering them changes
    // which state wins.
    if (isMouseOver)
    {
        fill = getListEntryBackgroundOverFillColour();
        stroke = getListEntryBackgroundOverStrokeColour();
    }
    if (isPlaying)
    {
        fill = playingFill;
        stroke = playingStroke;
    }
    if (isSelected)
    {
        fill = selectedFill;
        stroke = selectedStroke;
    }
    juce::Path path;
    path.addRoundedRectangle(area.toFloat().reduced(0.5f), cornerSize);
    fillAndStroke(g, path, fill, stroke, 1.0f);
}

void OVLookAndFeelBase::fillHighlightedTextEditorBackground(juce::Graphics& g, int width, int height,
                                                            juce::TextEditor& editor)
{
    // The same test as in drawTextEditorOutline, so a read-only field does not look ready for
    // input.
    const bool focused = editor.hasKeyboardFocus(true) && !editor.isReadOnly();
    g.setColour(focused ? getNavigationEntryOverBackgroundFillColour() : getBackgroundColor());
    g.fillRoundedRectangle(1.0f, 1.0f, static_cast<float>(width) - 2.0f, static_cast<float>(height) - 2.0f, cornerSize);
}

// The path equals the box that fillHighlightedTextEditorBackground fills. Clipping to it leaves
// the inner pixel of the 2-pixel stroke, so the outline lies on the edge of the fill and never
// outside it.
void OVLookAndFeelBase::drawHighlightedTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    juce::Path path;
    path.addRoundedRectangle(1.0f, 1.0f, static_cast<float>(width) - 2.0f, static_cast<float>(height) - 2.0f,
                             cornerSize);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    g.setColour(getHighlightBackgroundColour().brighter(0.4f));
    g.strokePath(path, juce::PathStrokeType(2.0f));
}

void OVLookAndFeelBase::drawHeaderButtonPanel(juce::Graphics& g, const juce::Rectangle<int>& area,
                                              const juce::Colour& outline, const juce::Colour& gradientStart,
                                              const juce::Colour& gradientStop)
{
    juce::Path path;
    path.addRoundedRectangle(area.toFloat().reduced(0.5f), cornerSize);
    juce::Graphics::ScopedSaveState state(g);
    // The gradient is painted as plain rectangles, so this clip is what rounds its corners. The
    // outline has to follow the gradient, which would otherwise cover it.
    g.reduceClipRegion(path);
    fillRectVerticalGradient(g, area, gradientStart, gradientStop);
    g.setColour(outline);
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

void OVLookAndFeelBase::fillRectVerticalGradient(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 const juce::Colour& top, const juce::Colour& bottom)
{
    const int height = area.getHeight();
    // With one row the divisor height - 1 below would be 0. A single row takes the top colour, and
    // an empty area paints nothing.
    if (height <= 1)
    {
        g.setColour(top);
        g.fillRect(area);
        return;
    }
    for (int i = 0; i < height; ++i)
    {
        // Dividing by height - 1 makes the last row reach the bottom colour exactly: for a height
        // of 5 the shares are 0, 0.25, 0.5, 0.75 and 1.
        g.setColour(top.interpolatedWith(bottom, static_cast<float>(i) / static_cast<float>(height - 1)));
        g.fillRect(area.getX(), area.getY() + i, area.getWidth(), 1);
    }
}

juce::Font OVLookAndFeelBase::getTitlebarFont() const
{
    return pointFont(13.5f);
}

} // namespace oc
