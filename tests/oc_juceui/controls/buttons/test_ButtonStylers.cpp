/*
 * Checks the look-and-feel functions that dress a button for one purpose: favourite, play or stop,
 * and overlay. Each test runs a styler on a fresh button, then compares text, colours and fonts
 * with the theme's getters, and icons by rendering them to small images. Rendering is needed
 * because the buttons hold their own drawables, so pointers say nothing about equality. Text
 * changes are watched by a listener, since the stylers must set labels silently.
 */
#include "oc_ButtonTestSupport.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_IconLabelButton.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

// Draws into a 32 by 32 image, scaled and centred to fit. A null drawable leaves the image blank,
// so two null drawables would count as the same shape.
juce::Image renderDrawable(const juce::Drawable* drawable)
{
    juce::Image image = test::blankImage(32, 32);
    if (drawable != nullptr)
    {
        juce::Graphics g(image);
        drawable->drawWithin(g, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::RectanglePlacement::centred, 1.0f);
    }
    return image;
}

// Compares alpha only, with a slack of 2 for antialiasing, so two icons of one outline match
// whatever their colours. It walks the size of the first image, so both should have the same size.
bool sameShape(const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::abs(a.getPixelAt(x, y).getAlpha() - b.getPixelAt(x, y).getAlpha()) > 2)
                return false;
    return true;
}

// Counts label notifications. Label calls its listeners directly from setText unless told not to
// notify, so the count can be read right after a styler returns.
class CountingListener : public juce::Label::Listener
{
public:
    void labelTextChanged(juce::Label*) override { ++changes; }
    int changes = 0;
};

TEST(FavoriteButton, TheSameOutlineStarInBothStatesOnlyColoursDiffer)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    DrawableTextButton favorite("f", DrawableTextButton::defaultStyle), plain("p", DrawableTextButton::defaultStyle);
    CountingListener listener;
    favorite.label.addListener(&listener);
    theme.prepareFavoriteButton(favorite, true);
    theme.prepareFavoriteButton(plain, false);

    EXPECT_EQ(favorite.label.getText(), "Favorite");
    EXPECT_EQ(plain.label.getText(), "Favorite");
    EXPECT_EQ(listener.changes, 0);
    EXPECT_EQ(favorite.label.findColour(juce::Label::textColourId), theme.getPrimaryButtonTextColour());
    EXPECT_EQ(plain.label.findColour(juce::Label::textColourId), theme.getSecondaryButtonTextColour());
    EXPECT_EQ(favorite.getFillColour(), theme.getPrimaryButtonFillColour());
    EXPECT_EQ(plain.getFillColour(), theme.getSecondaryButtonFillColour());

    const juce::Image on = renderDrawable(favorite.icon.getNormalImage());
    const juce::Image off = renderDrawable(plain.icon.getNormalImage());
    // The pair of checks belongs together: equal alpha proves the outline is the same, unequal
    // pixels prove that the colour is not.
    EXPECT_TRUE(sameShape(on, off));
    EXPECT_FALSE(test::samePixels(on, off));
    // The reference icon has a transparent first colour and the text colour second, which leaves
    // only the outline of the star visible.
    const auto outlined =
        theme.createIcon("favoriteoff", juce::Colours::transparentBlack, theme.getSecondaryButtonTextColour());
    EXPECT_TRUE(test::samePixels(off, renderDrawable(outlined.get())));
    // The same star stands for every state of the drawable part.
    for (const juce::Drawable* image : { plain.icon.getOverImage(), plain.icon.getDownImage() })
        EXPECT_TRUE(test::samePixels(off, renderDrawable(image)));
    // The listener was declared after the button and so is destroyed before it; it has to be
    // removed while both exist.
    favorite.label.removeListener(&listener);
}

