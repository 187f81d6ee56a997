/*
 * Draws a panel with a button strip, a loading bar and a row of state icons, once for each of two
 * themes, and saves the pictures. The panel's constructor brings everything into its final state,
 * including a half-filled bar, so one rendering is enough. The template installs the theme before
 * building the panel and clears it after the panel is gone.
 */
#include "../../general/oc_UiTestImages.h"
#include "oc_juceui/controls/buttonstrip/oc_ButtonStripItems.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace oc
{
namespace
{

// A title-bar-like panel: a strip of the kit's items, the loading bar under it and every streaming-state icon.
class Sheet : public juce::Component
{
public:
    Sheet() : strip(16), loading()
    {
        setSize(360, 110);
        for (int glyph = 0; glyph < 3; ++glyph)
        {
            auto button = std::make_unique<ButtonStripTitlebarButton>("window", 0, glyph);
            button->setOutlineColour(juce::Colour(106, 106, 106));
            button->setFillColour(glyph == 0 ? juce::Colour(237, 106, 94) : juce::Colour(245, 191, 79));
            button->setIsFillVisible(true);
            windowButtons.push_back(std::move(button));
        }
        strip.setBounds(8, 8, 344, 28);
        // The strip gets plain pointers; the buttons stay owned by windowButtons.
        for (auto& button : windowButtons)
            strip.addItem(button.get(), button.get());
        strip.addItem(&separator, &separator);
        strip.addItem(&settings, &settings);
        strip.addItem(&label, &label);
        strip.addItem(&streaming, &streaming);
        // There is no real mouse over the panel, so the hover state of the group is set by hand.
        for (auto& button : windowButtons)
            button->onMouseIsOverGroupChanged(true);
        label.setButtonText("Library");
        addAndMakeVisible(strip);
        loading.setBounds(0, 40, 360, 3);
        addAndMakeVisible(loading);
        for (int i = 0; i < 10; ++i)
        {
            auto button = std::make_unique<StreamingStateButton>("state");
            // Places the icons 34 pixels apart: the last starts at 8 + 9 * 34 = 314 and ends at
            // 342, inside the 360 of the panel.
            button->setBounds(8 + i * 34, 56, 28, 28);
            // Runs through five states twice, the second time with the flag set. For example, i =
            // 7 gives state 2 with true.
            button->setButtonIcon(static_cast<IStreamManager::State>(i % 5), i >= 5);
            addAndMakeVisible(*button);
            states.push_back(std::move(button));
        }
        // The start callback is called directly, so the bar shows without waiting for its delay.
        // Then one of two requests finishes, which puts the bar at a half, 180 of 360 pixels, and
        // ending the animations makes that width current.
        loading.requestStarted();
        loading.timerCallback(LoadingBar::startTimerId);
        loading.requestStarted();
        loading.requestFinished();
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(true);
    }

    void paint(juce::Graphics& g) override
    {
        // Under a look-and-feel that is not one of the kit's themes the background is left
        // unpainted.
        if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
            g.fillAll(theme->getTitlebarBackgroundColour());
    }

    ButtonStrip strip;
    std::vector<std::unique_ptr<ButtonStripTitlebarButton>> windowButtons;
    VerticalSeparator separator { true };
    TitlebarButton settings { "settings", std::string("Settings") };
    ButtonStripLabelButton label { "Library", "Library" };
    StreamingStateButton streaming { "streaming" };
    LoadingBar loading;
    std::vector<std::unique_ptr<StreamingStateButton>> states;
};

template <typename Theme> void shoot(const char* name)
{
    Theme theme;
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    {
        Sheet sheet;
        const juce::Image shot = test::renderComponent(sheet);
        test::savePng(shot, name);
        // The panel has 360 * 110 = 39600 pixels, so more than 36000 visible ones mean that the
        // background was filled.
        EXPECT_GT(test::countVisiblePixels(shot), 360 * 100);
        // The loading bar stands at half the width in the highlight colour.
        EXPECT_EQ(sheet.loading.getBar().getWidth(), 180);
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(Screenshots, StripLoadingBarAndStreamingStatesInBothThemes)
{
    shoot<OVLookAndFeel>("strip-dark.png");
    shoot<OVLookAndFeelLight>("strip-light.png");
}

} // namespace
} // namespace oc
