/*
 * Checks how the kit's buttons are coloured, shaped, sized and kept in step with their labels and
 * icons. The painting tests call the theme's draw method straight on a blank image, so mouse-over
 * and mouse-down are plain arguments, while toggle state, connected edges and focus are read from
 * the button itself. Layout tests swap in a theme with a fixed label width, which makes the
 * expected bounds exact sums. In each test the theme comes first and is installed as the default
 * before any button is built, so the buttons are destroyed before the theme.
 */
#include "oc_ButtonTestSupport.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/buttons/oc_OVToggleButton.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

using test::near;

// Twelve distinct opaque colours: off fill, stroke, over fill, over stroke, down fill, down stroke, then on.
const juce::Colour palette[12] = {
    juce::Colour(10, 0, 0), juce::Colour(20, 0, 0), juce::Colour(30, 0, 0), juce::Colour(40, 0, 0),
    juce::Colour(50, 0, 0), juce::Colour(60, 0, 0), juce::Colour(0, 10, 0), juce::Colour(0, 20, 0),
    juce::Colour(0, 30, 0), juce::Colour(0, 40, 0), juce::Colour(0, 50, 0), juce::Colour(0, 60, 0),
};

// Gives each of the twelve colour roles its own palette entry. Indices 0 to 5 serve the off state
// and 6 to 11 the on state, each as fill and stroke pairs for normal, over and down, so a sampled
// pixel identifies the role that painted it.
void paintWithPalette(OVButton& button)
{
    button.setColours(palette[0], palette[1], palette[2], palette[3], palette[4], palette[5]);
    button.setOnColours(palette[6], palette[7], palette[8], palette[9], palette[10], palette[11]);
}

// Paints one frame with the given mouse state, without going through the component's own painting
// or a real pointer. The image is exactly as large as the button, so pixel coordinates are button
// coordinates, and the button needs a size beforehand.
juce::Image drawButton(OVLookAndFeelBase& theme, OVButton& button, bool over, bool down)
{
    juce::Image image = test::blankImage(button.getWidth(), button.getHeight());
    juce::Graphics g(image);
    theme.drawOVButton(g, button, over, down);
    return image;
}

TEST(OVButton, ColourSetByToggleStateAndPairByMouse)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    OVTextButton button("b");
    button.setSize(60, 24);
    paintWithPalette(button);
    // The last two numbers are palette indices. Down counts only together with over: a pressed
    // button whose pointer has left it, as in the fourth row, goes back to the normal pair 0 and
    // 1.
    const struct
    {
        bool on, over, down;
        int fill, stroke;
    } cases[] = {
        { false, false, false, 0, 1 }, { false, true, false, 2, 3 }, { false, true, true, 4, 5 },
        { false, false, true, 0, 1 },  { true, false, false, 6, 7 }, { true, true, false, 8, 9 },
        { true, true, true, 10, 11 },  { true, false, true, 6, 7 },
    };
    for (const auto& c : cases)
    {
        button.setToggleState(c.on, juce::dontSendNotification);
        const juce::Image image = drawButton(theme, button, c.over, c.down);
        // The centre of the 60 x 24 box is far from the stroke, so it must match the fill exactly.
        EXPECT_EQ(image.getPixelAt(30, 12), palette[c.fill]) << c.on << c.over << c.down;
        // Clipped to the box, the edge pixel is half covered by the fill and half by the stroke over it.
        const juce::Colour edge = palette[c.fill].interpolatedWith(palette[c.stroke], 2.0f / 3.0f).withAlpha(0.75f);
        // Half cover of fill gives alpha 0.5, and half cover of stroke on top adds half of the
        // remaining 0.5, which makes 0.75. The stroke's share of that is 0.5 / 0.75 = 2/3, hence
        // the mix above. The tolerance of 3 absorbs rounding in the blend.
        EXPECT_TRUE(near(image.getPixelAt(0, 12), edge, 3))
            << c.on << c.over << c.down << " " << image.getPixelAt(0, 12).toString();
    }
}

TEST(OVButton, CornersAreSquareOnConnectedEdges)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    OVTextButton button("b");
    button.setSize(40, 20);
    paintWithPalette(button);
    using B = juce::Button;
    // A corner is square as soon as either of the two edges that meet in it is connected. Left
    // alone squares the two left corners, and left with right squares all four.
    const struct
    {
        int flags;
        bool topLeft, topRight, bottomLeft, bottomRight; // square corners
    } cases[] = {
        { 0, false, false, false, false },
        { B::ConnectedOnLeft, true, false, true, false },
        { B::ConnectedOnRight, false, true, false, true },
        { B::ConnectedOnTop, true, true, false, false },
        { B::ConnectedOnBottom, false, false, true, true },
        { B::ConnectedOnLeft | B::ConnectedOnRight, true, true, true, true },
    };
    for (const auto& c : cases)
    {
        button.setConnectedEdges(c.flags);
        const juce::Image image = drawButton(theme, button, false, false);
        // A rounded corner leaves its outermost pixel fully transparent, so any alpha there means
        // a square one. The far corners of the 40 x 20 image are at 39 and 19.
        EXPECT_EQ(image.getPixelAt(0, 0).getAlpha() > 0, c.topLeft) << c.flags;
        EXPECT_EQ(image.getPixelAt(39, 0).getAlpha() > 0, c.topRight) << c.flags;
        EXPECT_EQ(image.getPixelAt(0, 19).getAlpha() > 0, c.bottomLeft) << c.flags;
        EXPECT_EQ(image.getPixelAt(39, 19).getAlpha() > 0, c.bottomRight) << c.flags;
    }
}

