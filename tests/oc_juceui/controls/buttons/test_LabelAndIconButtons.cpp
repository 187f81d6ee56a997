/*
 * Checks text, icon and header buttons by painting them with chosen mouse flags and measuring the
 * result. Painted calls paintButton directly into a blank image, so hover and press need no real
 * pointer, and the tests then count or sample pixels. Sizes are chosen around the points where the
 * layout changes, and colours so that text, icon and background can be told apart. Other tests
 * cover the stylers, the measuring functions and what happens when the default theme is switched
 * while buttons are on the desktop. Sizes, fonts and colours must be set before rendering, as the
 * image takes the button's current size.
 */
#include "oc_ButtonTestSupport.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_HeaderButton.h"
#include "oc_juceui/controls/buttons/oc_IconLabelButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace oc
{
namespace
{

using test::near;

// Exposes the painting of a button with chosen mouse flags.
template <typename ButtonType> class Painted : public ButtonType
{
public:
    using ButtonType::ButtonType;

    // Works for painting functions that are protected in the button class. The this-> is needed
    // because the base class depends on the template parameter and its members are not found
    // otherwise.
    juce::Image render(bool over, bool down)
    {
        juce::Image image = test::blankImage(this->getWidth(), this->getHeight());
        juce::Graphics g(image);
        this->paintButton(g, over, down);
        return image;
    }
};

// Rows of ink, counted as separate bands of consecutive inked rows.
int inkBands(const juce::Image& image)
{
    int bands = 0;
    bool previous = false;
    for (int y = 0; y < image.getHeight(); ++y)
    {
        bool inked = false;
        for (int x = 0; x < image.getWidth() && !inked; ++x)
            inked = image.getPixelAt(x, y).getAlpha() > 100;
        // A band is counted at its first inked row only, which also covers ink that starts in row
        // 0 or runs to the last row.
        bands += inked && !previous ? 1 : 0;
        previous = inked;
    }
    return bands;
}

TEST(LabelButton, DefaultsAndTheBaseTextColourInBothThemes)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    // The casts give both themes one pointer type, which the braced list needs.
    for (OVLookAndFeelBase* theme : { static_cast<OVLookAndFeelBase*>(&dark), static_cast<OVLookAndFeelBase*>(&light) })
    {
        test::DefaultTheme installed(*theme);
        LabelButton button("Caption", "Tip");
        EXPECT_EQ(button.getButtonText(), "Caption");
        EXPECT_EQ(button.getTooltip(), "Tip");
        EXPECT_EQ(button.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
        EXPECT_EQ(button.getBorderSize(), juce::BorderSize<int>(3, 5, 3, 5));
        EXPECT_FLOAT_EQ(button.getMinimumHorizontalScale(), 0.7f);
        EXPECT_FLOAT_EQ(button.getFont().getHeight(), 15.0f);
        EXPECT_TRUE(button.isClickable());
        EXPECT_TRUE(button.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
        // Black at alpha 0xc0, about three quarters opaque, whichever theme is installed; the
        // colour does not follow the theme until a styler or a subclass sets it.
        EXPECT_EQ(button.findColour(LabelButton::textColourId), juce::Colour::fromRGBA(0, 0, 0, 0xc0));
    }
}

TEST(LabelButton, LinesFollowTheHeightOverTheFontHeight)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<LabelButton> button("one two three four five six seven eight nine ten eleven twelve", {});
    button.setColour(LabelButton::textColourId, juce::Colours::black);
    // Without a border the whole height counts for lines, and a minimum scale of 1 keeps the text
    // from being squeezed, so the long caption has to wrap in 90 pixels.
    button.setBorderSize(juce::BorderSize<int>(0));
    button.setMinimumHorizontalScale(1.0f);
    button.setFont(juce::Font(15.0f));
    // The number of lines is the height divided by the font height of 15, rounded down, but at
    // least one: 29 / 15 gives 1, 30 / 15 gives 2, 45 / 15 gives 3, and 10 still gets one line.
    const struct
    {
        int height, lines;
    } cases[] = { { 10, 1 }, { 29, 1 }, { 30, 2 }, { 45, 3 } };
    for (const auto& c : cases)
    {
        button.setSize(90, c.height);
        EXPECT_EQ(inkBands(button.render(false, false)), c.lines) << c.height;
    }
}

TEST(LabelButton, ClickableUnderlinesAndDarkensUnderTheMouse)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<LabelButton> button("Link", {});
    button.setColour(LabelButton::textColourId, juce::Colours::red);
    button.setSize(80, 24);

    const juce::Image normal = button.render(false, false);
    const juce::Image over = button.render(true, false);
    const juce::Image down = button.render(true, true);
    EXPECT_FALSE(test::samePixels(normal, over)) << "underline";
    // The underline adds ink below the text; the colour stays until pressed.
    EXPECT_GT(test::countPixels(over, [](juce::Colour c) { return c.getAlpha() > 200; }),
              test::countPixels(normal, [](juce::Colour c) { return c.getAlpha() > 200; }));
    // Darkening by 0.4 divides the channel by 1.4, so red goes from 255 to about 182. That is far
    // outside the tolerance of 2, so plain red is not mistaken for the pressed colour.
    EXPECT_GT(test::countPixels(down, [](juce::Colour c)
                                { return c.getAlpha() > 200 && near(c, juce::Colours::red.darker(0.4f), 2); }),
              0);
    EXPECT_EQ(test::countPixels(over, [](juce::Colour c)
                                { return c.getAlpha() > 200 && near(c, juce::Colours::red.darker(0.4f), 2); }),
              0);
}

TEST(LabelButton, NotClickableShowsNormalCursorNoUnderlineNoDarkeningButStillClicks)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<LabelButton> button("Link", {});
    button.setColour(LabelButton::textColourId, juce::Colours::red);
    button.setSize(80, 24);
    // Clickable affects appearance only: the cursor, the underline and the pressed colour. The
    // click at the end of the test must still arrive.
    button.setClickable(false);
    EXPECT_FALSE(button.isClickable());
    EXPECT_TRUE(button.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::NormalCursor));

    const juce::Image normal = button.render(false, false);
    EXPECT_TRUE(test::samePixels(normal, button.render(true, false)));
    EXPECT_TRUE(test::samePixels(normal, button.render(true, true)));

    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    // triggerClick posts a message and returns, so onClick runs only once the message loop does.
    // The loop below stops at the first click and gives up after about five seconds.
    button.triggerClick();
    for (int i = 0; i < 100 && clicks == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(clicks, 1);

    button.setClickable(true);
    EXPECT_TRUE(button.getMouseCursor() == juce::MouseCursor(juce::MouseCursor::PointingHandCursor));
}

