/*
 * Paints parts of the two themes, OVLookAndFeel and OVLookAndFeelLight, into small images and
 * checks chosen pixels, so the expected numbers pin down the geometry and colour rules of the
 * drawing methods. A drawing test makes a blank image, calls a theme method through a Graphics
 * with a scope of its own, and reads the pixels once that scope has ended. The alert test renders
 * a whole component instead, while the font and folder chooser tests only compare values the theme
 * returns. Themes are declared ahead of the components that use them and so outlive them. The
 * compositing choice outlasts a single object, so a scope guard sets it.
 */
#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_CallOutSurface.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

// Compares the four channels separately, tolerance included: with 2, a value of 100 matches 102
// but not 103. The 8-bit channels are subtracted as int, so a smaller first value gives a negative
// number for std::abs instead of wrapping.
bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

// A component on the desktop that one of its children can give the keyboard focus to.
class ShownWindow
{
public:
    // The child is added without passing on its ownership, and it keeps the bounds it already has,
    // as only the content is sized here. The content goes on the desktop because JUCE gives the
    // keyboard focus only to a component that is showing.
    ShownWindow(juce::Component& child, int width, int height)
    {
        content.setBounds(0, 0, width, height);
        content.addAndMakeVisible(child);
        content.addToDesktop(0);
        content.setVisible(true);
    }
    ~ShownWindow() { content.removeFromDesktop(); }

    juce::Component content;
};

// Selected beats playing, and playing beats the mouse: with all three set the centre must be blue.
// Yellow and green are passed as well but are never expected at the centre, so swapped colour
// arguments would show up.
TEST(ListEntryBackground, LaterStatesWinAndNoStateDrawsNothing)
{
    OVLookAndFeelLight theme;
    const juce::Colour playingFill = juce::Colours::red, selectedFill = juce::Colours::blue;
    const struct
    {
        bool over, selected, playing;
        juce::Colour fill;
    } cases[] = {
        { true, false, false, theme.getListEntryBackgroundOverFillColour() },
        { false, false, true, playingFill },
        { true, false, true, playingFill },
        { false, true, false, selectedFill },
        { false, true, true, selectedFill },
        { true, true, true, selectedFill },
    };
    for (const auto& c : cases)
    {
        // Each case gets a new image, so paint from an earlier state cannot be taken for the
        // result of this one.
        juce::Image image = test::blankImage(60, 20);
        {
            juce::Graphics g(image);
            theme.drawListEntryBackground(g, { 0, 0, 60, 20 }, c.over, c.selected, c.playing, playingFill,
                                          juce::Colours::yellow, selectedFill, juce::Colours::green);
        }
        EXPECT_TRUE(near(image.getPixelAt(30, 10), c.fill))
            << c.over << c.selected << c.playing << " " << image.getPixelAt(30, 10).toString();
    }

    juce::Image none = test::blankImage(60, 20);
    {
        juce::Graphics g(none);
        theme.drawListEntryBackground(g, { 0, 0, 60, 20 }, false, false, false, playingFill, juce::Colours::yellow,
                                      selectedFill, juce::Colours::green);
    }
    // Counts over the whole image, since an outline drawn by mistake would not show at the centre
    // pixel.
    EXPECT_EQ(test::countVisiblePixels(none), 0);
}

// Per row of the picture, how many pixels the arrow covers.
std::vector<int> inkPerRow(const juce::Image& image)
{
    // Element y belongs to row y. The comparison adds 1 or 0, so pixels with an alpha of 128 or
    // less, such as the faint fringe of an antialiased edge, are not counted.
    std::vector<int> rows(static_cast<size_t>(image.getHeight()), 0);
    test::forEachPixel(image, [&](int, int y, juce::Colour c) { rows[static_cast<size_t>(y)] += c.getAlpha() > 128; });
    return rows;
}

