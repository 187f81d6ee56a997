/*
 * Checks the drawing surface on its own by reading back single pixels: vertical lines, clearing,
 * scaled copies to another surface or a JUCE graphics context, and saving as PNG. The tests share
 * no state, and each makes the surfaces it needs.
 */
#include "oc_WaveformTestSupport.h"
#include "oc_engine/waveform/oc_SimpleGraphics.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <typeinfo>

namespace oc
{

namespace
{

// The bottom of a line is exclusive: from 2.0 to 8.0 it covers rows 2 to 7 and leaves 1 and 8
// black. Clearing later replaces what was drawn.
TEST(SimpleGraphics, StartsBlackWhenClearedAndDrawsLinesInTheirColour)
{
    std::shared_ptr<SimpleGraphics> g = SimpleGraphics::New(20, 10, true);
    EXPECT_EQ(g->getWidth(), 20);
    EXPECT_EQ(g->getHeight(), 10);
    EXPECT_TRUE(test::isColour(test::pixel(*g, 5, 5), 0, 0, 0));
    g->drawVerticalLine(231, 208, 51, 255, 3, 2.0f, 8.0f);
    EXPECT_TRUE(test::isColour(test::pixel(*g, 3, 2), 231, 208, 51));
    EXPECT_TRUE(test::isColour(test::pixel(*g, 3, 7), 231, 208, 51));
    EXPECT_TRUE(test::isColour(test::pixel(*g, 3, 1), 0, 0, 0));
    EXPECT_TRUE(test::isColour(test::pixel(*g, 3, 8), 0, 0, 0));
    EXPECT_TRUE(test::isColour(test::pixel(*g, 4, 5), 0, 0, 0));
    g->clear(10, 20, 30, 255);
    EXPECT_TRUE(test::isColour(test::pixel(*g, 3, 5), 10, 20, 30));
}

// Doubling the 4 by 2 source turns its lit columns 0 and 1 into columns 0 to 3 of the target. The
// probes at 1 and 6 stay clear of that edge.
TEST(SimpleGraphics, DrawsAnotherSurfaceScaledAndOnlyItsOwnKind)
{
    std::shared_ptr<SimpleGraphics> source = SimpleGraphics::New(4, 2, true);
    source->drawVerticalLine(255, 255, 255, 255, 0, 0.0f, 2.0f);
    source->drawVerticalLine(255, 255, 255, 255, 1, 0.0f, 2.0f);
    std::shared_ptr<SimpleGraphics> target = SimpleGraphics::New(8, 4, true);
    // The lit left half of the source fills the left half of the target.
    target->drawGraphics(*source, 0, 0, 8, 4, 0, 0, 4, 2);
    EXPECT_TRUE(test::isColour(test::pixel(*target, 1, 2), 255, 255, 255));
    EXPECT_TRUE(test::isColour(test::pixel(*target, 6, 2), 0, 0, 0));

    test::RecordingGraphics other;
    // A surface of another class is refused with an exception rather than ignored.
    EXPECT_THROW(target->drawGraphics(other, 0, 0, 8, 4, 0, 0, 1, 1), std::bad_cast);

    juce::Image screen(juce::Image::RGB, 16, 16, true, juce::SoftwareImageType());
    juce::Graphics screenGraphics(screen);
    // Target position and size come first, then the source area. Pixel (9, 9) of the screen shows
    // pixel (1, 1) of the surface, which is lit, and (2, 2) lies outside the rectangle.
    target->drawJuceGraphics(screenGraphics, 8, 8, 8, 4, 0, 0, 8, 4);
    EXPECT_EQ(screen.getPixelAt(9, 9).getBrightness(), 1.0f);
    EXPECT_EQ(screen.getPixelAt(2, 2).getBrightness(), 0.0f);
}

TEST(SimpleGraphics, SavesAsPng)
{
    test::TempDir folder;
    std::shared_ptr<SimpleGraphics> g = SimpleGraphics::New(30, 12, true);
    g->drawVerticalLine(200, 54, 20, 255, 7, 0.0f, 12.0f);
    const File file((folder / "tile.png").string());
    ASSERT_TRUE(g->save(file));
    const juce::Image png = juce::ImageFileFormat::loadFrom(juce::File(file.getFullPathName()));
    ASSERT_TRUE(png.isValid());
    EXPECT_EQ(png.getWidth(), 30);
    EXPECT_EQ(png.getHeight(), 12);
    EXPECT_TRUE(test::isColour(png.getPixelAt(7, 6), 200, 54, 20));
    // The folder is not there: save reports this by returning false.
    EXPECT_FALSE(g->save(File((folder / "missing" / "tile.png").string())));
}

} // namespace

} // namespace oc