TEST(LabelButtonStylers, LabelAndTitleLabelButtons)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    LabelButton button("b", {});
    theme.prepareLabelButton(button, theme.getRegularSmallTextFont(), juce::Colours::orange);
    EXPECT_EQ(button.getFont(), theme.getRegularSmallTextFont());
    EXPECT_EQ(button.findColour(LabelButton::textColourId), juce::Colours::orange);
    EXPECT_FLOAT_EQ(button.getMinimumHorizontalScale(), 1.0f);
    EXPECT_EQ(button.getBorderSize(), juce::BorderSize<int>(0));
    EXPECT_TRUE(button.isClickable());
    EXPECT_FALSE(button.getWantsKeyboardFocus());

    LabelButton title("t", {});
    // Set to the opposite of what the styler should leave behind; otherwise the checks on
    // justification and clickability would pass on the defaults alone.
    title.setJustificationType(juce::Justification::centred);
    title.setClickable(false);
    theme.prepareTitleLabelButton(title);
    EXPECT_EQ(title.getFont(), theme.getPrimaryHeaderFont());
    EXPECT_EQ(title.findColour(LabelButton::textColourId), theme.getPrimaryHeaderColour());
    EXPECT_EQ(title.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
    EXPECT_TRUE(title.isClickable());
}