TEST(TableHeader, SortArrowTipAt35PercentForwardsAnd65PercentBackwards)
{
    OVLookAndFeel theme;
    juce::TableHeaderComponent header;
    const int width = 200, height = 40;
    for (const int flags :
         { int(juce::TableHeaderComponent::sortedForwards), int(juce::TableHeaderComponent::sortedBackwards) })
    {
        juce::Image image = test::blankImage(width, height);
        {
            juce::Graphics g(image);
            // The column name is empty, which leaves the arrow as the only ink the row counts can
            // pick up.
            theme.drawTableHeaderColumn(g, header, {}, 1, width, height, false, false, flags);
        }
        const std::vector<int> rows = inkPerRow(image);
        // Both stay at -1 when no row has ink. The ASSERT below then ends the test before -1 could
        // be used as an index into rows.
        int first = -1, last = -1;
        for (int y = 0; y < height; ++y)
            if (rows[static_cast<size_t>(y)] > 0)
            {
                first = first < 0 ? y : first;
                last = y;
            }
        ASSERT_GE(first, 0);
        // The arrow spans 35 % to 65 % of the height; its tip is the narrow end.
        EXPECT_NEAR(first, 14, 1);
        // 0.65 * 40 = 26 is the arrow's lower bound, and as rows count from 0 the last one inside
        // it is 25. The upper bound, 0.35 * 40 = 14, is itself the first inked row.
        EXPECT_NEAR(last, 25, 1);
        // The row at the tip has fewer solid pixels than the row at the base, so comparing the two
        // outermost rows tells which way the arrow points.
        const bool tipAtTop = rows[static_cast<size_t>(first)] < rows[static_cast<size_t>(last)];
        EXPECT_EQ(tipAtTop, flags == juce::TableHeaderComponent::sortedForwards);

        // The tip stands a quarter of the height right of the arrow's left edge, 1.25 half-heights left of
        // the right margin.
        const int tipRow = tipAtTop ? first : last;
        // Becomes the leftmost painted pixel of the tip row. Any alpha above 0 counts here, unlike
        // in inkPerRow, so the faint fringe is included and the check below allows 2 pixels either
        // way.
        int tipX = -1;
        for (int x = 0; x < width; ++x)
            if (image.getPixelAt(x, tipRow).getAlpha() > 0)
                tipX = tipX < 0 ? x : tipX;
        // The right margin is at 200 - 4 = 196, the arrow's left edge at 196 - 1.25 * 20 = 171,
        // and the tip at 171 + 40 / 4 = 181.
        EXPECT_NEAR(tipX, 196 - 25 + 10, 2);
    }

    juce::Image unsorted = test::blankImage(width, height);
    {
        juce::Graphics g(unsorted);
        // Both mouse flags are set, so the blank result also shows that neither of them paints
        // anything on an unsorted column without a name.
        theme.drawTableHeaderColumn(g, header, {}, 1, width, height, true, true, 0);
    }
    EXPECT_EQ(test::countVisiblePixels(unsorted), 0);
}

// Both themes hide the column separators; this one shows them.
class VisibleSeparatorsTheme : public OVLookAndFeelLight
{
public:
    juce::Colour getTableHeaderVerticalSeparatorColour() const override { return juce::Colours::red; }
};

TEST(TableHeader, BackgroundWithColumnSeparatorsAndBottomLine)
{
    VisibleSeparatorsTheme theme;
    juce::TableHeaderComponent header;
    header.setSize(200, 24);
    // Column 1 covers x = 0 to 79 and column 2 covers x = 80 to 139. A separator takes the last
    // pixel of its own column, so 79 and 139 are red while 80 already shows the background again.
    header.addColumn("A", 1, 80);
    header.addColumn("B", 2, 60);
    juce::Image image = test::blankImage(200, 24);
    {
        juce::Graphics g(image);
        theme.drawTableHeaderBackground(g, header);
    }
    EXPECT_EQ(image.getPixelAt(40, 10), theme.getTableHeaderBackgroundColour());
    EXPECT_EQ(image.getPixelAt(79, 10), theme.getTableHeaderVerticalSeparatorColour());
    EXPECT_EQ(image.getPixelAt(139, 10), theme.getTableHeaderVerticalSeparatorColour());
    EXPECT_EQ(image.getPixelAt(80, 10), theme.getTableHeaderBackgroundColour());
    // The wide tolerance accepts a bottom line that is partly blended with the background in the
    // last row, 23.
    EXPECT_TRUE(near(image.getPixelAt(40, 23), theme.getTableHeaderHorizontalSeparatorColour(), 60));
}

