/*
 * Checks the layout and painting of the container components: a round row, an overlay grid, a
 * captioned group box and the line separators. Layout tests compare bounds with sums worked out
 * from margins and gaps, and painting tests render a component to an image and sample or count its
 * pixels. The dark theme is the default throughout, so expected colours are read from it, except
 * where a test looks at the light theme's colours.
 */
#include "../buttons/oc_ButtonTestSupport.h"
#include "oc_juceui/controls/containers/oc_OpaqueGroupComponent.h"
#include "oc_juceui/controls/containers/oc_OverlayGridContainerComponent.h"
#include "oc_juceui/controls/containers/oc_RoundContainerComponent.h"
#include "oc_juceui/controls/containers/oc_Separators.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace oc
{
namespace
{

// The look and feel is declared before the object that installs it, since members are built in
// that order and destroyed in reverse. Swapping them would install a theme that does not exist
// yet.
class ContainersTest : public ::testing::Test
{
protected:
    OVLookAndFeel dark;
    test::DefaultTheme theme { dark };
};

struct ChildCase
{
    int width;
    int height;
    int expectedWidth; // at a row height of 32 - 12
};

TEST_F(ContainersTest, RoundContainerScalesVisibleChildrenToTheRowAndTakesTheirWidth)
{
    // A child is scaled to the row height of 20 with its proportions kept: 20 x 10 becomes 20 * 20
    // / 10 = 40 wide, and 7 x 3 gives 46.67, rounded to 47.
    const std::vector<ChildCase> cases { { 20, 10, 40 }, { 15, 10, 30 }, { 7, 3, 47 }, { 50, 50, 20 } };
    for (const ChildCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        RoundContainerComponent container("round");
        juce::Component first, second;
        first.setSize(c.width, c.height);
        second.setSize(c.width, c.height);
        container.addAndMakeVisible(first);
        container.addAndMakeVisible(second);
        // The 500 does not end up as the width: the container shrinks to its content, with 6
        // before, between and after the children.
        container.layout(500, 32);
        EXPECT_EQ(first.getBounds(), juce::Rectangle<int>(6, 6, c.expectedWidth, 20));
        EXPECT_EQ(second.getBounds(), juce::Rectangle<int>(12 + c.expectedWidth, 6, c.expectedWidth, 20));
        EXPECT_EQ(container.getWidth(), 6 + 2 * (c.expectedWidth + 6));
        EXPECT_EQ(container.getHeight(), 32);
    }
}

TEST_F(ContainersTest, RoundContainerGivesAHiddenChildNoRoom)
{
    RoundContainerComponent container("round");
    juce::Component first, hidden, last;
    for (auto* child : { &first, &hidden, &last })
    {
        child->setSize(20, 10);
        container.addAndMakeVisible(*child);
    }
    hidden.setVisible(false);
    container.layout(0, 32);
    EXPECT_EQ(first.getX(), 6);
    // The hidden child takes neither width nor margin, so the last one follows the first directly
    // at 6 + 40 + 6 = 52, and the total is 52 + 40 + 6 = 98.
    EXPECT_EQ(last.getBounds(), juce::Rectangle<int>(52, 6, 40, 20));
    EXPECT_EQ(container.getWidth(), 98);
    // Layout leaves a hidden child's bounds as they were, here its original unscaled size.
    EXPECT_EQ(hidden.getBounds(), juce::Rectangle<int>(0, 0, 20, 10));
}

TEST_F(ContainersTest, RoundContainerPaintsAFaintRoundedBacking)
{
    RoundContainerComponent container("round");
    container.setSize(40, 20);
    const juce::Image shot = test::renderComponent(container);
    EXPECT_EQ(shot.getPixelAt(0, 0).getAlpha(), 0); // the corner is rounded off
    const juce::Colour middle = shot.getPixelAt(20, 10);
    // The backing is white at an alpha of about 20 out of 255; the tolerance covers rounding.
    EXPECT_NEAR(middle.getAlpha(), 20, 1);
    EXPECT_EQ(middle.getRed(), 255);
}

TEST_F(ContainersTest, OverlayGridFillsCellsRowByRowAndLeavesTheRestEmpty)
{
    OverlayGridContainerComponent grid("grid", false);
    // The cells are separated by 2 pixels, so each is (102 - 2) / 2 = 50 wide and (82 - 2) / 2 =
    // 40 high, and the second column and row start at 52 and 42.
    grid.setSize(102, 82);
    juce::Component a, b, c;
    grid.add(a);
    grid.add(b);
    grid.add(c);
    grid.layout();
    // Components start out invisible, so adding one to the grid must also show it.
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(a.getParentComponent(), &grid);
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 0, 50, 40));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(52, 0, 50, 40));
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(0, 42, 50, 40));

    grid.clear();
    EXPECT_TRUE(grid.getItems().empty());
    // Clearing empties the grid's item list but does not detach the components, which remain its
    // children.
    EXPECT_EQ(a.getParentComponent(), &grid);
}