TEST(OVButton, StrokeIsTwoPixelsOnlyWhileItOrAChildHasTheFocus)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    OVTextButton button("b");
    juce::TextEditor child;
    button.addAndMakeVisible(child);
    child.setBounds(50, 0, 10, 10);
    button.setBounds(0, 0, 60, 24);
    paintWithPalette(button);
    // Keyboard focus can only go to a component that is showing, so the window has to be open
    // before the first grab.
    test::ShownWindow window(button, 100, 40);

    // Width 1 leaves pixel 1 to the fill; width 2 paints its inner half there in the stroke colour.
    auto strokeReachesPixelOne = [&]
    { return drawButton(theme, button, false, false).getPixelAt(1, 12) == palette[1]; };

    EXPECT_FALSE(strokeReachesPixelOne());
    button.grabKeyboardFocus();
    // Passing false asks about the button alone, so focus held by the child would not satisfy
    // this.
    ASSERT_TRUE(button.hasKeyboardFocus(false));
    EXPECT_TRUE(strokeReachesPixelOne());
    child.grabKeyboardFocus();
    ASSERT_TRUE(child.hasKeyboardFocus(false));
    EXPECT_TRUE(strokeReachesPixelOne());
    // Focus is first taken out of the button and then dropped altogether. The check with true
    // below confirms that neither the button nor its child still has it.
    window.content.grabKeyboardFocus();
    window.content.unfocusAllComponents();
    EXPECT_FALSE(button.hasKeyboardFocus(true));
    EXPECT_FALSE(strokeReachesPixelOne());
}

// Measures every label as 50 pixels wide, whatever its text.
class FixedWidthTheme : public OVLookAndFeelLight
{
public:
    // Overriding one overload hides the inherited ones of the same name, so the using declaration
    // below brings them back into scope.
    int getWidthToFitText(const juce::Label&) override { return 50; }
    using OVLookAndFeelLight::getWidthToFitText;
};

TEST(OVTextButton, SizeToFitContentAndLabelLayout)
{
    FixedWidthTheme theme;
    test::DefaultTheme installed(theme);
    OVTextButton button("b");
    button.label.setFont(juce::Font(15.0f));
    button.sizeToFitContent();
    // The width is the label's 50 plus 9 on each side, and the height is the 15 of the font plus 6
    // above and below.
    EXPECT_EQ(button.getWidth(), 68);
    EXPECT_EQ(button.getHeight(), 27);
    EXPECT_EQ(button.label.getBounds(), juce::Rectangle<int>(9, 6, 50, 15));

    button.setSize(100, 40);
    // Spare width is split evenly, (100 - 50) / 2 = 25, but spare height is not: the label stays 6
    // from the top.
    EXPECT_EQ(button.label.getBounds(), juce::Rectangle<int>(25, 6, 50, 15));
}

TEST(OVTextButton, LabelFollowsTheButtonsEnablement)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    OVTextButton button("b");
    button.setEnabled(false);
    EXPECT_FALSE(button.label.isEnabled());
    button.setEnabled(true);
    EXPECT_TRUE(button.label.isEnabled());
}

TEST(DrawableTextButton, IconBeforeTheCaptionAndSizeToFit)
{
    FixedWidthTheme theme;
    test::DefaultTheme installed(theme);
    DrawableTextButton button("b", DrawableTextButton::defaultStyle);
    EXPECT_EQ(button.getButtonStyle(), DrawableTextButton::defaultStyle);
    EXPECT_EQ(button.icon.getName(), "Icon");
    // Both flags start true so that the check fails if the call leaves either one untouched.
    bool self = true, children = true;
    button.icon.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
    button.label.setFont(juce::Font(15.0f));
    // The width of 10 is far too small on purpose, so the expected 87 can only come from the
    // fitting step.
    button.setSize(10, 27);
    button.sizeToFitContent();
    // 3u + (H - 4u) + 4 + w + 3u with u = 3 and H = 27.
    EXPECT_EQ(button.getWidth(), 9 + 15 + 4 + 50 + 9);
    EXPECT_EQ(button.getHeight(), 27);
    EXPECT_EQ(button.icon.getBounds(), juce::Rectangle<int>(9, 6, 15, 15));
    // The label starts after the left margin, the icon and the space between them: 9 + 15 + 4 =
    // 28.
    EXPECT_EQ(button.label.getBounds(), juce::Rectangle<int>(28, 6, 50, 15));
}