TEST(Scrollbar, AThumbOfSizeZeroDrawsNothing)
{
    OVLookAndFeelLight theme;
    juce::ScrollBar bar(true);
    bar.setLookAndFeel(&theme);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colours::red);
    // Size 40 is the control case: it shows that the empty image at size 0 comes from the size and
    // not from a method that draws nothing at all. The thumb then covers rows 10 to 49, and row 30
    // is its middle.
    for (const int thumbSize : { 0, 40 })
    {
        juce::Image image = test::blankImage(12, 100);
        {
            juce::Graphics g(image);
            theme.drawScrollbar(g, bar, 0, 0, 12, 100, true, 10, thumbSize, false, false);
        }
        if (thumbSize == 0)
            EXPECT_EQ(test::countVisiblePixels(image), 0);
        else
            EXPECT_TRUE(near(image.getPixelAt(6, 30), juce::Colours::red));
    }
    // The bar refers to the theme without owning it, so the link is cut before both go out of
    // scope.
    bar.setLookAndFeel(nullptr);
}

TEST(Scrollbar, ThumbDoublesItsAlphaUnderTheMouse)
{
    OVLookAndFeel theme;
    juce::ScrollBar bar(false);
    bar.setLookAndFeel(&theme);
    // An alpha of 0.25 is stored as 64 and doubles to 128, well below the limit of 255, so the
    // doubling is not hidden by clamping. The image starts transparent, so the pixel's alpha is
    // that of the thumb alone.
    const juce::Colour thumb = juce::Colours::blue.withAlpha(0.25f);
    bar.setColour(juce::ScrollBar::thumbColourId, thumb);
    for (const bool over : { false, true })
    {
        juce::Image image = test::blankImage(100, 12);
        {
            juce::Graphics g(image);
            // The thumb starts at 10 and is 50 long, so it covers x = 10 to 59 and x = 35 is its
            // middle.
            theme.drawScrollbar(g, bar, 0, 0, 100, 12, false, 10, 50, over, false);
        }
        EXPECT_TRUE(near(image.getPixelAt(35, 6), over ? thumb.withMultipliedAlpha(2.0f) : thumb)) << over;
    }
    bar.setLookAndFeel(nullptr);
}

// Disabled is decided first, then pressed, then mouse-over. A disabled box shows the normal colour
// at 40 % alpha even with both mouse flags set, and a pressed box has the same colour with and
// without the mouse over it.
TEST(TickBox, ColourByStateAndAPressedBoxIgnoresTheMouse)
{
    OVLookAndFeelLight theme;
    juce::Component owner;
    const juce::Colour normal = theme.getPrimaryIconNormalStrokeColour();
    // Darkening twice by 0.4 is not the same as once by 0.8: JUCE divides the channels by 1 +
    // amount, so two steps leave about 51 % and a single one about 56 %.
    const juce::Colour pressed = theme.getSecondaryButtonDownStrokeColour().darker(0.4f).darker(0.4f);
    const struct
    {
        bool enabled, over, down;
        juce::Colour expected;
    } cases[] = {
        { true, false, false, normal }, { true, true, false, normal.darker(0.4f) },    { true, true, true, pressed },
        { true, false, true, pressed }, { false, true, true, normal.withAlpha(0.4f) },
    };
    for (const auto& c : cases)
    {
        juce::Image image = test::blankImage(30, 30);
        {
            juce::Graphics g(image);
            theme.drawTickBox(g, owner, 0.0f, 0.0f, 30.0f, 30.0f, false, c.enabled, c.over, c.down);
        }
        // The left edge of the box: a 1-pixel line centred on x = 0.5.
        EXPECT_TRUE(near(image.getPixelAt(0, 15), c.expected))
            << c.enabled << c.over << c.down << " " << image.getPixelAt(0, 15).toString();
    }
}

// The box without a tick has no fill at the sampled point inside it, so paint found near the
// tick's corner in the second image comes from the tick and not from a background.
TEST(TickBox, TickedDrawsTheTickInsideTheBox)
{
    OVLookAndFeel theme;
    juce::Component owner;
    juce::Image empty = test::blankImage(30, 30), ticked = test::blankImage(30, 30);
    {
        juce::Graphics g(empty);
        theme.drawTickBox(g, owner, 0.0f, 0.0f, 30.0f, 30.0f, false, true, false, false);
    }
    {
        juce::Graphics g(ticked);
        theme.drawTickBox(g, owner, 0.0f, 0.0f, 30.0f, 30.0f, true, true, false, false);
    }
    EXPECT_EQ(empty.getPixelAt(10, 15).getAlpha(), 0);
    // The tick passes (3, 6) of nine: (10, 20) in a box of 30.
    EXPECT_GT(ticked.getPixelAt(10, 19).getAlpha(), 0);
}