TEST_F(ContainersTest, OverlayGridDrawsItsBackgroundAndTheCrossBetweenCells)
{
    for (bool topOnly : { false, true })
    {
        SCOPED_TRACE(topOnly);
        OverlayGridContainerComponent grid("grid", topOnly);
        grid.setSize(100, 80);
        const juce::Image shot = test::renderComponent(grid);
        // The stroke is blended over the background first, so the expected colour is right for a
        // translucent stroke too.
        const juce::Colour line = dark.getOverlayMenuBackgroundColor().overlaidWith(dark.getOverlayMenuStrokeColor());
        EXPECT_TRUE(test::near(shot.getPixelAt(49, 10), line));
        EXPECT_TRUE(test::near(shot.getPixelAt(10, 39), line));
        // The cross is one pixel wide: x 49 carries it and x 50 does not.
        EXPECT_FALSE(test::near(shot.getPixelAt(50, 10), line));
        EXPECT_TRUE(test::near(shot.getPixelAt(20, 20), dark.getOverlayMenuBackgroundColor()));
        // The top left corner is cut away only when the flag is set. The bottom left one, checked
        // next, is filled in both cases.
        EXPECT_EQ(shot.getPixelAt(0, 0).getAlpha() == 0, topOnly);
        EXPECT_TRUE(test::near(shot.getPixelAt(0, 79), dark.getOverlayMenuBackgroundColor()));
    }
}

// The pixels of the group box's top edge between the rounded corners that carry the outline colour.
int outlinedTopEdgePixels(const juce::Image& shot, juce::Colour outline, int& firstGap)
{
    // The outline's row depends on the caption font: it runs 3 pixels above the baseline of a 15
    // point font whose text starts at the top.
    const int y = static_cast<int>(juce::Font(15.0f).getAscent() - 3.0f);
    int count = 0;
    firstGap = -1;
    for (int x = 10; x < shot.getWidth() - 10; ++x)
    {
        const juce::Colour pixel = shot.getPixelAt(x, y);
        const bool outlined = std::abs(pixel.getRed() - outline.getRed()) < 40 && pixel.getAlpha() > 0;
        count += outlined ? 1 : 0;
        if (!outlined && firstGap < 0)
            firstGap = x;
    }
    return count;
}

TEST_F(ContainersTest, GroupBoxWithoutCaptionDrawsAClosedOutline)
{
    OpaqueGroupComponent group("group", "");
    group.setSize(200, 80);
    group.setOutlineColour(juce::Colours::red);
    group.setBackgroundColour(juce::Colours::white);
    int gap = 0;
    const juce::Image shot = test::renderComponent(group);
    EXPECT_EQ(outlinedTopEdgePixels(shot, juce::Colours::red, gap), 200 - 20);
    EXPECT_EQ(gap, -1);
    EXPECT_TRUE(test::near(shot.getPixelAt(100, 40), juce::Colours::white));
    EXPECT_EQ(shot.getPixelAt(100, 79).getAlpha(), 0); // below the outline nothing is drawn
}