TEST(LabelButtonStylers, PrimaryAndSecondaryTextLabelButtonsFollowATheSwitch)
{
    auto dark = std::make_unique<OVLookAndFeel>();
    auto light = std::make_unique<OVLookAndFeelLight>();
    juce::LookAndFeel::setDefaultLookAndFeel(dark.get());
    {
        PrimaryTextLabelButton primary("p", {});
        SecondaryTextLabelButton secondary("s", {});
        juce::Component window;
        window.setBounds(0, 0, 100, 40);
        window.addAndMakeVisible(primary);
        window.addAndMakeVisible(secondary);
        // JUCE passes a change of the default look and feel on to the windows on the desktop and
        // from there to their children. The buttons must therefore be in a shown window to follow
        // the switch without being told directly.
        window.addToDesktop(0);
        EXPECT_EQ(primary.findColour(LabelButton::textColourId), dark->getPrimaryTextColor());
        EXPECT_EQ(secondary.findColour(LabelButton::textColourId), dark->getSecondaryTextColor());
        EXPECT_EQ(primary.getFont(), dark->getRegularTextFont());
        EXPECT_EQ(primary.getBorderSize(), juce::BorderSize<int>(0));

        // Nothing is called on the buttons after this: they have to fetch the new theme's colours
        // by themselves.
        juce::LookAndFeel::setDefaultLookAndFeel(light.get());
        EXPECT_EQ(primary.findColour(LabelButton::textColourId), light->getPrimaryTextColor());
        EXPECT_EQ(secondary.findColour(LabelButton::textColourId), light->getSecondaryTextColor());
        window.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(LabelButtonMeasuring, WidthHeightAndDimensionsToFit)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    LabelButton button("Recorded tracks of today", {});
    button.setFont(theme.getRegularTextFont());
    // The order is top, left, bottom, right, so 4 + 8 = 12 pixels are lost in width and 2 + 6 = 8
    // in height. Four different values reveal any mix-up of sides.
    button.setBorderSize(juce::BorderSize<int>(2, 4, 6, 8));
    const juce::Font font = theme.getRegularTextFont();
    // The width to fit includes the side borders and 2 spare pixels, whereas the height to fit is
    // the font height rounded up, without the top and bottom borders.
    EXPECT_EQ(theme.getWidthToFitText(button), font.getStringWidth(button.getButtonText()) + 4 + 8 + 2);
    EXPECT_EQ(theme.getHeightToFitText(button), static_cast<int>(std::ceil(font.getHeight())));

    int width = 0, height = 0;
    // The width given is the outer limit, borders included, but the width returned is that of the
    // text alone: at most 1000 - 12 = 988. The height returned does include the 8 pixels of
    // border.
    theme.getDimensionsToFit(button, 1000, width, height);
    const int oneLine = height;
    EXPECT_LE(width, 988);
    EXPECT_GE(width, font.getStringWidth(button.getButtonText()) - 2);
    EXPECT_GE(oneLine, static_cast<int>(font.getHeight()) + 8);

    theme.getDimensionsToFit(button, 80, width, height);
    EXPECT_LE(width, 68);
    // Taking the border off gives the height of one line of text. At most 80 - 12 = 68 pixels of
    // width must make the caption wrap to more than two such lines.
    EXPECT_GT(height, 2 * (oneLine - 8));

    theme.getDimensionsToFit(button, 5, width, height);
    // A limit smaller than the borders gives 5 - 12 = -7. The result is not held at zero, so a
    // caller with little room has to expect a negative width.
    EXPECT_EQ(width, -7);
}

// Draws its whole box, so that a rendered icon is easy to find.
std::unique_ptr<juce::Drawable> square(juce::Colour colour)
{
    auto drawable = std::make_unique<juce::DrawablePath>();
    juce::Path path;
    path.addRectangle(0.0f, 0.0f, 30.0f, 30.0f);
    drawable->setPath(path);
    drawable->setFill(colour);
    return drawable;
}

TEST(IconLabelButton, CaptionOnlyWhenTallerThanFontHeightPlus42)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<IconLabelButton> button("Caption", "Tip");
    EXPECT_EQ(button.getTooltip(), "Tip");
    button.setFont(juce::Font(15.0f));
    const juce::Colour caption = juce::Colours::lime;
    button.setColours(caption, caption, caption, caption);
    const auto icon = square(juce::Colours::red);
    button.setIcons(icon.get(), icon.get(), icon.get(), icon.get());
    // Accepts faint pixels as well, so that even the soft edge of a single letter would be noticed
    // when no caption should be drawn.
    auto isCaption = [&](juce::Colour c) { return c.getAlpha() > 0 && c.getGreen() > 100 && c.getRed() < 100; };
    auto isIcon = [](juce::Colour c) { return c == juce::Colours::red; };

    // 57 is exactly 15 + 42, and the height must be greater than that for the caption to appear.
    // The icon is then centred alone: (57 - 30) / 2 = 13.5, cut to 13, so row 13 is red and row 12
    // empty.
    button.setSize(80, 57);
    const juce::Image alone = button.render(false, false);
    EXPECT_EQ(test::countPixels(alone, isCaption), 0);
    EXPECT_EQ(alone.getPixelAt(40, 13), juce::Colours::red);
    EXPECT_EQ(alone.getPixelAt(40, 12).getAlpha(), 0);
    // 30 times 30 pixels of pure red: the icon is drawn at its own size and on whole pixels, as
    // any scaling or fractional offset would blend its edges.
    EXPECT_EQ(test::countPixels(alone, isIcon), 900);

    // One pixel more brings in the caption and moves the icon from row 13 up to row 4.
    button.setSize(80, 58);
    const juce::Image both = button.render(false, false);
    EXPECT_GT(test::countPixels(both, isCaption), 0);
    // Icon, gap and caption centred together: (58 - (30 + 4 + 15)) / 2.
    EXPECT_EQ(both.getPixelAt(40, 4), juce::Colours::red);
    EXPECT_EQ(both.getPixelAt(40, 3).getAlpha(), 0);
}