// Takes one editor through three states in order: without focus, focused, then focused and made
// read-only. The outline turns blue and grows to two pixels only in the second.
TEST(TextEditorOutline, TwoPixelsWideOnlyWhenFocusedAndEditable)
{
    OVLookAndFeelLight theme;
    juce::TextEditor editor;
    editor.setLookAndFeel(&theme);
    editor.setBounds(0, 0, 100, 30);
    editor.setColour(juce::TextEditor::outlineColourId, juce::Colours::red);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, juce::Colours::blue);
    ShownWindow window(editor, 100, 30);

    // Draws the outline alone into a new image, using the editor just for its state and colours,
    // so neither the editor's text nor its background can cover the pixels. The image shares its
    // pixel data by reference count, so returning it keeps what was drawn.
    auto outline = [&]
    {
        juce::Image image = test::blankImage(100, 30);
        juce::Graphics g(image);
        theme.drawTextEditorOutline(g, 100, 30, editor);
        return image;
    };

    const juce::Image unfocused = outline();
    EXPECT_EQ(unfocused.getPixelAt(0, 15), juce::Colours::red);
    EXPECT_EQ(unfocused.getPixelAt(1, 15).getAlpha(), 0);
    EXPECT_EQ(unfocused.getPixelAt(50, 0), juce::Colours::red);
    EXPECT_EQ(unfocused.getPixelAt(50, 29), juce::Colours::red);

    editor.grabKeyboardFocus();
    // Without the focus the blue checks would mean nothing, so the test stops here if the desktop
    // did not grant it.
    ASSERT_TRUE(editor.hasKeyboardFocus(true));
    const juce::Image focused = outline();
    // Two pixels on each side of a width of 100 are 0, 1 and 98, 99. At the bottom, row 28 is the
    // inner one of rows 28 and 29.
    for (const int x : { 0, 1, 98, 99 })
        EXPECT_TRUE(near(focused.getPixelAt(x, 15), juce::Colours::blue, 3)) << x;
    EXPECT_EQ(focused.getPixelAt(2, 15).getAlpha(), 0);
    EXPECT_TRUE(near(focused.getPixelAt(50, 28), juce::Colours::blue, 3));

    // The test does not move the focus elsewhere, so the return to the thin red outline is put
    // down to the read-only state.
    editor.setReadOnly(true);
    const juce::Image readOnly = outline();
    EXPECT_EQ(readOnly.getPixelAt(0, 15), juce::Colours::red);
    EXPECT_EQ(readOnly.getPixelAt(1, 15).getAlpha(), 0);
    editor.setLookAndFeel(nullptr);
}

// Row y has the share y / (height - 1) of the bottom colour, so both end colours are reached
// exactly: of 11 rows, row 0 is the top colour, row 5 is (60, 120, 80) and row 10 is the bottom
// colour.
TEST(VerticalGradient, OneRowPerPixelFromTopToBottom)
{
    OVLookAndFeel theme;
    const juce::Colour top(10, 20, 30), bottom(110, 220, 130);
    juce::Image image = test::blankImage(4, 11);
    {
        juce::Graphics g(image);
        theme.fillRectVerticalGradient(g, { 0, 0, 4, 11 }, top, bottom);
    }
    for (int y = 0; y < 11; ++y)
        EXPECT_TRUE(near(image.getPixelAt(2, y), top.interpolatedWith(bottom, static_cast<float>(y) / 10.0f), 1)) << y;

    // With a single row, height - 1 is 0 and there is no share to work out. The row has to take
    // the top colour.
    juce::Image single = test::blankImage(4, 1);
    {
        juce::Graphics g(single);
        theme.fillRectVerticalGradient(g, { 0, 0, 4, 1 }, top, bottom);
    }
    EXPECT_EQ(single.getPixelAt(1, 0), top);
}