TEST(PlayButton, TranslatedTextWithoutNotificationAndColoursByState)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    DrawableTextButton button("b", DrawableTextButton::defaultStyle);
    CountingListener listener;
    button.label.addListener(&listener);

    theme.preparePlayButton(button, false);
    EXPECT_EQ(button.label.getText(), "Play");
    EXPECT_EQ(button.label.findColour(juce::Label::textColourId), theme.getSecondaryButtonTextColour());
    EXPECT_EQ(button.getFillColour(), theme.getSecondaryButtonFillColour());
    const auto play =
        theme.createIcon("playoutlined", juce::Colours::transparentBlack, theme.getSecondaryButtonTextColour());
    EXPECT_TRUE(test::samePixels(renderDrawable(button.icon.getNormalImage()), renderDrawable(play.get())));

    // The same button is restyled, so the text really changes from Play to Stop. That makes the
    // zero notification count below meaningful.
    theme.preparePlayButton(button, true);
    EXPECT_EQ(button.label.getText(), "Stop");
    EXPECT_EQ(button.label.findColour(juce::Label::textColourId), theme.getPrimaryButtonTextColour());
    EXPECT_EQ(button.getFillColour(), theme.getPrimaryButtonFillColour());
    const auto stop =
        theme.createIcon("stopoutlined", juce::Colours::transparentBlack, theme.getPrimaryButtonTextColour());
    EXPECT_TRUE(test::samePixels(renderDrawable(button.icon.getNormalImage()), renderDrawable(stop.get())));

    EXPECT_EQ(listener.changes, 0);
    button.label.removeListener(&listener);
}

TEST(OverlayButton, FourCachedStateDrawablesColoursFontAndNoFocus)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    IconLabelButton button("Record", {});
    const juce::Colour normal = juce::Colours::red, over = juce::Colours::green, down = juce::Colours::blue,
                       disabled = juce::Colours::grey;
    theme.prepareOverlayButton(button, &OVIcons::createPlayIcon, normal, over, down, disabled, "grid-7");

    EXPECT_EQ(button.getFont(), theme.getRegularSmallTextFont());
    EXPECT_FALSE(button.getWantsKeyboardFocus());

    // Each state's drawable now sits in the cache under its key: asking again with other colours returns it.
    auto cachedColour = [&](const std::string& key)
    {
        // White is asked for but must not come back: on a cache hit the colours passed here are
        // ignored. If a state had not been cached, white would be drawn and the comparison below
        // would fail.
        const auto drawable =
            theme.createCachedDrawable(&OVIcons::createPlayIcon, juce::Colours::white, juce::Colours::white, key);
        juce::Colour found;
        const juce::Image image = renderDrawable(drawable.get());
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.getPixelAt(x, y).getAlpha() == 255)
                    found = image.getPixelAt(x, y);
        return found;
    };
    // The styler appends the state name to the key it is given, so "grid-7" yields four entries.
    // Two buttons with the same key would share drawables even if they asked for different
    // colours.
    EXPECT_EQ(cachedColour("grid-7-normal"), normal);
    EXPECT_EQ(cachedColour("grid-7-over"), over);
    EXPECT_EQ(cachedColour("grid-7-down"), down);
    EXPECT_EQ(cachedColour("grid-7-disabled"), disabled);

    // The button keeps copies in the state colours.
    class Probe : public IconLabelButton
    {
    public:
        using IconLabelButton::IconLabelButton;
        using IconLabelButton::paintButton;
    };
    // Uses its own key, "grid-8", so that its drawables are made afresh and not taken from the
    // entries above.
    Probe probe("Record", {});
    probe.setSize(60, 60);
    theme.prepareOverlayButton(probe, &OVIcons::createPlayIcon, normal, over, down, disabled, "grid-8");
    auto centreOf = [&](bool isOver, bool isDown)
    {
        juce::Image image = test::blankImage(60, 60);
        juce::Graphics g(image);
        // Paints with chosen flags, so no mouse or real state change is needed.
        probe.paintButton(g, isOver, isDown);
        // The point is above the middle of the button, where the icon lies when the caption takes
        // the space under it. A change to the layout may require another point.
        return image.getPixelAt(30, 18);
    };
    EXPECT_EQ(centreOf(false, false), normal);
    EXPECT_EQ(centreOf(true, false), over);
    EXPECT_EQ(centreOf(true, true), down);
}

} // namespace
} // namespace oc