TEST(IconLabelButton, StateChoosesColourAndIcon)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<IconLabelButton> button("C", {});
    // At 40 pixels the height is below the caption limit for any font, so the icon stands alone
    // and covers the sampled centre.
    button.setSize(60, 40);
    const auto normal = square(juce::Colours::red), over = square(juce::Colours::green),
               down = square(juce::Colours::blue), disabled = square(juce::Colours::grey);
    button.setIcons(normal.get(), over.get(), down.get(), disabled.get());
    // Disabled wins over both mouse flags. Down counts only together with over: pressed with the
    // mouse dragged off the button, it shows the normal icon.
    const struct
    {
        bool enabled, over, down;
        juce::Colour expected;
    } cases[] = {
        { true, false, false, juce::Colours::red },  { true, false, true, juce::Colours::red },
        { true, true, false, juce::Colours::green }, { true, true, true, juce::Colours::blue },
        { false, true, true, juce::Colours::grey },
    };
    for (const auto& c : cases)
    {
        button.setEnabled(c.enabled);
        EXPECT_EQ(button.render(c.over, c.down).getPixelAt(30, 20), c.expected) << c.enabled << c.over << c.down;
    }
}

TEST(HeaderButton, TextIndentByHeight)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    HeaderButton button("Done", "Tip");
    EXPECT_FLOAT_EQ(button.getFont().getHeight(), 14.0f);
    EXPECT_TRUE(button.getFont().isBold());
    // The cases fit three tenths of the height, rounded, with a limit of 4: 10 gives 3, 8 gives
    // 2.4 and so 2, while 20 would give 6 and is held at 4.
    const struct
    {
        int height, indent;
    } cases[] = { { 20, 4 }, { 10, 3 }, { 8, 2 }, { 40, 4 } };
    for (const auto& c : cases)
    {
        button.setSize(80, c.height);
        EXPECT_EQ(button.getTextYIndent(), c.indent) << c.height;
    }
}

TEST(HeaderButton, OutlineDarkensTwiceOverAndFourTimesOverAndDown)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<HeaderButton> button("", {});
    button.setSize(60, 20);
    const juce::Colour outline(200, 60, 60), top(250, 250, 250), bottom(200, 200, 200);
    button.setColour(HeaderButton::outlineColourId, outline);
    button.setColour(HeaderButton::gradientTopColourId, top);
    button.setColour(HeaderButton::gradientBottomColourId, bottom);
    button.setColour(HeaderButton::textColourId, juce::Colours::black);

    // Hovering darkens twice and pressing twice more, each step dividing the channels by 1.4. The
    // red of 200 becomes about 101 when over and 51 when also down.
    const juce::Colour twice = outline.darker(0.4f).darker(0.4f);
    const juce::Colour fourTimes = twice.darker(0.4f).darker(0.4f);
    const struct
    {
        bool over, down;
        juce::Colour expected;
    } cases[] = { { false, false, outline }, { true, false, twice }, { true, true, fourTimes } };
    for (const auto& c : cases)
    {
        const juce::Image image = button.render(c.over, c.down);
        // Row 10 of the left edge, clipped to the panel: half covered by the gradient, half by the stroke.
        const juce::Colour background = top.interpolatedWith(bottom, 10.0f / 19.0f);
        // Half coverage by the gradient and then half by the stroke leaves an alpha of 0.5 + 0.5 *
        // 0.5 = 0.75. The stroke's share of that colour is 0.5 / 0.75 = 2/3.
        const juce::Colour edge = background.interpolatedWith(c.expected, 2.0f / 3.0f).withAlpha(0.75f);
        EXPECT_TRUE(near(image.getPixelAt(0, 10), edge, 4))
            << c.over << c.down << " " << image.getPixelAt(0, 10).toString();
        // The middle keeps the plain gradient in all three cases, so the mouse flags change the
        // outline only.
        EXPECT_TRUE(near(image.getPixelAt(30, 10), background, 2));
    }
}

TEST(HeaderButton, DimmedTextWhenDisabled)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    Painted<HeaderButton> button("DONE", {});
    button.setSize(80, 24);
    // With gradient and outline transparent, only the text leaves ink, so the highest alpha in the
    // image is that of the text.
    button.setColour(HeaderButton::gradientTopColourId, juce::Colours::transparentBlack);
    button.setColour(HeaderButton::gradientBottomColourId, juce::Colours::transparentBlack);
    button.setColour(HeaderButton::outlineColourId, juce::Colours::transparentBlack);
    button.setColour(HeaderButton::textColourId, juce::Colours::black);
    auto darkest = [](const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
        return alpha;
    };
    EXPECT_GT(darkest(button.render(false, false)), 200);
    button.setEnabled(false);
    // Disabled text is drawn at half opacity: half of 255 is about 128. The size and the caption
    // stay the same, so the drop comes from the enabled state alone.
    EXPECT_NEAR(darkest(button.render(false, false)), 128, 3);
}

} // namespace
} // namespace oc
