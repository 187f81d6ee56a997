/*
 * Checks how buttons made of drawings move between states, how they take on a new theme, and how a
 * button with a caption and description lines lays itself out. State changes go through setState,
 * setEnabled or setToggleState, and the tests then ask the button which drawing is shown and the
 * desktop's animator whether it is still fading. That animator is shared by the whole process, so
 * tests finish running animations before they render or end. Theme tests install a default look
 * and feel and must take it out again before the theme objects die.
 */
#include "oc_ButtonTestSupport.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/buttons/oc_AttributedStringButton.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

std::unique_ptr<juce::Drawable> filledSquare(juce::Colour colour)
{
    auto drawing = std::make_unique<juce::DrawableRectangle>();
    drawing->setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0, 0, 10, 10)));
    drawing->setFill(colour);
    return drawing;
}

// A 20 by 20 button with a separate drawing for normal, over, down and disabled, and none for the
// toggled-on states. The drawings are locals that die with the constructor, so the tests depend on
// the button holding its own copies and compare against its getters, not against these objects.
struct Button4
{
    Button4()
    {
        button.setSize(20, 20);
        auto n = filledSquare(juce::Colours::red), o = filledSquare(juce::Colours::green), d = filledSquare(juce::Colours::blue),
             x = filledSquare(juce::Colours::grey);
        button.setImages(n.get(), o.get(), d.get(), x.get(), nullptr, nullptr, nullptr, nullptr);
        // Jumps anything that setImages may have started to its end, so that each test begins from
        // a settled button.
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    }
    AnimatedButton button { "b" };
};

TEST(AnimatedButton, PressAndReleaseSwitchAtOnceToAndFromTheDownDrawing)
{
    Button4 b;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    b.button.setState(juce::Button::buttonDown);
    EXPECT_EQ(b.button.getShownImage(), b.button.getDownImage());
    EXPECT_FALSE(animator.isAnimating(b.button.getDownImage()));
    EXPECT_FLOAT_EQ(b.button.getDownImage()->getAlpha(), 1.0f);
    // Releasing over the button goes straight from down to over. The same over state is faded in
    // when it is reached from normal, as the next test shows, so the previous state decides
    // whether there is a fade.
    b.button.setState(juce::Button::buttonOver);
    EXPECT_EQ(b.button.getShownImage(), b.button.getOverImage());
    EXPECT_FALSE(animator.isAnimating(b.button.getOverImage()));
    EXPECT_FALSE(b.button.getDownImage()->isVisible());
}

TEST(AnimatedButton, EnteringAndLeavingFadeOverTheTransition)
{
    Button4 b;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    b.button.setState(juce::Button::buttonOver);
    juce::Drawable* over = b.button.getOverImage();
    EXPECT_TRUE(animator.isAnimating(over));
    // Looks in the middle of the fade. On a slow machine the fade may already be over after this
    // wait, so the partial alpha is checked only while the animation still runs.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(75);
    if (animator.isAnimating(over))
    {
        EXPECT_GT(over->getAlpha(), 0.0f);
        EXPECT_LT(over->getAlpha(), 1.0f);
    }
    // Waits for the end of the fade in steps of 20 ms, at most 100 of them, so a fade that never
    // ends fails the alpha check after about two seconds instead of hanging.
    for (int i = 0; i < 100 && animator.isAnimating(over); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_FLOAT_EQ(over->getAlpha(), 1.0f);
    // Tidied away after the fade.
    EXPECT_FALSE(b.button.getNormalImage()->isVisible());
    b.button.setState(juce::Button::buttonNormal);
    EXPECT_TRUE(animator.isAnimating(b.button.getNormalImage()));
    // The fade back to normal is still running here; it is ended so that the shared animator does
    // not carry it into another test.
    animator.cancelAllAnimations(true);
}

TEST(AnimatedButton, DisablingSwitchesAtOnceAndDims)
{
    Button4 b;
    // Dimming is the alpha of the whole button, 0.2, on top of the switch to the disabled drawing.
    // Enabling must bring the alpha back to 1.
    b.button.setEnabled(false);
    EXPECT_EQ(b.button.getShownImage(), b.button.getDisabledImage());
    EXPECT_FLOAT_EQ(b.button.getAlpha(), 0.2f);
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating(b.button.getDisabledImage()));
    b.button.setEnabled(true);
    EXPECT_FLOAT_EQ(b.button.getAlpha(), 1.0f);
}

TEST(AnimatedButton, ToggledButtonWithoutOnDrawingsShowsTheOffDrawings)
{
    Button4 b;
    b.button.setToggleState(true, juce::dontSendNotification);
    // Toggled on with no drawing for it, the button falls back to the off drawing instead of
    // showing nothing.
    EXPECT_EQ(b.button.getNormalImage(), b.button.getCurrentImage());
    auto on = filledSquare(juce::Colours::yellow), overOn = filledSquare(juce::Colours::pink);
    auto n = filledSquare(juce::Colours::red);
    // The toggle state is still on, and now there are on drawings but no separate off drawing for
    // over. The shown drawing must be a child of the button and differ from the normal off one.
    b.button.setImages(n.get(), nullptr, nullptr, nullptr, on.get(), overOn.get(), nullptr, nullptr);
    b.button.setState(juce::Button::buttonOver);
    EXPECT_EQ(b.button.getShownImage()->getParentComponent(), &b.button);
    EXPECT_NE(b.button.getShownImage(), b.button.getNormalImage());
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
}