TEST_F(ContainersTest, GroupBoxLeavesAGapForItsCaptionWhereThePositionSaysSo)
{
    struct Case
    {
        juce::Justification position;
        bool gapNearLeft;
    };
    for (const Case& c : { Case { juce::Justification::left, true }, Case { juce::Justification::right, false },
                           Case { juce::Justification::centred, false } })
    {
        OpaqueGroupComponent group("group", "Caption");
        group.setSize(300, 80);
        group.setOutlineColour(juce::Colours::red);
        group.setTextLabelPosition(c.position);
        int gap = 0;
        const juce::Image shot = test::renderComponent(group);
        // Of the 280 pixels scanned, more than 40 must be missing from the line.
        EXPECT_LT(outlinedTopEdgePixels(shot, juce::Colours::red, gap), 300 - 20 - 40);
        // Without this, the -1 for an unbroken line would pass as a gap near the left.
        ASSERT_GE(gap, 0);
        EXPECT_EQ(gap < 40, c.gapNearLeft) << gap;
    }
}

TEST_F(ContainersTest, GroupBoxStartsInTheLightThemeColoursAndTakesNoClicksItself)
{
    OpaqueGroupComponent group("group", "Caption");
    // These are the light theme's colours even though the fixture has installed the dark one, so a
    // new group box does not take them from the current theme.
    EXPECT_EQ(group.getOutlineColour(), OVLookAndFeel::getLightThemeSeparatorColor2());
    EXPECT_EQ(group.getTextColour(), OVLookAndFeel::getLightThemeSecondaryTextColor());
    EXPECT_EQ(group.getBackgroundColour(), OVLookAndFeel::getLightThemeBackgroundColor3());
    EXPECT_EQ(group.getText(), "Caption");
    // Each flag starts as the opposite of what is expected, so both must really be written.
    bool self = true, children = false;
    group.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self);
    EXPECT_TRUE(children);
    group.setText("Other");
    EXPECT_EQ(group.getText(), "Other");
}

TEST_F(ContainersTest, SeparatorsDrawOneLineThroughTheMiddleAndFollowTheTheme)
{
    HorizontalSeparator horizontal;
    VerticalLineSeparator vertical;
    horizontal.setSize(40, 9);
    vertical.setSize(9, 40);
    const juce::Image h = test::renderComponent(horizontal);
    const juce::Image v = test::renderComponent(vertical);
    EXPECT_TRUE(test::near(h.getPixelAt(20, 4), dark.getSeparatorColour()));
    EXPECT_EQ(h.getPixelAt(20, 3).getAlpha(), 0);
    // Exactly 40 visible pixels in a 40 wide image, with the sampled one in row 4 of 9, means a
    // single line one pixel thick.
    EXPECT_EQ(test::countPixels(h, [](juce::Colour c) { return c.getAlpha() > 0; }), 40);
    EXPECT_TRUE(test::near(v.getPixelAt(4, 20), dark.getSeparatorColour()));
    EXPECT_EQ(test::countPixels(v, [](juce::Colour c) { return c.getAlpha() > 0; }), 40);

    for (juce::Component* separator :
         { static_cast<juce::Component*>(&horizontal), static_cast<juce::Component*>(&vertical) })
    {
        bool self = true, children = true;
        separator->getInterceptsMouseClicks(self, children);
        EXPECT_FALSE(self);
        EXPECT_FALSE(separator->getWantsKeyboardFocus());
    }

    OVLookAndFeelLight light;
    horizontal.setLookAndFeel(&light);
    vertical.setLookAndFeel(&light);
    EXPECT_EQ(horizontal.getColour(), light.getSeparatorColour());
    EXPECT_EQ(vertical.getColour(), light.getSeparatorColour());
    // The light theme was declared after the separators and is destroyed before them, so they must
    // let go of it first.
    horizontal.setLookAndFeel(nullptr);
    vertical.setLookAndFeel(nullptr);
}

} // namespace
} // namespace oc