TEST(HeaderButtonPanel, GradientInsideARoundedOutline)
{
    OVLookAndFeelLight theme;
    juce::Image image = test::blankImage(80, 20);
    {
        juce::Graphics g(image);
        theme.drawHeaderButtonPanel(g, { 0, 0, 80, 20 }, juce::Colours::red, juce::Colours::white,
                                    juce::Colours::black);
    }
    EXPECT_EQ(image.getPixelAt(0, 0).getAlpha(), 0);
    // The outline is clipped to the panel: its inner half shows over the gradient.
    const juce::Colour edge = image.getPixelAt(0, 10);
    // The gradient from white to black is grey, with equal red and green, so a clear surplus of
    // red can only come from the outline.
    EXPECT_GT(edge.getRed(), edge.getGreen() + 60);
    EXPECT_TRUE(
        near(image.getPixelAt(40, 1), juce::Colours::white.interpolatedWith(juce::Colours::black, 1.0f / 19), 2));
    // Of 20 rows, row 1 has 1/19 of black, a grey of about 242, and row 18 has 18/19, about 13.
    // Both rows lie just inside the outline.
    EXPECT_TRUE(
        near(image.getPixelAt(40, 18), juce::Colours::white.interpolatedWith(juce::Colours::black, 18.0f / 19), 2));
}

TEST(TextButtonBackground, PrimaryWhenToggledOnElseSecondary)
{
    OVLookAndFeelLight theme;
    juce::TextButton button("b");
    button.setBounds(0, 0, 60, 24);
    for (const bool on : { false, true })
        for (const bool over : { false, true })
        {
            button.setToggleState(on, juce::dontSendNotification);
            juce::Image image = test::blankImage(60, 24);
            {
                juce::Graphics g(image);
                // Red is passed as the button's background colour but is not expected in any case:
                // the fill comes from the theme's own colours, chosen by the toggle state and the
                // mouse.
                theme.drawButtonBackground(g, button, juce::Colours::red, over, false);
            }
            const juce::Colour expected =
                on ? (over ? theme.getPrimaryButtonOverFillColour() : theme.getPrimaryButtonFillColour())
                   : (over ? theme.getSecondaryButtonOverFillColour() : theme.getSecondaryButtonFillColour());
            EXPECT_EQ(image.getPixelAt(30, 12), expected) << on << over;
        }
}

TEST(ComboBox, ArrowsInTheButtonAreaAndDimmedWhenDisabled)
{
    OVLookAndFeel theme;
    juce::ComboBox box;
    box.setLookAndFeel(&theme);
    box.setBounds(0, 0, 120, 24);
    box.setColour(juce::ComboBox::arrowColourId, juce::Colours::red);
    box.setColour(juce::ComboBox::backgroundColourId, juce::Colours::white);
    for (const bool enabled : { true, false })
    {
        box.setEnabled(enabled);
        juce::Image image = test::blankImage(120, 24);
        {
            juce::Graphics g(image);
            // The button area runs from x = 100 to 119, so x = 110 is its middle. One arrow lies
            // above the centre row and one below, and row 12 between them keeps the background.
            theme.drawComboBox(g, 120, 24, false, 100, 0, 20, 24, box);
        }
        // The disabled arrow is blended over opaque white: red at 30 % leaves green and blue at
        // about 178 instead of 0.
        const juce::Colour expected =
            juce::Colours::white.overlaidWith(juce::Colours::red.withAlpha(enabled ? 1.0f : 0.3f));
        EXPECT_TRUE(near(image.getPixelAt(110, 9), expected)) << enabled;
        EXPECT_TRUE(near(image.getPixelAt(110, 15), expected)) << enabled;
        EXPECT_EQ(image.getPixelAt(110, 12), juce::Colours::white);
    }
    box.setLookAndFeel(nullptr);
}

// Apart from the title bar, the fonts are compared with the theme's own font getters and not with
// sizes, so changing a base size does not break these checks.
TEST(Fonts, TitleBarFontIsPlain13AndAHalfPoints)
{
    OVLookAndFeel theme;
    EXPECT_FLOAT_EQ(theme.getTitlebarFont().getHeightInPoints(), 13.5f);
    EXPECT_FALSE(theme.getTitlebarFont().isBold());
    juce::TextButton button;
    juce::ComboBox box;
    EXPECT_EQ(theme.getTextButtonFont(button, 20), theme.getRegularTextFont());
    EXPECT_EQ(theme.getComboBoxFont(box), theme.getRegularTextFont());
    EXPECT_EQ(theme.getPopupMenuFont(), theme.getRegularTextFont());
    EXPECT_EQ(theme.getAlertWindowMessageFont(), theme.getRegularSmallTextFont());
    EXPECT_EQ(theme.getAlertWindowFont(), theme.getRegularTinyTextFont());
    EXPECT_FALSE(theme.areScrollbarButtonsVisible());
}