TEST(DrawableTextButton, IconFollowsToggleStateAndEnablement)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    DrawableTextButton button("b", DrawableTextButton::defaultStyle);
    button.setToggleState(true, juce::dontSendNotification);
    EXPECT_TRUE(button.icon.getToggleState());
    button.setEnabled(false);
    EXPECT_FALSE(button.icon.isEnabled());
    EXPECT_FALSE(button.label.isEnabled());
}

TEST(OVToggleButton, ClickingTogglesAndRecoloursTheCaption)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    OVToggleButton button("t");
    theme.prepareSecondaryToggleButton(button, theme.getRegularTextFont());
    EXPECT_EQ(button.label.findColour(juce::Label::textColourId), theme.getSecondaryButtonTextColour());
    EXPECT_TRUE(button.getClickingTogglesState());

    bool clicked = false;
    button.onClick = [&] { clicked = true; };
    button.triggerClick();
    // A triggered click is delivered through the message queue, so nothing has happened until the
    // loop runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // Allows up to 100 further rounds of 50 ms on a slow machine, and ends as soon as the click
    // arrives.
    for (int i = 0; i < 100 && !clicked; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(button.getToggleState());
    EXPECT_EQ(button.label.findColour(juce::Label::textColourId), theme.getPrimaryButtonTextColour());

    // The caption colour has to follow the state even when listeners are not notified.
    button.setToggleState(false, juce::dontSendNotification);
    EXPECT_EQ(button.label.findColour(juce::Label::textColourId), theme.getSecondaryButtonTextColour());
}

TEST(TextButtonStylers, PrimaryAndSecondaryLooks)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    OVTextButton primary("p"), secondary("s");
    theme.preparePrimaryTextButton(primary, theme.getBoldRegularTextFont());
    theme.prepareSecondaryTextButton(secondary, theme.getRegularSmallTextFont());

    EXPECT_EQ(primary.label.findColour(juce::Label::textColourId), theme.getPrimaryButtonTextColour());
    EXPECT_EQ(primary.label.getFont(), theme.getBoldRegularTextFont());
    bool self = true, children = true;
    // The label lies over the button, so it must let mouse events through for the button to get
    // them.
    primary.label.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);
    EXPECT_EQ(primary.getFillColour(), theme.getPrimaryButtonFillColour());
    EXPECT_EQ(primary.getStrokeColour(), theme.getPrimaryButtonStrokeColour());
    EXPECT_EQ(primary.getOverFillColour(), theme.getPrimaryButtonOverFillColour());
    EXPECT_EQ(primary.getOverStrokeColour(), theme.getPrimaryButtonOverStrokeColour());
    EXPECT_EQ(primary.getDownFillColour(), theme.getPrimaryButtonDownFillColour());
    EXPECT_EQ(primary.getDownStrokeColour(), theme.getPrimaryButtonDownStrokeColour());

    EXPECT_EQ(secondary.label.findColour(juce::Label::textColourId), theme.getSecondaryButtonTextColour());
    EXPECT_EQ(secondary.label.getFont(), theme.getRegularSmallTextFont());
    EXPECT_EQ(secondary.getFillColour(), theme.getSecondaryButtonFillColour());
    EXPECT_EQ(secondary.getDownStrokeColour(), theme.getSecondaryButtonDownStrokeColour());
    // The on colours of a secondary button are the primary button's normal colours, which is what
    // makes it look primary when toggled on.
    EXPECT_EQ(secondary.getFillOnColour(), theme.getPrimaryButtonFillColour());
    EXPECT_EQ(secondary.getDownStrokeOnColour(), theme.getPrimaryButtonDownStrokeColour());
}

TEST(TextButtonStylers, ASecondaryButtonToggledOnLooksPrimary)
{
    for (const bool dark : { true, false })
    {
        std::unique_ptr<OVLookAndFeelBase> theme;
        if (dark)
            theme = std::make_unique<OVLookAndFeel>();
        else
            theme = std::make_unique<OVLookAndFeelLight>();
        test::DefaultTheme installed(*theme);
        OVTextButton primary("p"), secondary("s");
        primary.setSize(80, 26);
        secondary.setSize(80, 26);
        theme->preparePrimaryButton(primary);
        theme->prepareSecondaryButton(secondary);
        secondary.setToggleState(true, juce::dontSendNotification);
        for (const auto& [over, down] : { std::pair { false, false }, { true, false }, { true, true } })
        {
            EXPECT_TRUE(
                test::samePixels(drawButton(*theme, primary, over, down), drawButton(*theme, secondary, over, down)))
                << dark << over << down;
        }
        // Counter-check: toggled off, the two must differ, otherwise the matches above would also
        // hold for two identical styles.
        secondary.setToggleState(false, juce::dontSendNotification);
        EXPECT_FALSE(
            test::samePixels(drawButton(*theme, primary, false, false), drawButton(*theme, secondary, false, false)));
    }
}

} // namespace
} // namespace oc