TEST(TitlebarButton, ShowsTheNewThemesColoursAfterASwitch)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const auto shows = [&](TitlebarButton& button, juce::Colour colour)
    {
        // Ends any fade first, since a half-faded drawing would blend its colour and miss the
        // tolerance of 3. More than 20 matching pixels are asked for, so a few stray edge pixels
        // do not pass as the icon.
        animator.cancelAllAnimations(true);
        const juce::Image image = test::renderComponent(button);
        return test::countPixels(image, [&](juce::Colour c) { return test::near(c, colour, 3); }) > 20;
    };
    juce::LookAndFeel::setDefaultLookAndFeel(&dark);
    TitlebarButton button("settings", std::string("Settings"));
    button.setSize(32, 32);
    EXPECT_TRUE(shows(button, dark.getTitlebarButtonNormalFillColour()));
    juce::LookAndFeel::setDefaultLookAndFeel(&light);
    // The button has no parent and is not on the desktop, so changing the default theme does not
    // reach it and the change has to be sent by hand.
    button.sendLookAndFeelChange();
    EXPECT_TRUE(shows(button, light.getTitlebarButtonNormalFillColour()));
    // Also rules out that the old theme's drawing is left beneath or beside the new one.
    EXPECT_FALSE(shows(button, dark.getTitlebarButtonNormalFillColour()));
    // The themes are locals, so the default is cleared before they are destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// The jump-to-live button's icon has strokes only: after a theme switch it is drawn in the stroked form again,
// not the filled one, which shows nothing.
TEST(TitlebarButton, AStrokedIconStaysStrokedAfterAThemeSwitch)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    const auto inked = [&](TitlebarButton& button, juce::Colour colour)
    {
        animator.cancelAllAnimations(true);
        const juce::Image image = test::renderComponent(button);
        return test::countPixels(image, [&](juce::Colour c) { return test::near(c, colour, 3); });
    };
    juce::LookAndFeel::setDefaultLookAndFeel(&dark);
    TitlebarButton button("Jump to live", &OVIcons::createJumpToLiveIcon);
    button.setSize(32, 32);
    button.setStrokedImages(&OVIcons::createJumpToLiveIcon);
    EXPECT_GT(inked(button, dark.getTitlebarButtonNormalFillColour()), 20);
    // Switches to light and then back to dark, so the stroked form has to survive two rebuilds of
    // the drawings and not just the first.
    for (OVLookAndFeelBase* theme : { static_cast<OVLookAndFeelBase*>(&light), static_cast<OVLookAndFeelBase*>(&dark) })
    {
        juce::LookAndFeel::setDefaultLookAndFeel(theme);
        button.sendLookAndFeelChange();
        EXPECT_TRUE(button.usesStrokedForm());
        EXPECT_GT(inked(button, theme->getTitlebarButtonNormalFillColour()), 20);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

// The first description line is set in 10 points, as tall as a line of that size, not 10 pixels of font height.
TEST(AttributedStringButton, TheFirstDescriptionIsTenPoints)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    AttributedStringButton button("choice");
    button.setDescription1("The file is replaced:");
    const juce::Font font = button.getDescription1Label().getFont();
    EXPECT_FLOAT_EQ(font.getHeightInPoints(), 10.0f);
    EXPECT_GE(button.getDescription1Label().getHeight(), 12);
}

TEST(AttributedStringButton, EmptyFirstDescriptionPutsTheSecondFourPixelsBelowItsTop)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    AttributedStringButton button("choice");
    // Starts far too low on purpose, so that the height check at the end proves the button resized
    // itself.
    button.setSize(300, 10);
    button.setCaption("Replace");
    button.setDescription2("The file is replaced.");
    // The caption starts 8 pixels down and the first description 4 pixels below the caption. With
    // a caption 20 pixels high, the first description is at 8 + 20 + 4 = 32 and, as it is empty,
    // the second at 36.
    EXPECT_EQ(button.getCaptionLabel().getY(), 8);
    EXPECT_EQ(button.getDescription2Label().getY(), button.getDescription1Label().getY() + 4);
    EXPECT_EQ(button.getDescription1Label().getY(), button.getCaptionLabel().getHeight() + 12);
    // The button grew to hold its lines and keeps its width.
    EXPECT_EQ(button.getWidth(), 300);
    EXPECT_GE(button.getHeight(), button.getDescription2Label().getBottom() + 8);
}

} // namespace
} // namespace oc
