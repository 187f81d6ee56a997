/*
 * Checks the vector icons against a table of their design boxes and colour rules, and the icons
 * built from paths against their geometry. Two tests walk the table to measure and render the
 * icons, and a third draws it in both themes onto one sheet that is compared with a stored
 * picture. Colours are told apart by drawing in pure red and pure blue and sorting the pixels. The
 * remaining tests cover the text form of colours, the placeholders in the SVG text and the lookup
 * of icons by name. Icon factories return raw pointers, which the tests take into a unique_ptr.
 */
#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace oc
{
namespace
{

using IconCall = std::function<juce::Drawable*(const OVIcons&, juce::Colour, juce::Colour)>;
// Both macros give a factory the signature of IconCall, so that one table can hold one-colour and
// two-colour icons. ONE drops the second colour, which is why its rows can only be Shows::first.
#define ONE(op) [](const OVIcons& i, juce::Colour a, juce::Colour) { return i.op(a); }
#define TWO(op) [](const OVIcons& i, juce::Colour a, juce::Colour b) { return i.op(a, b); }

// Which of the two arguments the drawing shows, by its rule and the slots it paints.
enum class Shows
{
    // The second argument, if the factory takes one, must leave no trace in the picture.
    first,
    // The first argument is accepted but must not show, so a caller who passes only a first colour
    // would see nothing.
    second,
    // Both arguments must be visible somewhere in the drawing.
    both
};

// One row of the table: how to build an icon, the box its artwork is laid out in, and what colours
// it may show.
struct IconCase
{
    // Used in failure messages only; the factory is chosen by create, so the two have to be kept
    // in step by hand.
    const char* name;
    IconCall create;
    // In the artwork's own units. Most boxes start at 0, 0, but the muted loudspeaker and the trim
    // icon start at 22, 22.
    float x, y, width, height; // design box
    Shows shows;
};

// The contact sheet draws the icons in this order, 16 to a row. Adding, removing or moving a row
// shifts the cells behind it and calls for a new reference picture.
const IconCase iconCases[] = {
    { "createSleepTimerIcon", ONE(createSleepTimerIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createSuggestRadioIcon", ONE(createSuggestRadioIcon), 0.0f, 0.0f, 37.857f, 44.0f, Shows::first },
    { "createGiveFeedbackIcon", ONE(createGiveFeedbackIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createSettingsIcon", ONE(createSettingsIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createHelpIcon", ONE(createHelpIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createDeleteIcon", ONE(createDeleteIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createPlusIcon", ONE(createPlusIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createBackArrowIcon", ONE(createBackArrowIcon), 0.0f, 0.0f, 24.445f, 44.0f, Shows::first },
    { "createForwardArrowIcon", ONE(createForwardArrowIcon), 0.0f, 0.0f, 24.445f, 44.0f, Shows::first },
    { "createLoudspeakerIcon", ONE(createLoudspeakerIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createLoudspeakerMutedIcon", ONE(createLoudspeakerMutedIcon), 22.0f, 22.0f, 44.0f, 44.0f, Shows::first },
    { "createStreamingIcon", ONE(createStreamingIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createStreamingPausedIcon", ONE(createStreamingPausedIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createStorageLowIcon", ONE(createStorageLowIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createNoInternetIcon", ONE(createNoInternetIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createRecordingDisabledIcon", ONE(createRecordingDisabledIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::first },
    { "createPlayStatusUnplayedIcon", ONE(createPlayStatusUnplayedIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPlayStatusStartedIcon", ONE(createPlayStatusStartedIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPinIcon", ONE(createPinIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createTrimIcon", ONE(createTrimIcon), 22.0f, 22.0f, 44.0f, 44.0f, Shows::first },
    { "createSettingsControlsIcon", ONE(createSettingsControlsIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPlayOutlinedIcon", ONE(createPlayOutlinedIcon), 0.0f, 0.0f, 15.0f, 15.0f, Shows::first },
    { "createStopOutlinedIcon", ONE(createStopOutlinedIcon), 0.0f, 0.0f, 15.0f, 15.0f, Shows::first },
    { "createPlusIconLight", ONE(createPlusIconLight), 0.0f, 0.0f, 15.0f, 15.0f, Shows::first },
    { "createFavoritesIcon", ONE(createFavoritesIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createAirplayIcon", ONE(createAirplayIcon), 0.0f, 0.0f, 66.0f, 45.0f, Shows::first },
    { "createRecentlyPlayedIcon", ONE(createRecentlyPlayedIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPlaylistIcon", ONE(createPlaylistIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPopularIcon", ONE(createPopularIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createRecommendedIcon", ONE(createRecommendedIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createNewIcon", ONE(createNewIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPersonalRadioOutlinedIcon", ONE(createPersonalRadioOutlinedIcon), 0.0f, 0.0f, 33.77f, 44.0f,
      Shows::first },
    { "createExportSettingsIcon", ONE(createExportSettingsIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createGeneralSettingsIcon", ONE(createGeneralSettingsIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createRecordingSettingsIcon", ONE(createRecordingSettingsIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createSwitchIcon", ONE(createSwitchIcon), 0.0f, 0.0f, 16.0f, 12.0f, Shows::first },
    { "createEditOutlinedIcon", ONE(createEditOutlinedIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::first },
    { "createPlayIcon", TWO(createPlayIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::first },
    { "createPauseIcon", TWO(createPauseIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::first },
    { "createStopIcon", TWO(createStopIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::second },
    { "createMenuWithLinesIcon", TWO(createMenuWithLinesIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::second },
    { "createRenameIcon", TWO(createRenameIcon), 0.0f, 0.0f, 60.0f, 60.0f, Shows::second },
    { "createPlayNextIcon", TWO(createPlayNextIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::second },
    { "createPlayPreviousIcon", TWO(createPlayPreviousIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::second },
    { "createFavoriteIcon", TWO(createFavoriteIcon), 0.0f, 0.0f, 15.0f, 15.0f, Shows::both },
    { "createLogoRound", TWO(createLogoRound), 0.0f, 0.0f, 88.0f, 88.0f, Shows::both },
    { "createLogoRectangle", TWO(createLogoRectangle), 0.0f, 0.0f, 100.0f, 100.0f, Shows::both },
    { "createStationIcon", TWO(createStationIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::both },
    { "createPlaylistPlaceholder", TWO(createPlaylistPlaceholder), 0.0f, 0.0f, 800.0f, 450.0f, Shows::both },
    { "createStationPlaceholder", TWO(createStationPlaceholder), 0.0f, 0.0f, 800.0f, 450.0f, Shows::both },
    { "createStationListPlaceholder", TWO(createStationListPlaceholder), 0.0f, 0.0f, 800.0f, 450.0f, Shows::both },
    { "createDeleteIconLight", TWO(createDeleteIconLight), 0.0f, 0.0f, 15.0f, 15.0f, Shows::first },
    { "createMoreIcon", TWO(createMoreIcon), 0.0f, 0.0f, 16.0f, 16.0f, Shows::first },
    { "createJumpToLiveIcon", TWO(createJumpToLiveIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::first },
    { "createRecordContinuouslyIcon", TWO(createRecordContinuouslyIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::first },
    { "createRecordContinuouslyPausedIcon", TWO(createRecordContinuouslyPausedIcon), 0.0f, 0.0f, 24.0f, 24.0f,
      Shows::first },
    { "createRecordContinuouslyLightIcon", TWO(createRecordContinuouslyLightIcon), 0.0f, 0.0f, 16.0f, 16.0f,
      Shows::first },
    { "createRecordAndSplitIcon", TWO(createRecordAndSplitIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::first },
    { "createRecordAndSplitLightIcon", TWO(createRecordAndSplitLightIcon), 0.0f, 0.0f, 16.0f, 16.0f, Shows::first },
    { "createRecordAndSplitPausedIcon", TWO(createRecordAndSplitPausedIcon), 0.0f, 0.0f, 24.0f, 24.0f, Shows::first },
    { "createRecordModeIcon", TWO(createRecordModeIcon), 0.0f, 0.0f, 12.0f, 24.0f, Shows::first },
    { "createAddToPlaylistIcon", TWO(createAddToPlaylistIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::second },
    { "createSearchIcon", TWO(createSearchIcon), 0.0f, 0.0f, 88.0f, 88.0f, Shows::second },
    { "createYourStationsIcon", TWO(createYourStationsIcon), 0.0f, 0.0f, 44.0f, 44.0f, Shows::second },
};

// Takes ownership of the raw pointer the factory returns. For a row made with ONE the second
// colour goes nowhere.
std::unique_ptr<juce::Drawable> make(const IconCase& c, juce::Colour first, juce::Colour second)
{
    return std::unique_ptr<juce::Drawable>(c.create(OVLookAndFeel::getIcons(), first, second));
}

// Scales so that the longer side gets longSide pixels and the shape is kept. At 96, the 12 x 24
// record mode icon is scaled by 4 to 48 x 96, and an 800 x 450 placeholder by 0.12 to 96 x 54.
juce::Image renderIcon(const juce::Drawable& drawable, float width, float height, int longSide)
{
    const float scale = static_cast<float>(longSide) / juce::jmax(width, height);
    return test::renderDrawable(drawable, juce::roundToInt(width * scale), juce::roundToInt(height * scale));
}

TEST(SvgColourText, EightHexDigitsWithAlphaLastOrNone)
{
    // The text is red, green, blue, alpha with two digits each and leading zeros kept: 0, 0, 1, 2
    // gives 00 00 01 02. Alpha 0 alone does not lead to "none": transparent red keeps its digits,
    // while transparent black and transparent white turn into the word.
    const struct
    {
        juce::Colour colour;
        const char* text;
    } cases[] = {
        { juce::Colours::white, "FFFFFFFF" },
        { juce::Colour(255, 204, 15), "FFCC0FFF" },
        { juce::Colour::fromRGBA(255, 0, 0, 0), "FF000000" },
        { juce::Colour(0, 10, 0), "000A00FF" },
        { juce::Colour::fromRGBA(0, 0, 1, 2), "00000102" },
        { juce::Colours::black, "000000FF" },
        { juce::Colours::transparentBlack, "none" },
        { juce::Colours::transparentWhite, "none" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(toSVGString(c.colour), c.text) << c.colour.toDisplayString(true);
}

TEST(SvgColourText, PlaceholdersAreReplacedEverywhere)
{
    // The same placeholder stands in both halves, so replacing just its first occurrence would
    // leave the right half without its colour.
    const juce::String svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
        "<rect x=\"0\" y=\"0\" width=\"5\" height=\"10\" fill=\"#{fillColour}\"/>"
        "<rect x=\"5\" y=\"0\" width=\"5\" height=\"10\" fill=\"#{fillColour}\"/></svg>";
    // The fill placeholder takes the first colour; blue is passed so that a mix-up of the two
    // arguments would show.
    const std::unique_ptr<juce::Drawable> drawable(
        OVIcons().createColouredDrawable(svg, juce::Colours::red, juce::Colours::blue));
    ASSERT_NE(drawable, nullptr);
    const juce::Image image = test::renderDrawable(*drawable, 10, 10);
    // One point from the middle of each half, well away from the seam at x = 5.
    EXPECT_EQ(image.getPixelAt(2, 5), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(7, 5), juce::Colours::red);
}

TEST(SvgColourText, UnparsableTextGivesNull)
{
    // Text that is no SVG gives null and not an empty drawable, so a caller with uncertain text
    // has to check.
    EXPECT_EQ(OVIcons().createDrawable("not svg <"), nullptr);
}

TEST(IconArtwork, EachParsesAndSpansItsDesignBox)
{
    for (const IconCase& c : iconCases)
    {
        SCOPED_TRACE(c.name);
        const auto drawable = make(c, juce::Colours::red, juce::Colours::blue);
        ASSERT_NE(drawable, nullptr);
        // The content area belongs to DrawableComposite, so an icon of another drawable type could
        // not be measured here.
        const auto* composite = dynamic_cast<juce::DrawableComposite*>(drawable.get());
        ASSERT_NE(composite, nullptr);
        const juce::Rectangle<float> box = composite->getContentArea();
        // Half a unit of tolerance allows for rounded sizes: a box 38 wide would still pass for
        // the 37.857 of the radio suggestion icon.
        EXPECT_NEAR(box.getX(), c.x, 0.5f);
        EXPECT_NEAR(box.getY(), c.y, 0.5f);
        EXPECT_NEAR(box.getWidth(), c.width, 0.5f);
        EXPECT_NEAR(box.getHeight(), c.height, 0.5f);
        // The drawn shapes, strokes included, stay inside the box.
        const juce::Rectangle<float> drawn = composite->getDrawableBounds();
        // An empty rectangle could lie inside the box as well, so artwork without shapes has to be
        // ruled out first.
        EXPECT_FALSE(drawn.isEmpty());
        // The box may be passed by half a unit on each side, so for a 44 x 44 icon at 0, 0 shapes
        // may reach from -0.5 to 44.5.
        EXPECT_TRUE(box.expanded(0.5f).contains(drawn)) << drawn.toString() << " outside " << box.toString();
    }
}

TEST(IconArtwork, ShowsOnlyTheColoursItsRuleSendsToTheSlotsItUses)
{
    for (const IconCase& c : iconCases)
    {
        SCOPED_TRACE(c.name);
        // Red and blue share no channel, so each pixel can be traced back to the argument it came
        // from.
        const auto drawable = make(c, juce::Colours::red, juce::Colours::blue);
        ASSERT_NE(drawable, nullptr);
        const juce::Image image = renderIcon(*drawable, c.width, c.height, 96);
        int reddish = 0, bluish = 0, other = 0;
        test::forEachPixel(image,
                           [&](int, int, juce::Colour p)
                           {
                               // Thin pixels at smoothed edges are left out, as their colour is
                               // less exact than that of solid ones.
                               if (p.getAlpha() < 160)
                                   return;
                               // Neither red nor blue holds any green, and no blend of the two
                               // does. A pixel with green therefore comes from a colour fixed in
                               // the artwork. Blends such as half red and half blue fall into none
                               // of the three groups.
                               if (p.getGreen() > 40)
                                   ++other;
                               else if (p.getRed() > 200 && p.getBlue() < 40)
                                   ++reddish;
                               else if (p.getBlue() > 200 && p.getRed() < 40)
                                   ++bluish;
                           });
        EXPECT_EQ(other, 0);
        // A single stray pixel of the wrong colour is enough to fail; the right colour only has to
        // appear.
        if (c.shows == Shows::first)
        {
            EXPECT_GT(reddish, 0);
            EXPECT_EQ(bluish, 0);
        }
        else if (c.shows == Shows::second)
        {
            EXPECT_EQ(reddish, 0);
            EXPECT_GT(bluish, 0);
        }
        else
        {
            EXPECT_GT(reddish, 0);
            EXPECT_GT(bluish, 0);
        }
    }
}

TEST(IconArtwork, PlayInTheFilledFormDrawsNothingAndInTheStrokedFormDraws)
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    // The play icon shows its first colour only, as its row in the table says. With that one
    // transparent, the white in second place stays unseen.
    const std::unique_ptr<juce::Drawable> filled(
        icons.createPlayIcon(juce::Colours::transparentBlack, juce::Colours::white));
    const std::unique_ptr<juce::Drawable> stroked(
        icons.createPlayIcon(juce::Colours::white, juce::Colours::transparentBlack));
    EXPECT_EQ(test::countVisiblePixels(test::renderDrawable(*filled, 48, 48)), 0);
    // The image has 48 x 48 = 2304 pixels; 100 is a low bar that a real outline clears and a few
    // specks do not.
    EXPECT_GT(test::countVisiblePixels(test::renderDrawable(*stroked, 48, 48)), 100);
}

TEST(PathIcons, MenuIconHasTheExtentOfItsCircle)
{
    const std::unique_ptr<juce::DrawableComposite> menu(
        OVLookAndFeel::getIcons().createMenuIcon(juce::Colours::white, juce::Colours::red));
    ASSERT_EQ(menu->getNumChildComponents(), 4);
    // The area the icon claims and the area it paints are the same, so fitting it into a cell by
    // either gives the same size.
    EXPECT_EQ(menu->getContentArea(), juce::Rectangle<float>(0.0f, 0.0f, 11.0f, 11.0f));
    EXPECT_EQ(menu->getDrawableBounds(), juce::Rectangle<float>(0.0f, 0.0f, 11.0f, 11.0f));

    // Bars in the first colour over the circle in the second.
    const juce::Image image = test::renderDrawable(*menu, 110, 110);
    // At 110 pixels for 11 units, one unit is 10 pixels. Pixel 55, 55 is the centre at 5.5, 5.5
    // and lies on a bar; 55, 20 is the point 5.5, 2.0, which is 3.5 from the centre and so inside
    // the circle of radius 5.5 but clear of the bars.
    EXPECT_EQ(image.getPixelAt(55, 55), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(55, 20), juce::Colours::red);
}

TEST(PathIcons, FavoriteShapeIsAFivePointStarInTheGivenOrTheStarColour)
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const std::unique_ptr<juce::DrawablePath> on(icons.createFavoriteShape(true, juce::Colours::blue));
    const std::unique_ptr<juce::DrawablePath> off(icons.createFavoriteShape(false, juce::Colours::blue));
    // The switched-on star ignores the colour passed in and uses its own; only the switched-off
    // one takes the caller's.
    EXPECT_EQ(on->getFill().colour, juce::Colour(255, 204, 15));
    EXPECT_EQ(off->getFill().colour, juce::Colours::blue);
    // The star is built around the origin and not inside a box starting at 0, 0, so its
    // coordinates run negative.
    const juce::Rectangle<float> bounds = on->getPath().getBounds();
    EXPECT_NEAR(bounds.getY(), -3.0f, 0.01f); // the first point is straight up
    EXPECT_NEAR(bounds.getCentreX(), 0.0f, 0.01f);
    // With an outer radius of 3, the widest points lie 72 degrees from the vertical at x = 3 *
    // sin(72°) on either side, so the width is 6 * 0.951 = 5.71.
    EXPECT_NEAR(bounds.getWidth(), 6.0f * std::sin(juce::MathConstants<float>::pi * 2.0f / 5.0f), 0.01f);
    // The middle must be filled. A star drawn as five crossing lines with even-odd filling would
    // have a hole there.
    EXPECT_TRUE(on->getPath().contains(0.0f, 0.0f));
}

TEST(PathIcons, PlaylistSyncIsOneFilledPath)
{
    const std::unique_ptr<juce::DrawablePath> sync(
        OVLookAndFeel::getIcons().createPlaylistSyncIcon(juce::Colours::red));
    EXPECT_EQ(sync->getFill().colour, juce::Colours::red);
    // The path is in design units and has to stay inside a 24 x 24 box, whatever size it is
    // rendered at.
    EXPECT_TRUE(juce::Rectangle<float>(0.0f, 0.0f, 24.0f, 24.0f).contains(sync->getPath().getBounds()));
    EXPECT_GT(test::countVisiblePixels(test::renderDrawable(*sync, 48, 48)), 200);
}

// Owns the raw result of a factory call, so the call can stand inside an expression without
// leaking. The size has to match the one the looked-up icon is rendered at, or the pixels could
// not be compared.
juce::Image renderAt(juce::Drawable* drawable)
{
    const std::unique_ptr<juce::Drawable> owned(drawable);
    return test::renderDrawable(*owned, 44, 44);
}

TEST(MenuIconsByName, PrefixesMatchIgnoringCaseAndUseTheSecondColour)
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const juce::Colour first = juce::Colours::red, second = juce::Colours::blue;
    // A name matches when it begins with a known word in any case: "SETTINGS-menu" begins with
    // settings, "Helpdesk" with help. What follows the word is ignored.
    const struct
    {
        const char* name;
        juce::Drawable* (OVIcons::*expected)(juce::Colour) const;
    } cases[] = {
        { "settings", &OVIcons::createSettingsIcon },
        { "SETTINGS-menu", &OVIcons::createSettingsIcon },
        { "Helpdesk", &OVIcons::createHelpIcon },
        { "sleeptimer", &OVIcons::createSleepTimerIcon },
        { "suggestradio", &OVIcons::createSuggestRadioIcon },
        { "GiveFeedbackNow", &OVIcons::createGiveFeedbackIcon },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<juce::Drawable> icon = icons.createIcon(c.name, first, second);
        ASSERT_NE(icon, nullptr);
        // The expected picture is drawn in the second colour, blue, while the lookup gets red as
        // its first; using the wrong one would change the pixels.
        EXPECT_TRUE(test::samePixels(test::renderDrawable(*icon, 44, 44), renderAt((icons.*c.expected)(second))));
    }
    // Near misses: "sleep" stops short of sleeptimer, "settingx" differs in its last letter, and
    // "xsettings" holds the word but does not begin with it.
    for (const char* name : { "sleep", "", "settingx", "xsettings" })
        EXPECT_EQ(icons.createIcon(name, first, second), nullptr) << name;
}

// All icons in a theme's primary icon colours, one row per theme, for the developer to look at;
// the kept reference catches any change of the artwork.
TEST(IconArtwork, ContactSheetInBothThemes)
{
    const int cell = 40, columns = 16;
    // The 3 are the path icons added by hand below. The number has to grow with them, or the last
    // ones could be drawn outside their theme's band.
    const int count = static_cast<int>(std::size(iconCases)) + 3;
    // Rounds up to whole rows: 64 table rows + 3 = 67 icons, and (67 + 15) / 16 = 5. Two themes of
    // 5 rows at 40 pixels make a sheet of 640 x 400.
    const int rowsPerTheme = (count + columns - 1) / columns;
    juce::Image sheet = test::blankImage(columns * cell, 2 * rowsPerTheme * cell);
    juce::Graphics g(sheet);

    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    const OVLookAndFeelBase* themes[] = { &dark, &light };
    for (int t = 0; t < 2; ++t)
    {
        const OVLookAndFeelBase& theme = *themes[t];
        // The dark theme takes the upper half, from y = 0, and the light one the lower, from y =
        // 200.
        const juce::Rectangle<int> band(0, t * rowsPerTheme * cell, columns * cell, rowsPerTheme * cell);
        g.setColour(theme.getBackgroundColor());
        g.fillRect(band);
        const juce::Colour first = theme.getPrimaryIconNormalFillColour();
        const juce::Colour second = theme.getHighlightBackgroundColour();

        std::vector<std::unique_ptr<juce::Drawable>> drawables;
        // Built anew for each theme, because the colours are fixed in a drawable when it is made.
        for (const IconCase& c : iconCases)
            drawables.push_back(make(c, first, second));
        const OVIcons& icons = OVLookAndFeel::getIcons();
        drawables.emplace_back(icons.createFavoriteShape(true, first));
        // The bars take the background colour and so look cut out of the circle.
        drawables.emplace_back(icons.createMenuIcon(theme.getBackgroundColor(), first));
        drawables.emplace_back(icons.createPlaylistSyncIcon(first));

        for (int i = 0; i < static_cast<int>(drawables.size()); ++i)
        {
            // Cells fill from left to right, then down: icon 17 goes to column 17 % 16 = 1 and row
            // 17 / 16 = 1, which is 40 pixels right of and 40 below the band's corner.
            const juce::Rectangle<float> area(static_cast<float>((i % columns) * cell),
                                              static_cast<float>(band.getY() + (i / columns) * cell),
                                              static_cast<float>(cell), static_cast<float>(cell));
            // A margin of 4 on each side leaves 32 x 32 of the cell, in which the icon is centred
            // without being stretched.
            drawables[static_cast<size_t>(i)]->drawWithin(g, area.reduced(4.0f), juce::RectanglePlacement::centred,
                                                          1.0f);
        }
    }
    // Saved before the comparison, so a failing run still leaves the new sheet to look at.
    test::savePng(sheet, "icons-contact-sheet.png");
    test::expectMatchesReference(sheet, "icons-contact-sheet.png");
}

} // namespace
} // namespace oc