TEST(Slider, HorizontalTrackThenHighlightUpToThePosition)
{
    OVLookAndFeelLight theme;
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&theme);
    slider.setColour(juce::Slider::trackColourId, juce::Colours::red);
    juce::Image image = test::blankImage(100, 20);
    {
        juce::Graphics g(image);
        // The position 40 is in pixels. x = 20 lies before it and takes the highlight, x = 70 lies
        // after it and keeps the track colour. Row 5 is empty because the track is thinner than
        // the 20-pixel area.
        theme.drawLinearSliderBackground(g, 0, 0, 100, 20, 40.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    }
    EXPECT_EQ(image.getPixelAt(20, 10), theme.getHighlightBackgroundColour());
    EXPECT_EQ(image.getPixelAt(70, 10), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(70, 5).getAlpha(), 0);
    slider.setLookAndFeel(nullptr);
}

TEST(Slider, ThumbIsACircleInTheTitleBarButtonColour)
{
    OVLookAndFeel theme;
    juce::Slider slider(juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.setLookAndFeel(&theme);
    slider.setSize(100, 20);
    juce::Image image = test::blankImage(100, 20);
    {
        juce::Graphics g(image);
        // A radius of 7 around (50, 10) spans x = 43 to 57 and y = 3 to 17. So (55, 10) is inside,
        // while (59, 10) and (50, 1), both 9 away from the centre, are outside.
        theme.drawLinearSliderThumb(g, 0, 0, 100, 20, 50.0f, 0.0f, 100.0f, juce::Slider::LinearHorizontal, slider);
    }
    // Radius: JUCE's thumb radius (7 + 2) less 2.
    EXPECT_TRUE(near(image.getPixelAt(50, 10), theme.getTitlebarButtonNormalFillColour()));
    EXPECT_TRUE(near(image.getPixelAt(55, 10), theme.getTitlebarButtonNormalFillColour()));
    EXPECT_EQ(image.getPixelAt(59, 10).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(50, 1).getAlpha(), 0);
    slider.setLookAndFeel(nullptr);
}

TEST(PopupMenu, BackgroundWithAFaintRoundedOutline)
{
    OVLookAndFeelLight theme;
    // The colour is set on the theme itself because the drawing call is given no component to look
    // it up from.
    theme.setColour(juce::PopupMenu::backgroundColourId, juce::Colours::white);
    juce::Image image = test::blankImage(80, 40);
    {
        juce::Graphics g(image);
        theme.drawPopupMenuBackground(g, 80, 40);
    }
    EXPECT_EQ(image.getPixelAt(40, 20), juce::Colours::white);
    const juce::Colour edge = image.getPixelAt(0, 20);
    EXPECT_LT(edge.getBrightness(), 1.0f);
    // Brightness is the largest channel as a share of 255. The edge must be darker than the white
    // fill but stay above 0.8, or 204, which is what keeps the outline faint.
    EXPECT_GT(edge.getBrightness(), 0.8f);
}

TEST(MenuBar, ItemHighlightedUnderTheMouseOrWhileOpen)
{
    OVLookAndFeel theme;
    juce::MenuBarComponent bar;
    bar.setLookAndFeel(&theme);
    bar.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::red);
    for (const auto& [over, open] : { std::pair { false, false }, { true, false }, { false, true } })
    {
        juce::Image image = test::blankImage(60, 20);
        {
            juce::Graphics g(image);
            theme.drawMenuBarItem(g, 60, 20, 0, "File", over, open, over, bar);
        }
        // Reads a corner pixel, away from the item's text, and compares two truth values, so the
        // test fails both when a highlight is missing and when one appears without a cause.
        EXPECT_EQ(image.getPixelAt(1, 1) == juce::Colours::red, over || open) << over << open;
    }
    juce::Image background = test::blankImage(60, 20);
    {
        juce::Graphics g(background);
        theme.drawMenuBarBackground(g, 60, 20, false, bar);
    }
    EXPECT_EQ(background.getPixelAt(30, 10), theme.getTitlebarBackgroundColour());
    bar.setLookAndFeel(nullptr);
}

