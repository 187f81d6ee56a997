#include "oc_juceui/general/oc_CallOutSurface.h"
#include "oc_juceui/miniplayer/oc_MiniPlayerLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace oc::test
{
namespace
{

// Both popup themes: the smaller text, the caption font made from it, and call-outs drawn as their shadow
// alone, so that the content's own background is all that shows inside.
TEST(MiniPlayerLookAndFeelTest, BothThemesUseTheSmallTextAndDrawOnlyTheCallOutsShadow)
{
    // The shadow is the composited form; the test's bare X server would take the opaque one.
    CallOutSurface::overrideCompositing(true);
    struct DesktopsAnswerBack
    {
        ~DesktopsAnswerBack() { CallOutSurface::overrideCompositing(std::nullopt); }
    } desktopsAnswerBack;
    const std::unique_ptr<OVLookAndFeelBase> themes[] = { std::make_unique<MiniPlayerLookAndFeelDark>(),
                                                          std::make_unique<MiniPlayerLookAndFeelLight>() };
    for (const auto& theme : themes)
    {
        EXPECT_EQ(theme->getTextFontSize(), 13.5f);
        const juce::Font caption = theme->getDialogCaptionFont();
        EXPECT_EQ(caption, juce::Font(13.5f).withPointHeight(13.5f));
        EXPECT_FALSE(caption.isBold());
        EXPECT_EQ(theme->getRegularTextFont().getHeight(), juce::Font(13.5f).withPointHeight(13.5f).getHeight());

        juce::Component content;
        content.setSize(120, 80);
        juce::CallOutBox box(content, { 300, 300, 20, 20 }, nullptr);
        juce::Path outline;
        outline.addRoundedRectangle(juce::Rectangle<float>(20.0f, 20.0f, static_cast<float>(box.getWidth()) - 40.0f,
                                                           static_cast<float>(box.getHeight()) - 40.0f),
                                    6.0f);
        juce::Image drawn(juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Image cached;
        {
            juce::Graphics g(drawn);
            theme->drawCallOutBoxBackground(box, g, outline, cached);
        }
        ASSERT_TRUE(cached.isValid());
        EXPECT_EQ(cached.getBounds(), box.getLocalBounds());
        const juce::Colour centre = drawn.getPixelAt(box.getWidth() / 2, box.getHeight() / 2);
        // Only the black shadow, never the theme's dialog fill or an outline.
        EXPECT_EQ(centre.getRed(), 0);
        EXPECT_EQ(centre.getGreen(), 0);
        EXPECT_EQ(centre.getBlue(), 0);
        EXPECT_NE(centre, theme->getDialogBackgroundColour());
        // Outside the shadow's reach nothing is drawn.
        EXPECT_EQ(drawn.getPixelAt(1, 1).getAlpha(), 0);
    }
}

} // namespace
} // namespace oc::test
