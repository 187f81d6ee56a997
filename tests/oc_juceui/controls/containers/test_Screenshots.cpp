/*
 * Renders a panel holding the small containers once in the dark and once in the light theme, and
 * saves each result as a PNG. The panel arranges its children in its constructor and fills its
 * background from whichever theme is current. The only check is that nearly all pixels are
 * visible, so details of the look are left to whoever views the images.
 */
#include "../../general/oc_UiTestImages.h"
#include "oc_juceui/controls/containers/oc_OpaqueGroupComponent.h"
#include "oc_juceui/controls/containers/oc_OverlayGridContainerComponent.h"
#include "oc_juceui/controls/containers/oc_RoundContainerComponent.h"
#include "oc_juceui/controls/containers/oc_Separators.h"
#include "oc_juceui/controls/containers/oc_TrackListJumpComponent.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

class Swatch : public juce::Component
{
public:
    explicit Swatch(juce::Colour colour) : colour(colour) {}
    void paint(juce::Graphics& g) override
    {
        g.setColour(colour);
        g.fillEllipse(getLocalBounds().toFloat());
    }
    juce::Colour colour;
};

// Every small container of the kit on one panel, in the window's background.
class Sheet : public juce::Component
{
public:
    Sheet()
    {
        setSize(420, 260);
        jump.setBounds(10, 10, 260, 24);
        jump.setCurrentTrackNumber(7);
        jump.setNumberOfTracks(1234);
        addAndMakeVisible(jump);

        horizontal.setBounds(10, 40, 400, 9);
        addAndMakeVisible(horizontal);
        vertical.setBounds(280, 8, 9, 30);
        addAndMakeVisible(vertical);

        for (auto* swatch : { &red, &green, &blue })
        {
            swatch->setSize(20, 20);
            round.addAndMakeVisible(*swatch);
        }
        // Only the position is set here, because layout works out the size. In a row of 40 the
        // square swatches become 28 wide, which gives 6 + 3 * (28 + 6) = 108.
        round.setTopLeftPosition(10, 60);
        round.layout(0, 40);
        addAndMakeVisible(round);

        grid.setBounds(200, 60, 200, 80);
        for (auto* item : { &gridA, &gridB, &gridC })
            grid.add(*item);
        // The cells are derived from the grid's current size, so the bounds must be set and the
        // items added before this.
        grid.layout();
        addAndMakeVisible(grid);

        group.setBounds(10, 150, 190, 100);
        addAndMakeVisible(group);
        emptyGroup.setBounds(210, 150, 190, 100);
        addAndMakeVisible(emptyGroup);
    }

    void paint(juce::Graphics& g) override
    {
        // The dialog colour exists only in the kit's own themes; under any other look and feel the
        // background stays unpainted.
        if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
            g.fillAll(theme->getDialogBackgroundColour());
    }

    TrackListJumpComponent jump;
    HorizontalSeparator horizontal;
    VerticalLineSeparator vertical;
    RoundContainerComponent round { "round" };
    Swatch red { juce::Colours::red }, green { juce::Colours::green }, blue { juce::Colours::blue };
    OverlayGridContainerComponent grid { "grid", true };
    Swatch gridA { juce::Colours::orange }, gridB { juce::Colours::yellow }, gridC { juce::Colours::cyan };
    OpaqueGroupComponent group { "group", "Recording" };
    OpaqueGroupComponent emptyGroup { "empty", "" };
};

template <typename Theme> void shoot(const char* name)
{
    Theme theme;
    // Installed before the panel is built, so that children which pick up theme colours on
    // construction get the right ones.
    juce::LookAndFeel::setDefaultLookAndFeel(&theme);
    {
        // The inner scope destroys the panel before the default is reset and the theme goes out of
        // scope.
        Sheet sheet;
        sheet.setTopLeftPosition(40, 40);
        sheet.addToDesktop(0);
        sheet.setVisible(true);
        const juce::Image shot = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 1.0f);
        test::savePng(shot, name);
        // The panel has 420 * 260 = 109200 pixels and more than 105000 must be visible, which
        // fails if the background was not filled.
        EXPECT_GT(test::countVisiblePixels(shot), 420 * 250);
        sheet.removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
}

TEST(Screenshots, SmallContainersInBothThemes)
{
    shoot<OVLookAndFeel>("containers-dark.png");
    shoot<OVLookAndFeelLight>("containers-light.png");
}

} // namespace
} // namespace oc