TEST(ResizableFrame, OneBlackPixelAroundOnlyWithABorder)
{
    OVLookAndFeel theme;
    juce::Image framed = test::blankImage(40, 30), bare = test::blankImage(40, 30);
    {
        juce::Graphics g(framed);
        theme.drawResizableFrame(g, 40, 30, juce::BorderSize<int>(4));
    }
    {
        juce::Graphics g(bare);
        theme.drawResizableFrame(g, 40, 30, juce::BorderSize<int>(0));
    }
    EXPECT_EQ(framed.getPixelAt(0, 15), juce::Colours::black);
    EXPECT_EQ(framed.getPixelAt(39, 29), juce::Colours::black);
    // The border size only switches the frame on: with a border of 4 the line is still one pixel
    // wide, and the second column stays transparent.
    EXPECT_EQ(framed.getPixelAt(1, 15).getAlpha(), 0);
    EXPECT_EQ(test::countVisiblePixels(bare), 0);
}

// The desktop's compositing fixed for one test.
class Compositing
{
public:
    // The override is static and outlasts the test, so it is cleared in the destructor, which also
    // runs when a failed ASSERT leaves the test early. Declare this before the box, so that the
    // setting holds until the box is gone.
    explicit Compositing(bool composites) { CallOutSurface::overrideCompositing(composites); }
    ~Compositing() { CallOutSurface::overrideCompositing(std::nullopt); }
};

TEST(CallOutBox, ShadowIsRenderedOnceIntoTheCachedImage)
{
    const Compositing composited(true);
    OVLookAndFeelLight theme;
    juce::Component content;
    content.setSize(60, 40);
    juce::CallOutBox box(content, { 0, 0, 10, 10 }, nullptr);
    // Set after construction because the call-out box works out bounds of its own when it is
    // created. The size now matches the image and the path.
    box.setSize(100, 80);
    juce::Path path;
    path.addRoundedRectangle(10.0f, 10.0f, 80.0f, 60.0f, 4.0f);
    juce::Image cached;
    juce::Image image = test::blankImage(100, 80);
    {
        juce::Graphics g(image);
        theme.drawCallOutBoxBackground(box, g, path, cached);
    }
    ASSERT_TRUE(cached.isValid());
    EXPECT_EQ(cached.getWidth(), 100);
    // The bubble ends at y = 10 + 60 = 70, so paint at row 73 belongs to the shadow and not to the
    // bubble.
    EXPECT_GT(cached.getPixelAt(50, 73).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(50, 40), theme.getDialogBackgroundColour());

    // A cached image is used as it is.
    cached.clear(cached.getBounds(), juce::Colours::blue);
    juce::Image again = test::blankImage(100, 80);
    {
        juce::Graphics g(again);
        theme.drawCallOutBoxBackground(box, g, path, cached);
    }
    // (2, 2) lies outside the bubble, which starts at 10. Blue there shows that the given image
    // was drawn and not replaced by a newly rendered shadow.
    EXPECT_EQ(again.getPixelAt(2, 2), juce::Colours::blue);
}

// Where nothing composites, a transparent pixel of the window shows black: every pixel is painted, the
// corners and the arrow's side too, and the window's border is drawn in a colour set off from the fill.
TEST(CallOutBox, WithoutCompositingTheWholeWindowIsOpaqueWithAVisibleEdge)
{
    const Compositing bare(false);
    for (const bool dark : { false, true })
    {
        SCOPED_TRACE(dark ? "dark" : "light");
        std::unique_ptr<OVLookAndFeelBase> theme;
        if (dark)
            theme = std::make_unique<OVLookAndFeel>();
        else
            theme = std::make_unique<OVLookAndFeelLight>();
        juce::Component content;
        content.setSize(60, 40);
        juce::CallOutBox box(content, { 0, 0, 10, 10 }, nullptr);
        box.setSize(100, 80);
        juce::Path bubble;
        bubble.addRoundedRectangle(10.0f, 10.0f, 80.0f, 60.0f, 4.0f);
        juce::Image cached;
        // Cleared to transparent, so a pixel the theme leaves out keeps an alpha of 0 and is
        // caught by the loop below. The ASSERT stops at the first such pixel instead of reporting
        // up to 8000.
        juce::Image image(juce::Image::ARGB, 100, 80, true);
        {
            juce::Graphics g(image);
            theme->drawCallOutBoxBackground(box, g, bubble, cached);
        }
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ(image.getPixelAt(x, y).getAlpha(), 255) << x << "," << y;
        const juce::Colour fill = theme->getDialogBackgroundColour();
        // (3, 3) is outside the bubble but inside the window's border, and still has to show the
        // dialog fill.
        EXPECT_EQ(image.getPixelAt(3, 3), fill);
        EXPECT_EQ(image.getPixelAt(50, 40), fill);
        // The points are a corner, the right edge and the bottom edge. The absolute difference
        // accepts a border that is lighter than the fill as well as one that is darker.
        for (const auto& edge : { juce::Point<int>(0, 0), juce::Point<int>(99, 40), juce::Point<int>(50, 79) })
            EXPECT_GT(std::abs(image.getPixelAt(edge.x, edge.y).getPerceivedBrightness() - fill.getPerceivedBrightness()),
                      0.2f) << edge.toString();
    }
}

