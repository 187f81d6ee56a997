/*
 * Checks the dark and light themes at four levels: the table of colour roles, the getters and
 * sizes built on it, the colour ids JUCE components look up, and the pixels the drawing methods
 * leave. Most checks are written once against the shared base class, as tables of member pointers
 * or expected values, and then run for a default-built instance of each theme. Colour ids are
 * resolved in three ways: on the theme itself, through a panel that carries the theme, and through
 * an installed default theme. Small helpers flatten translucent colours and compute contrast, so
 * readability is judged on what reaches the screen.
 */
#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

namespace oc
{
namespace
{

using B = OVLookAndFeelBase;
using C = ThemeColour;
// Expands to two initialisers, the name as a string and the matching member pointer. The label in
// a failure message therefore cannot drift from the getter being tested.
#define GETTER(name) #name, &B::name

// Takes ints so that call sites can pass plain literals. The casts keep just the low eight bits,
// so arguments must lie in 0 to 255.
juce::Colour rgba(int r, int g, int b, int a)
{
    return juce::Colour::fromRGBA(juce::uint8(r), juce::uint8(g), juce::uint8(b), juce::uint8(a));
}

const juce::Colour none = juce::Colours::transparentBlack;
const juce::Colour white = juce::Colours::white;
const juce::Colour black = juce::Colours::black;

// Relies on the roles being numbered from 0 without gaps, with count placed after them. The loop
// below casts each number under it back to a role.
constexpr int roleCount = static_cast<int>(C::count);

TEST(Themes, EveryRoleTheScreensAskForIsSetInBothPalettes)
{
    // A role that a palette leaves unset fails here with its number, which is its position in the
    // enum.
    const ThemePalette palettes[] = { OVLookAndFeel::palette(), OVLookAndFeelLight::palette() };
    for (const ThemePalette& palette : palettes)
        for (int role = 0; role < roleCount; ++role)
            EXPECT_TRUE(palette.has(static_cast<C>(role))) << "role " << role;
}

TEST(ThemePalette, ShadesFollowTheirSourceAndAThemesOwnEntriesReplaceTheSharedRules)
{
    // Starts from a complete light palette and changes entries before resolve() runs. Recording
    // gets a fixed colour, while the button stroke gets another role to follow.
    ThemePalette palette = OVLookAndFeelLight::palette();
    palette.set({ { C::recordingNormalFill, juce::Colours::blue }, { C::primaryButtonStroke, C::primaryButtonFill } });
    // Derives two states from the normal fill: hovered is one shading step of 0.3, pressed is a
    // second step on top of the hovered colour.
    palette.setStates(C::titlebarButtonNormalFill, C::titlebarButtonMouseOverFill, C::titlebarButtonMouseDownFill,
                      0.3f);
    // Rules become colours at this point, after the overrides, so shades are taken from the new
    // values. The result is indexed by role number.
    const auto colours = palette.resolve();
    const auto at = [&](C role) { return colours[static_cast<size_t>(role)]; };
    // The shared rule shades whatever the normal colour now is.
    EXPECT_EQ(at(C::recordingOverFill), juce::Colours::blue.darker(0.4f));
    // Pressed is three steps of 0.4 from normal, two beyond hovered. JUCE divides each channel by
    // 1.4 and cuts it to eight bits, so 255 becomes 182 after one step. Repeating the calls
    // reproduces that rounding, which one larger step might not.
    EXPECT_EQ(at(C::recordingDownFill), juce::Colours::blue.darker(0.4f).darker(0.4f).darker(0.4f));
    EXPECT_EQ(at(C::recordingDisabledFill), juce::Colours::blue.withAlpha(0.2f));
    // The stroke was pointed at primaryButtonFill, and the light theme's button fill has the
    // highlight background's colour, so the chain ends there.
    EXPECT_EQ(at(C::primaryButtonStroke), at(C::highlightBackground));
    // The light palette's normal title-bar button fill, which setStates() left alone. One step of
    // 0.3 takes each channel from 119 to 91.
    const juce::Colour grey(119, 119, 119);
    EXPECT_EQ(at(C::titlebarButtonMouseOverFill), grey.darker(0.3f));
    EXPECT_EQ(at(C::titlebarButtonMouseDownFill), grey.darker(0.3f).darker(0.3f));
    // Icons that follow the title-bar buttons follow them through the chain.
    EXPECT_EQ(at(C::primaryIconOverFill), grey.darker(0.3f));
}

// The colour a translucent colour shows on an opaque one.
juce::Colour onTop(juce::Colour colour, juce::Colour below)
{
    // Forcing the lower colour opaque makes the result opaque too, so its alpha can be ignored
    // afterwards. For example, (63, 180, 135) at alpha 160 over (30, 30, 30) gives about (51, 124,
    // 96).
    return below.withAlpha(1.0f).overlaidWith(colour);
}

// Relative luminance as WCAG defines it, from 0 for black to 1 for white, since the three weights
// add up to 1. Alpha is not considered, so callers flatten the colour with onTop() first.
double luminance(juce::Colour c)
{
    const auto channel = [](juce::uint8 v)
    {
        // Undoes the sRGB encoding. Channel values up to 10 fall on the straight segment, as 10 /
        // 255 is about 0.0392; from 11 upwards the power curve applies.
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.getRed()) + 0.7152 * channel(c.getGreen()) + 0.0722 * channel(c.getBlue());
}

// The WCAG contrast ratio, the same whichever colour comes first. It runs from 1 for equal colours
// to 1.05 / 0.05 = 21 for black and white, and the added 0.05 keeps black from causing a division
// by zero.
double contrast(juce::Colour a, juce::Colour b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Holds roles instead of colours, so one table serves both themes. The least ratio is inclusive.
struct ReadableCase
{
    C text, surface;
    double least; // contrast ratio: 4.5 body text, 3 large or secondary text
};

// Text on the surface it is drawn on, the surface itself on the window's background.
const ReadableCase readableCases[] = {
    { C::primaryText, C::background, 4.5 },
    { C::secondaryText, C::background, 3.0 },
    { C::primaryHeader, C::background, 4.5 },
    { C::secondaryHeader, C::background, 3.0 },
    { C::tertiaryHeader, C::background, 4.5 },
    { C::tableHeaderText, C::tableHeaderBackground, 3.0 },
    { C::dialogPrimaryText, C::dialogBackground, 4.5 },
    { C::dialogSecondaryText, C::dialogBackground, 3.0 },
    { C::dialogCaptionText, C::dialogBackground, 4.5 },
    { C::titlebarText, C::titlebarBackground, 4.5 },
    { C::textEditorText, C::nowPlayingBackground, 4.5 },
    { C::primaryText, C::listEntryPlayingFill, 4.5 },
    { C::highlightText, C::highlightBackground, 2.5 },
    { C::primaryButtonText, C::primaryButtonFill, 2.5 },
    { C::secondaryButtonText, C::secondaryButtonFill, 3.0 },
};

// Builds the theme itself, hence the template parameter. Each row is flattened in two layers,
// surface on window and then text on that result, because either colour may be translucent.
template <typename Theme> void expectReadable(const char* name)
{
    const Theme theme;
    const juce::Colour window = theme.getBackgroundColor();
    for (const ReadableCase& c : readableCases)
    {
        const juce::Colour surface = onTop(theme.getThemeColour(c.surface), window);
        // Measuring the text colour without flattening it would overrate faint text, since
        // luminance() does not see alpha.
        const double ratio = contrast(onTop(theme.getThemeColour(c.text), surface), surface);
        EXPECT_GE(ratio, c.least) << name << ": role " << static_cast<int>(c.text) << " on role "
                                  << static_cast<int>(c.surface);
    }
}

TEST(Themes, TextStaysReadableOnTheSurfaceItIsDrawnOn)
{
    expectReadable<OVLookAndFeel>("dark");
    expectReadable<OVLookAndFeelLight>("light");
}

using ColourGetter = juce::Colour (B::*)() const;
// Member pointers of the base class let the same table be applied to either theme through a base
// reference.
struct StateFamily
{
    const char* name;
    ColourGetter normal, over, down;
};

// Hovered and pressed must show: in every family the three states are three colours.
const StateFamily stateFamilies[] = {
    { "recording", &B::getRecordingNormalFillColour, &B::getRecordingOverFillColour, &B::getRecordingDownFillColour },
    { "title-bar button", &B::getTitlebarButtonNormalFillColour, &B::getTitlebarButtonMouseOverFillColour,
      &B::getTitlebarButtonMouseDownFillColour },
    { "primary icon", &B::getPrimaryIconNormalFillColour, &B::getPrimaryIconOverFillColour,
      &B::getPrimaryIconDownFillColour },
    { "secondary icon", &B::getSecondaryIconNormalFillColour, &B::getSecondaryIconOverFillColour,
      &B::getSecondaryIconDownFillColour },
    { "primary button", &B::getPrimaryButtonFillColour, &B::getPrimaryButtonOverFillColour,
      &B::getPrimaryButtonDownFillColour },
    { "secondary button", &B::getSecondaryButtonFillColour, &B::getSecondaryButtonOverFillColour,
      &B::getSecondaryButtonDownFillColour },
    { "navigation entry", &B::getNavigationEntryBackgroundFillColour, &B::getNavigationEntryOverBackgroundFillColour,
      &B::getNavigationEntryDownBackgroundFillColour },
};

// Runs the table for one theme, then checks pairs that do not fit its three-state shape, such as
// disabled against normal.
void expectStatesDiffer(const B& theme, const char* name)
{
    for (const StateFamily& f : stateFamilies)
    {
        SCOPED_TRACE(std::string(name) + " " + f.name);
        // The parentheses around theme.*f.normal are required, because a call binds more tightly
        // than the member-pointer operator.
        const juce::Colour normal = (theme.*f.normal)(), over = (theme.*f.over)(), down = (theme.*f.down)();
        EXPECT_NE(normal, over);
        EXPECT_NE(over, down);
        // Needed besides the two checks above: a pressed colour equal to the normal one would pass
        // both of them.
        EXPECT_NE(normal, down);
    }
    EXPECT_NE(theme.getRecordingDisabledFillColour(), theme.getRecordingNormalFillColour()) << name;
    EXPECT_NE(theme.getTitlebarButtonDisabledFillColour(), theme.getTitlebarButtonNormalFillColour()) << name;
    // A selected row darkens when pressed; a playing row differs from a selected one.
    EXPECT_NE(theme.getNavigationEntryOnDownBackgroundFillColour(), theme.getNavigationEntryOnBackgroundFillColour());
    EXPECT_NE(theme.getListEntryBackgroundPlayingFillColour(), theme.getListEntryBackgroundOnFillColour()) << name;
}

TEST(Themes, HoveredPressedAndDisabledStatesDiffer)
{
    // The temporary theme lives until the call returns, which is long enough because the helper
    // keeps no reference to it.
    expectStatesDiffer(OVLookAndFeel(), "dark");
    expectStatesDiffer(OVLookAndFeelLight(), "light");
}

// Pins the places where the themes are meant to disagree, so that moving a rule into the shared
// part by mistake shows up here.
TEST(Themes, TheThemesDifferWhereTheirOwnRulesDo)
{
    const OVLookAndFeel dark;
    const OVLookAndFeelLight light;
    // Dark: a selected row darkens under the pointer; light: it keeps its colour.
    EXPECT_NE(dark.getNavigationEntryOnOverBackgroundFillColour(), dark.getNavigationEntryOnBackgroundFillColour());
    EXPECT_EQ(light.getNavigationEntryOnOverBackgroundFillColour(), light.getNavigationEntryOnBackgroundFillColour());
    // Dark primary buttons have the same fill and stroke, the translucent accent.
    EXPECT_EQ(dark.getPrimaryButtonStrokeColour(), dark.getPrimaryButtonFillColour());
    // Same accent in both themes, but translucent in the dark one with alpha 160 and opaque in the
    // light one, where the three-argument constructor sets alpha 255.
    EXPECT_EQ(dark.getPrimaryButtonFillColour(), rgba(63, 180, 135, 160));
    EXPECT_EQ(light.getPrimaryButtonFillColour(), juce::Colour(63, 180, 135));
    EXPECT_EQ(dark.getTitlebarTextColourInactive(), dark.getTitlebarTextColour());
    EXPECT_NE(light.getTitlebarTextColourInactive(), light.getTitlebarTextColour());
}

// Filled by position in the tests below. The bools and the ints sit side by side, so swapping two
// of a kind still compiles and changes what is checked.
struct Sizes
{
    float disabledAlpha;
    bool underlinePrimary, capitalizeSecondary, capitalizeTable, nativeTitleBar;
    int titleBarHeight, headerHeight, rowHeight, threeLines, caption;
};

// Compares the values that a test supplies, then the text sizes, which are written out here
// because both themes must share them.
void expectSizes(const B& theme, const Sizes& s)
{
    EXPECT_FLOAT_EQ(theme.getDisabledAlpha(), s.disabledAlpha);
    EXPECT_EQ(theme.getUnderlinePrimaryHeader(), s.underlinePrimary);
    EXPECT_EQ(theme.getCapitalizeSecondaryHeaders(), s.capitalizeSecondary);
    EXPECT_EQ(theme.getCapitalizeTableHeaders(), s.capitalizeTable);
    EXPECT_EQ(theme.getUsingNativeTitleBar(), s.nativeTitleBar);
    EXPECT_EQ(theme.getTitleBarHeight(), s.titleBarHeight);
    EXPECT_EQ(theme.getTableHeaderHeight(), s.headerHeight);
    EXPECT_EQ(theme.getTableRowHeight(), s.rowHeight);
    EXPECT_EQ(theme.getThreeLinesNavigationEntryHeight(), s.threeLines);
    EXPECT_EQ(theme.getCaptionNavigationEntryHeight(), s.caption);
    EXPECT_FLOAT_EQ(theme.getTextFontSize(), 14.0f);
    EXPECT_FLOAT_EQ(theme.getBigTextFontSize(), 16.0f);
    EXPECT_FLOAT_EQ(theme.getSmallTextFontSize(), 12.0f);
    EXPECT_FLOAT_EQ(theme.getTinyTextFontSize(), 10.0f);
    EXPECT_FLOAT_EQ(theme.getTableHeaderFontSize(), 14.0f);
}

TEST(DarkTheme, FlagsAndSizes)
{
    // Read by position: no underlined primary header, the other three flags on, title bar 28,
    // header and row 30, three-line entry 66, caption entry 52.
    expectSizes(OVLookAndFeel(), { 0.2f, false, true, true, true, 28, 30, 30, 66, 52 });
}

TEST(LightTheme, FlagsAndSizes)
{
    // Differs from the dark theme in three values: the primary header is underlined, the
    // three-line entry is 75 instead of 66, and the caption entry is 30 instead of 52.
    expectSizes(OVLookAndFeelLight(), { 0.2f, true, true, true, true, 28, 30, 30, 75, 30 });
}

using FontGetter = juce::Font (B::*)() const;
// One row of the font table. Its first two fields come from one use of GETTER.
struct FontCase
{
    const char* name;
    FontGetter getter;
    float points;
    bool bold, italic;
};

// Fonts shared by both themes, then the two whose size differs.
std::vector<FontCase> fontCases(float tertiaryPoints)
{
    // The tertiary header's size is a parameter because the themes disagree on it: 18 points in
    // the dark theme, 16 in the light one.
    return {
        { GETTER(getTextFont), 14.0f, true, false },
        { GETTER(getRegularTextFont), 14.0f, false, false },
        { GETTER(getRegularBigTextFont), 16.0f, false, false },
        { GETTER(getRegularSmallTextFont), 12.0f, false, false },
        { GETTER(getRegularTinyTextFont), 10.0f, false, false },
        { GETTER(getBoldRegularTextFont), 14.0f, true, false },
        { GETTER(getBoldBigTextFont), 16.0f, true, false },
        { GETTER(getDialogCaptionFont), 16.0f, true, false },
        { GETTER(getPrimaryHeaderFont), 21.0f, false, false },
        { GETTER(getSecondaryHeaderFont), 14.0f, false, true },
        { GETTER(getTableHeaderFont), 14.0f, false, true },
        { GETTER(getTertiaryHeaderFont), tertiaryPoints, false, false },
    };
}

void expectFonts(const B& theme, const std::vector<FontCase>& cases)
{
    for (const FontCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const juce::Font font = (theme.*c.getter)();
        // A JUCE font's height and its size in points are different measures, and converting
        // between them uses floating point, hence the tolerance.
        EXPECT_NEAR(font.getHeightInPoints(), c.points, 0.01f);
        EXPECT_EQ(font.isBold(), c.bold);
        EXPECT_EQ(font.isItalic(), c.italic);
        EXPECT_EQ(font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }
}

TEST(DarkTheme, EveryFontGetter)
{
    expectFonts(OVLookAndFeel(), fontCases(18.0f));
}

TEST(LightTheme, EveryFontGetter)
{
    expectFonts(OVLookAndFeelLight(), fontCases(16.0f));
}

// What JUCE's own components read: the dark theme lights the folder chooser's texts for its dark dialog, the
// light theme leaves them, the combo box and the editor background at the version-2 defaults.
TEST(Themes, JuceComponentsTakeTheThemeAndTheLightThemeKeepsTheVersionTwoDefaults)
{
    const OVLookAndFeel dark;
    const OVLookAndFeelLight light;
    // An untouched version-2 look-and-feel supplies the reference values, so the expectations do
    // not repeat JUCE's defaults as literals.
    const juce::LookAndFeel_V2 plain;
    for (const int id :
         std::initializer_list<int> { juce::Label::textColourId, juce::DirectoryContentsDisplayComponent::textColourId,
                                      juce::FileChooserDialogBox::titleTextColourId })
    {
        // Label and file-chooser texts must equal the dark dialog's own text colour, or they would
        // not match the rest of that dialog.
        EXPECT_EQ(dark.findColour(id), dark.getDialogPrimaryTextColour()) << id;
        EXPECT_EQ(light.findColour(id), plain.findColour(id)) << id;
    }
    for (const int id :
         std::initializer_list<int> { juce::ComboBox::backgroundColourId, juce::TextEditor::backgroundColourId,
                                      juce::TreeView::dragAndDropIndicatorColourId })
        EXPECT_NE(dark.findColour(id), light.findColour(id)) << id;
    // The loop above proves just that the themes differ. These lines tell which one departs from
    // the default: dark for the editor background, light for the drag indicator.
    EXPECT_EQ(dark.findColour(juce::TextEditor::backgroundColourId), dark.getNowPlayingBackgroundColour());
    EXPECT_EQ(light.findColour(juce::TextEditor::backgroundColourId),
              plain.findColour(juce::TextEditor::backgroundColourId));
    EXPECT_EQ(light.findColour(juce::TreeView::dragAndDropIndicatorColourId), light.getHighlightBackgroundColour());
    EXPECT_EQ(dark.findColour(juce::TreeView::dragAndDropIndicatorColourId),
              plain.findColour(juce::TreeView::dragAndDropIndicatorColourId));
    // Pointers to the base class, because the two themes are different types and cannot share a
    // list by value.
    for (const B* theme : std::initializer_list<const B*> { &dark, &light })
    {
        EXPECT_EQ(theme->findColour(juce::AlertWindow::backgroundColourId), theme->getBackgroundColor());
        EXPECT_EQ(theme->findColour(juce::PopupMenu::highlightedBackgroundColourId),
                  theme->getHighlightBackgroundColour());
        // The same id that the main background test sets on its panel, so the theme's answer is
        // what a panel without its own colour gets.
        EXPECT_EQ(theme->findColour(0x1a00200), theme->getBackgroundColor());
    }
    EXPECT_EQ(dark.findColour(0x1a00103), juce::Colour(48, 48, 48));
}

TEST(Themes, PlainComponentFindsTheLabelButtonDefaultInBothThemes)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    for (juce::LookAndFeel* theme : std::initializer_list<juce::LookAndFeel*> { &dark, &light })
    {
        // Must come before the lookup. The component below has no parent and no theme of its own,
        // so it resolves the id through the default look-and-feel.
        test::DefaultTheme installed(*theme);
        juce::Component plain;
        EXPECT_EQ(plain.findColour(0x1a00100), rgba(0, 0, 0, 0xC0));
    }
}

TEST(LightTheme, ComboBoxKeepsVersionTwoBackgroundAndHeaderButtonTextIsBlack)
{
    OVLookAndFeelLight light;
    test::DefaultTheme installed(light);
    juce::ComboBox box;
    EXPECT_EQ(box.findColour(juce::ComboBox::backgroundColourId),
              juce::LookAndFeel_V2().findColour(juce::ComboBox::backgroundColourId));
    juce::Component plain;
    // The flag asks parents first, but there are none, so the installed theme answers. The dark
    // theme gives (48, 48, 48) for the same id.
    EXPECT_EQ(plain.findColour(0x1a00103, true), black);
}

TEST(DarkTheme, StaticColoursAndFonts)
{
    // Alpha 192 is 0xC0, so this equals the label button default that both themes return for
    // 0x1a00100.
    EXPECT_EQ(OVLookAndFeel::getHeaderButtonLightBorderColor(), rgba(0, 0, 0, 192));
    EXPECT_EQ(OVLookAndFeel::getHeaderButtonLightGradientStartColor(), rgba(0, 0, 0, 5));
    EXPECT_EQ(OVLookAndFeel::getHeaderButtonLightGradientStopColor(), rgba(0, 0, 0, 20));
    EXPECT_EQ(OVLookAndFeel::getLightPrimaryTextColor(), juce::Colour(64, 64, 64));
    EXPECT_EQ(OVLookAndFeel::getLightThemePrimaryTextColor(), juce::Colour(40, 39, 40));
    EXPECT_EQ(OVLookAndFeel::getLightThemeSecondaryTextColor(), juce::Colour(80, 79, 80));
    EXPECT_EQ(OVLookAndFeel::getLightThemeSeparatorColor2(), juce::Colour(202, 201, 202));
    EXPECT_EQ(OVLookAndFeel::getLightThemeBackgroundColor3(), none);
    EXPECT_EQ(OVLookAndFeel::getLightThemePrimaryHeaderColor(), juce::Colour(45, 44, 45));
    EXPECT_EQ(OVLookAndFeel::getLightThemeButtonBackgroundColor(), juce::Colour(106, 105, 106));
    // Called on the class, without an instance. It is bold at 14 points and must not be confused
    // with getBoldBigTextFont(), which is 16.
    const juce::Font big = OVLookAndFeel::getBigTextFont();
    EXPECT_TRUE(big.isBold());
    EXPECT_NEAR(big.getHeightInPoints(), 14.0f, 0.01f);
}

TEST(DarkTheme, IconCatalogueIsOneSharedInstance)
{
    // Compares addresses, so two equal but separate catalogues would fail.
    EXPECT_EQ(&OVLookAndFeel::getIcons(), &OVLookAndFeel::getIcons());
}

// Paints onto a fresh image each time, so no earlier drawing can show through. The size passed to
// the theme must match the image.
juce::Image drawBackground(B& theme, juce::Component& panel, bool useImage, const juce::Image& picture)
{
    juce::Image image = test::blankImage(40, 20);
    juce::Graphics g(image);
    theme.drawMainBackground(panel, g, 40, 20, useImage, picture);
    return image;
}

TEST(Themes, MainBackgroundTakesThePanelColourAndOnlyTheDarkThemeDrawsAnImage)
{
    juce::Image picture = test::blankImage(10, 10);
    picture.clear(picture.getBounds(), juce::Colours::red);
    OVLookAndFeel dark;
    OVLookAndFeelLight light;

    juce::Component panel;
    // The panel now answers colour lookups through the dark theme, which is where (30, 30, 30)
    // comes from.
    panel.setLookAndFeel(&dark);
    EXPECT_EQ(drawBackground(dark, panel, false, picture).getPixelAt(5, 5), juce::Colour(30, 30, 30));
    // The image fills the whole area (scaled, so edge pixels may blend a little).
    const juce::Image withPicture = drawBackground(dark, panel, true, picture);
    // First, middle and last pixel of the 40 by 20 area. A spot the picture missed would show the
    // background's blue of 30 instead of 0.
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 20, 10 }, std::pair { 39, 19 } })
    {
        EXPECT_GT(withPicture.getPixelAt(x, y).getRed(), 240);
        EXPECT_EQ(withPicture.getPixelAt(x, y).getBlue(), 0);
    }
    // Asking for a picture but passing a null image falls back to the plain colour.
    EXPECT_EQ(drawBackground(dark, panel, true, juce::Image()).getPixelAt(5, 5), juce::Colour(30, 30, 30));
    // A colour set on the panel itself takes precedence over its theme's.
    panel.setColour(0x1a00200, juce::Colours::blue);
    EXPECT_EQ(drawBackground(dark, panel, false, picture).getPixelAt(5, 5), juce::Colours::blue);

