/*
 * Checks how a button strip places its items, hides them in the narrow layout and tells them that
 * the mouse has entered or left the group. Items of a known size stand in for real ones, so
 * positions are sums of sizes and spacings, and they count the notices they receive. The mouse
 * tests feed moves into the window's peer and then run the message loop before reading the
 * counters. The rest covers the label button's measured width and the title bar button's glyph,
 * fill and shapes.
 */
#include "../buttons/oc_ButtonTestSupport.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/buttonstrip/oc_ButtonStripItems.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

#include <memory>

namespace oc
{
namespace
{

// A strip item of a fixed size that counts the group notices it gets.
class FixedItem : public juce::Component, public ButtonStrip::IButtonStripItemComponent
{
public:
    explicit FixedItem(int itemSize) : size(itemSize) {}
    void setOwner(ButtonStrip* strip) override { owner = strip; }
    void setNewBounds(int x, int y, int w, int h) override { setBounds(x, y, w, h); }
    // Reports the same size whatever the arguments. The strip uses it for the height too, up to
    // its own height: a 20 item in a 28 strip is 20 x 20, but a 60 item is 60 x 28.
    bool getItemSize(int, bool, int& result) override
    {
        result = size;
        return true;
    }
    // In the wide layout the item is shown again regardless of the flag; the flag matters only
    // when narrow.
    void setNarrowVisibility(bool narrow) override { setVisible(visibleWhenNarrow || !narrow); }
    void onMouseIsOverGroupChanged(bool isOver) override { (isOver ? enters : exits)++; }

    int size;
    bool visibleWhenNarrow = true;
    ButtonStrip* owner = nullptr;
    int enters = 0;
    int exits = 0;
};

// Runs the message loop for a short while so that queued work, such as the group notices, is done
// before a test reads its results.
void pump(int ms = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

TEST(ButtonStrip, PlacesItemsAtTheSpacingCentredVertically)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    ButtonStrip strip(16);
    FixedItem icon(28);
    VerticalSeparator separator(true);
    FixedItem label(60);
    strip.setSize(300, 28);
    // The same object is passed twice, once as the component to show and once as the item
    // interface to query.
    strip.addItem(&icon, &icon);
    strip.addItem(&separator, &separator);
    strip.addItem(&label, &label);
    EXPECT_EQ(icon.owner, &strip);
    EXPECT_EQ(icon.getBounds(), juce::Rectangle<int>(0, 0, 28, 28));
    // The separator starts at 28 + 16 = 44 and is 14 high, so (28 - 14) / 2 = 7 centres it. The
    // label follows at 44 + 14 + 16 = 74.
    EXPECT_EQ(separator.getBounds(), juce::Rectangle<int>(44, 7, 14, 14));
    EXPECT_EQ(label.getBounds(), juce::Rectangle<int>(74, 0, 60, 28));
    EXPECT_EQ(strip.getPreferedWidth(28), 28 + 16 + 14 + 16 + 60);
    VerticalSeparator gap(false);
    int size = 0;
    EXPECT_TRUE(gap.getItemSize(28, false, size));
    EXPECT_EQ(size, 7);
}

TEST(ButtonStrip, ZeroWidthPlacesNothingUntilTheNextResize)
{
    ButtonStrip strip(16);
    FixedItem a(20);
    FixedItem b(20);
    // With no width, adding an item leaves its bounds empty. The later resize must lay out the
    // items already added.
    strip.setSize(0, 28);
    strip.addItem(&a, &a);
    strip.addItem(&b, &b);
    EXPECT_TRUE(a.getBounds().isEmpty());
    EXPECT_TRUE(b.getBounds().isEmpty());
    strip.setSize(200, 28);
    // The second item starts at 20 + 16 = 36 and sits (28 - 20) / 2 = 4 from the top.
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(36, 4, 20, 20));
    strip.clearAllItems();
    EXPECT_EQ(strip.getNumChildComponents(), 0);
    EXPECT_EQ(strip.getPreferedWidth(28), 0);
}

TEST(ButtonStrip, NarrowLayoutHidesItemsAndClosesUpTheirRoom)
{
    ButtonStrip strip(10);
    FixedItem a(20), b(30), c(40);
    b.visibleWhenNarrow = false;
    strip.setSize(300, 40);
    for (FixedItem* item : { &a, &b, &c })
        strip.addItem(item, item);
    strip.updateItemVisiblities(true);
    EXPECT_FALSE(b.isVisible());
    // With the middle item hidden, both its width and its spacing go: 20 + 10 = 30. Shown again,
    // it gives 20 + 10 + 30 + 10 = 70.
    EXPECT_EQ(c.getX(), 30);
    strip.updateItemVisiblities(false);
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(c.getX(), 70);
    // A hidden last item leaves the spacing after the last visible one.
    c.visibleWhenNarrow = false;
    strip.updateItemVisiblities(true);
    EXPECT_EQ(strip.getPreferedWidth(40), 20 + 10);
}

TEST(ButtonStripLabelButton, MeasuresItsTextAndTakesTheThemeColour)
{
    OVLookAndFeelLight theme;
    test::DefaultTheme installed(theme);
    ButtonStripLabelButton button("Library", "tip");
    button.setButtonText("Library");
    int size = 0;
    EXPECT_TRUE(button.getItemSize(28, false, size));
    // The item is the text width plus 4; the tolerance of 1 allows for rounding to whole pixels.
    EXPECT_NEAR(size, button.getFont().getStringWidthFloat("Library") + 4, 1.0);
    EXPECT_EQ(button.findColour(LabelButton::textColourId), theme.getTitlebarTextColour());
    EXPECT_FALSE(button.getWantsKeyboardFocus());
}

// Sends mouse moves through the window's peer, as the windowing system would.
class MouseThroughWindow
{
public:
    // The window is a ShownWindow, which has put the real pointer off it before it opened.
    explicit MouseThroughWindow(juce::Component& window) : peer(window.getPeer()) {}
    // Coordinates are relative to the window, and no buttons or modifier keys are held.
    void moveTo(int x, int y)
    {
        peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, juce::Point<float>(float(x), float(y)),
                               juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                               juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
    }

private:
    juce::ComponentPeer* peer;
};

TEST(MouseEnterGroup, MovingAcrossItemsGivesNoNoticeAndLeavingGivesOneExit)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    ButtonStrip strip(0);
    FixedItem a(30), b(30);
    ButtonStripTitlebarButton close("close", 0, ButtonStripTitlebarButton::closeGlyph);
    strip.setBounds(20, 20, 90, 30);
    strip.addItem(&a, &a);
    strip.addItem(&b, &b);
    strip.addItem(&close, &close);
    test::ShownWindow window(strip, 140, 80);
    // A component without a peer is not on the desktop, and moveTo would then dereference null.
    ASSERT_NE(window.content.getPeer(), nullptr);
    MouseThroughWindow mouse(window.content);
    // Starts outside the strip, which begins at 20, 20, so that the next move is a real entry.
    mouse.moveTo(5, 5);
    pump();
    mouse.moveTo(30, 30);
    pump();
    EXPECT_EQ(a.enters, 1);
    EXPECT_TRUE(strip.isMouseOverGroup());
    EXPECT_TRUE(close.isMouseOverGroup());
    // With the strip at 20 and no spacing, the first item covers x 20 to 50 and the second 50 to
    // 80. The moves from 31 to 73 therefore cross the border between them without leaving the
    // strip.
    for (int x = 31; x < 75; x += 3)
        mouse.moveTo(x, 30);
    pump();
    EXPECT_EQ(a.enters, 1);
    EXPECT_EQ(a.exits, 0);
    mouse.moveTo(100, 70);
    pump();
    EXPECT_EQ(a.exits, 1);
    // The second item is told as well, because notices go to the group and not just to the item
    // under the mouse.
    EXPECT_EQ(b.exits, 1);
    EXPECT_FALSE(strip.isMouseOverGroup());
    EXPECT_FALSE(close.isMouseOverGroup());
}