// The alert's icon lies whole inside the window, in the space left of the text, in every kind of alert.
TEST(AlertBox, TheIconLiesWithinTheWindow)
{
    OVLookAndFeel theme;
    // The alert is never handed the theme directly, so the theme has to be in place as the default
    // before the alert is created.
    test::DefaultTheme installed(theme);
    for (const auto type : { juce::MessageBoxIconType::QuestionIcon, juce::MessageBoxIconType::WarningIcon,
                             juce::MessageBoxIconType::InfoIcon })
    {
        juce::AlertWindow alert("Rename", "Playlist Name:", type);
        alert.addTextEditor("Name", "Evening");
        alert.addButton("OK", 1);
        alert.addButton("Cancel", 0);
        const juce::Image shot = test::renderComponent(alert);
        const juce::Colour background = theme.findColour(juce::AlertWindow::backgroundColourId);
        // The extents start inside out. If no pixel qualifies they stay that way, and the check
        // that left is below right reports a missing icon.
        int left = shot.getWidth(), top = shot.getHeight(), right = 0, bottom = 0;
        // The icon is the only tinted paint left of the text.
        test::forEachPixel(shot.getClippedImage({ 0, 0, 80, shot.getHeight() }),
                           [&](int x, int y, juce::Colour c)
                           {
                               // Skips greys, whose red and blue nearly match, pixels that are not
                               // close to opaque, and the background itself. What is left is the
                               // tinted icon.
                               if (std::abs(c.getRed() - c.getBlue()) < 12 || c.getAlpha() < 200 || c == background)
                                   return;
                               left = std::min(left, x);
                               top = std::min(top, y);
                               right = std::max(right, x);
                               bottom = std::max(bottom, y);
                           });
        ASSERT_LT(left, right) << "an icon is drawn";
        // An icon cut off by the window would have paint at coordinate 0, so the margin of 5
        // catches clipping at the left and the top.
        EXPECT_GE(left, 5);
        EXPECT_GE(top, 5);
        // Both ends are inclusive pixel positions, so a difference of 62 allows an icon 63 pixels
        // wide.
        EXPECT_LE(right - left, 62);
        EXPECT_LE(bottom - top, 62);
    }
}

// The folder chooser's names and fields read light on the dark theme's dialog background.
TEST(DarkTheme, TheFolderChooserTextsAreLight)
{
    OVLookAndFeel theme;
    const juce::Colour background = theme.findColour(juce::AlertWindow::backgroundColourId);
    // The ids come from separate enums, and the casts to int let them share one list.
    for (const int id : { (int) juce::Label::textColourId, (int) juce::FileChooserDialogBox::titleTextColourId,
                          (int) juce::DirectoryContentsDisplayComponent::textColourId,
                          (int) juce::FileBrowserComponent::currentPathBoxTextColourId,
                          (int) juce::FileBrowserComponent::filenameBoxTextColourId })
    {
        SCOPED_TRACE(id);
        // The difference is signed on purpose: the text has to be lighter than the background, so
        // dark text fails however strong its contrast is.
        EXPECT_GT(theme.findColour(id).getPerceivedBrightness() - background.getPerceivedBrightness(), 0.5f);
    }
}

} // namespace
} // namespace oc