    // Without this the blue override would also win under the light theme and hide its white
    // background.
    panel.removeColour(0x1a00200);
    panel.setLookAndFeel(&light);
    EXPECT_EQ(drawBackground(light, panel, true, picture).getPixelAt(5, 5), white);
    // Detaches the theme while it still exists, as a component must not keep using a look-and-feel
    // that has been destroyed.
    panel.setLookAndFeel(nullptr);
}

TEST(Themes, DialogTitleSeparators)
{
    OVLookAndFeel dark;
    juce::Image fading = test::blankImage(100, 10);
    {
        // The inner scope ends the Graphics object before the pixels are read.
        juce::Graphics g(fading);
        dark.drawDialogTitleSeparator(g, 30, 5, 100, 10);
    }
    // Strongest at the middle, fading out to both ends; the x argument does not move it.
    EXPECT_GT(fading.getPixelAt(50, 4).getAlpha(), 60);
    EXPECT_LT(fading.getPixelAt(1, 4).getAlpha(), 10);
    EXPECT_LT(fading.getPixelAt(98, 4).getAlpha(), 10);
    EXPECT_GT(fading.getPixelAt(20, 4).getAlpha(), fading.getPixelAt(5, 4).getAlpha());
    EXPECT_EQ(fading.getPixelAt(50, 7).getAlpha(), 0);

    OVLookAndFeelLight light;
    juce::Image line = test::blankImage(100, 10);
    {
        juce::Graphics g(line);
        light.drawDialogTitleSeparator(g, 30, 5, 40, 10);
    }
    // Here x counts: 40 pixels from 30 cover 30 to 69, so 29 and 70 must stay empty. The line is
    // one solid colour and leaves the row above untouched.
    EXPECT_EQ(line.getPixelAt(30, 5), juce::Colour(210, 210, 210));
    EXPECT_EQ(line.getPixelAt(69, 5), juce::Colour(210, 210, 210));
    EXPECT_EQ(line.getPixelAt(29, 5).getAlpha(), 0);
    EXPECT_EQ(line.getPixelAt(70, 5).getAlpha(), 0);
    EXPECT_EQ(line.getPixelAt(50, 4).getAlpha(), 0);
}

} // namespace
} // namespace oc