TEST(MouseEnterGroup, AWatchedComponentThatDiesFirstIsNotTouched)
{
    auto row = std::make_unique<juce::Component>();
    MouseEnterGroup group(*row);
    // Destroys the watched component while the group still exists. The group's destructor then
    // runs at the end of the test, and getting through it without a crash is the result being
    // tested.
    row.reset();
    SUCCEED();
}

TEST(ButtonStripTitlebarButton, GlyphShowsOnlyWhileTheMouseIsOverTheGroup)
{
    ButtonStripTitlebarButton button("close", 0, ButtonStripTitlebarButton::closeGlyph);
    button.setSize(20, 20);
    button.setOutlineColour(juce::Colours::red);
    // Counts dark glyph pixels. The red outline is excluded by its high red value, but a blue fill
    // would be counted, so this is used only before the fill is set.
    const auto darkPixels = [&]
    {
        return test::countPixels(test::renderComponent(button), [](juce::Colour c)
                                 { return c.getAlpha() > 40 && c.getRed() < 40 && c.getGreen() < 40; });
    };
    EXPECT_EQ(darkPixels(), 0);
    button.onMouseIsOverGroupChanged(true);
    EXPECT_GT(darkPixels(), 10);
    button.onMouseIsOverGroupChanged(false);
    EXPECT_EQ(darkPixels(), 0);
    // The fill only when set visible.
    button.setFillColour(juce::Colours::blue);
    EXPECT_NE(test::renderComponent(button).getPixelAt(10, 10), juce::Colour(juce::Colours::blue));
    button.setIsFillVisible(true);
    EXPECT_EQ(test::renderComponent(button).getPixelAt(10, 10), juce::Colour(juce::Colours::blue));
}

TEST(ButtonStripTitlebarButton, GlyphShapesInTheUnitSquare)
{
    EXPECT_EQ(ButtonStripTitlebarButton::getSwitchWindowShape(0.25f).getBounds(),
              juce::Rectangle<float>(0.0f, 0.25f, 1.0f, 0.75f));
    const auto minimise = ButtonStripTitlebarButton::getMinimizeShape(0.25f).getBounds();
    EXPECT_NEAR(minimise.getHeight(), 0.35f, 1e-4);
    // A height of 0.35 centred on 0.5 means the bar runs from 0.325 to 0.675.
    EXPECT_NEAR(minimise.getCentreY(), 0.5f, 1e-4);
}

} // namespace
} // namespace oc
