#include "oc_UiTestImages.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include <gtest/gtest.h>

#include <optional>

namespace oc
{
namespace
{

using B = OVLookAndFeelBase;
using ColourGetter = juce::Colour (B::*)() const;

struct ColourCase
{
    const char* name;
    ColourGetter getter;
    juce::Colour expected;
};
#define GETTER(name) #name, &B::name

juce::Colour rgba(int r, int g, int b, int a)
{
    return juce::Colour::fromRGBA(juce::uint8(r), juce::uint8(g), juce::uint8(b), juce::uint8(a));
}

void expectColours(const B& theme, const std::vector<ColourCase>& cases)
{
    for (const ColourCase& c : cases)
        EXPECT_EQ((theme.*c.getter)().toString(), c.expected.toString()) << c.name;
}

const juce::Colour none = juce::Colours::transparentBlack;
const juce::Colour white = juce::Colours::white;
const juce::Colour black = juce::Colours::black;

std::vector<ColourCase> darkColours()
{
    const juce::Colour text = rgba(255, 255, 255, 216), secondary = rgba(255, 255, 255, 140);
    const juce::Colour background(30, 30, 30), separator = rgba(255, 255, 255, 25);
    const juce::Colour accent = rgba(63, 180, 135, 160), record(238, 93, 107);
    const juce::Colour buttonFill = rgba(255, 255, 255, 63);
    return {
        { GETTER(getTitlebarBackgroundColour), background },
        { GETTER(getTitlebarSeparatorColour), separator },
        { GETTER(getTitlebarTextColour), text },
        { GETTER(getTitlebarTextColourInactive), text },
        { GETTER(getTitlebarButtonOutlineColour), juce::Colour(180, 181, 180) },
        { GETTER(getTitlebarButtonNormalFillColour), juce::Colour(180, 181, 180) },
        { GETTER(getTitlebarButtonMouseOverFillColour), juce::Colour(131, 132, 131) },
        { GETTER(getTitlebarButtonMouseDownFillColour), juce::Colour(93, 94, 93) },
        { GETTER(getTitlebarButtonDisabledFillColour), juce::Colour(180, 181, 180).withAlpha(0.2f) },
        { GETTER(getRecordingNormalFillColour), record },
        { GETTER(getRecordingOverFillColour), record.darker(0.4f) },
        { GETTER(getRecordingDownFillColour), record.darker(0.4f).darker(0.4f).darker(0.4f) },
        { GETTER(getRecordingDisabledFillColour), record.withAlpha(0.2f) },
        { GETTER(getDialogBackgroundColour), background },
        { GETTER(getDialogStrokeColour), black },
        { GETTER(getDialogPrimaryTextColour), text },
        { GETTER(getDialogSecondaryTextColour), secondary },
        { GETTER(getDialogCaptionTextColour), text },
        { GETTER(getPrimaryHeaderColour), text },
        { GETTER(getSecondaryHeaderColour), juce::Colour(237, 237, 237) },
        { GETTER(getTertiaryHeaderColour), text },
        { GETTER(getListEntryBackgroundFillColour), rgba(151, 255, 199, 54) },
        { GETTER(getListEntryBackgroundStrokeColour), rgba(151, 255, 199, 54) },
        { GETTER(getListEntryBackgroundOverFillColour), accent },
        { GETTER(getListEntryBackgroundOverStrokeColour), accent },
        { GETTER(getListEntryBackgroundOnFillColour), accent },
        { GETTER(getListEntryBackgroundOnStrokeColour), accent },
        { GETTER(getListEntryBackgroundPlayingFillColour), separator },
        { GETTER(getListEntryBackgroundPlayingStrokeColour), separator },
        { GETTER(getTableHeaderTextColour), juce::Colour(237, 237, 237) },
        { GETTER(getTableHeaderBackgroundColour), background },
        { GETTER(getTableHeaderOverBackgroundColour), background },
        { GETTER(getTableHeaderDownBackgroundColour), background },
        { GETTER(getTableHeaderVerticalSeparatorColour), none },
        { GETTER(getTableHeaderHorizontalSeparatorColour), separator.brighter(0.4f) },
        { GETTER(getTableHeaderSortArrowColour), rgba(0, 0, 0, 153) },
        { GETTER(getNavigationEntryBackgroundStrokeColour), none },
        { GETTER(getNavigationEntryBackgroundFillColour), none },
        { GETTER(getNavigationEntryOverBackgroundStrokeColour), accent },
        { GETTER(getNavigationEntryOverBackgroundFillColour), accent },
        { GETTER(getNavigationEntryDownBackgroundStrokeColour), accent.darker(0.2f) },
        { GETTER(getNavigationEntryDownBackgroundFillColour), accent.darker(0.2f).darker(0.2f) },
        { GETTER(getNavigationEntryOnBackgroundStrokeColour), accent },
        { GETTER(getNavigationEntryOnBackgroundFillColour), accent },
        { GETTER(getNavigationEntryOnOverBackgroundStrokeColour), accent.darker(0.2f) },
        { GETTER(getNavigationEntryOnOverBackgroundFillColour), accent.darker(0.2f) },
        { GETTER(getNavigationEntryOnDownBackgroundStrokeColour), accent.darker(0.2f).darker(0.2f) },
        { GETTER(getNavigationEntryOnDownBackgroundFillColour), accent.darker(0.2f).darker(0.2f) },
        { GETTER(getBackgroundColor), background },
        { GETTER(getBackgroundColour2), juce::Colour(29, 31, 35) },
        { GETTER(getPrimaryTextColor), text },
        { GETTER(getSecondaryTextColor), secondary },
        { GETTER(getHighlightTextColour), text },
        { GETTER(getHighlightBackgroundColour), accent },
        { GETTER(getNowPlayingBackgroundColour), juce::Colour(50, 50, 50) },
        { GETTER(getNowPlayingSeparatorColour), black },
        { GETTER(getFavoriteBackgroundColour), juce::Colour(247, 253, 203) },
        { GETTER(getSeparatorColour), separator },
        { GETTER(getTextEditorTextColour), text },
        { GETTER(getTextEditorPlaceholderColour), secondary.withAlpha(0.15f) },
        { GETTER(getCaretColour), juce::Colour(63, 180, 135) },
        { GETTER(getScrollbarColour), white.withAlpha(0.13f) },
        { GETTER(getDragAndDropFeedbackColour), rgba(151, 255, 199, 54).brighter(0.4f) },
        { GETTER(getPrimaryIconNormalFillColour), white },
        { GETTER(getPrimaryIconNormalStrokeColour), text },
        { GETTER(getPrimaryIconOverFillColour), white.darker(0.4f) },
        { GETTER(getPrimaryIconDownFillColour), white.darker(0.4f).darker(0.4f) },
        { GETTER(getPrimaryIconOnNormalStrokeColour), text },
        { GETTER(getSecondaryIconNormalFillColour), juce::Colour(160, 161, 160) },
        { GETTER(getSecondaryIconOverFillColour), juce::Colour(160, 161, 160).darker(0.4f) },
        { GETTER(getSecondaryIconDownFillColour), juce::Colour(160, 161, 160).darker(0.4f).darker(0.4f) },
        { GETTER(getPrimaryButtonTextColour), text },
        { GETTER(getPrimaryButtonFillColour), accent },
        { GETTER(getPrimaryButtonStrokeColour), accent },
        { GETTER(getPrimaryButtonOverFillColour), accent.darker(0.2f) },
        { GETTER(getPrimaryButtonOverStrokeColour), accent.darker(0.2f) },
        { GETTER(getPrimaryButtonDownFillColour), accent.darker(0.2f).darker(0.2f) },
        { GETTER(getPrimaryButtonDownStrokeColour), accent.darker(0.2f).darker(0.2f) },
        { GETTER(getSecondaryButtonTextColour), rgba(255, 255, 255, 216) },
        { GETTER(getSecondaryButtonFillColour), buttonFill },
        { GETTER(getSecondaryButtonStrokeColour), buttonFill.darker(0.2f) },
        { GETTER(getSecondaryButtonOverFillColour), buttonFill.darker(0.2f) },
        { GETTER(getSecondaryButtonOverStrokeColour), buttonFill.darker(0.2f).darker(0.2f) },
        { GETTER(getSecondaryButtonDownFillColour), buttonFill.darker(0.2f).darker(0.2f) },
        { GETTER(getSecondaryButtonDownStrokeColour), buttonFill.darker(0.2f).darker(0.2f).darker(0.2f) },
        { GETTER(getPlaceholderBackgroundColor), juce::Colour(30, 30, 30).contrasting(0.06f) },
        { GETTER(getPlaceholderStrokeColor), white },
        { GETTER(getOverlayMenuBackgroundColor), rgba(0, 0, 0, 224) },
        { GETTER(getOverlayMenuStrokeColor), separator },
    };
}

std::vector<ColourCase> lightColours()
{
    const juce::Colour text(51, 51, 51), separator(210, 210, 210), accent(63, 180, 135), record(238, 93, 107);
    const juce::Colour iconGrey(119, 119, 119);
    return {
        { GETTER(getTitlebarBackgroundColour), juce::Colour(248, 248, 248) },
        { GETTER(getTitlebarSeparatorColour), juce::Colour(224, 224, 224) },
        { GETTER(getTitlebarTextColour), juce::Colour(105, 105, 105) },
        { GETTER(getTitlebarTextColourInactive), juce::Colour(166, 166, 166) },
        { GETTER(getTitlebarButtonOutlineColour), juce::Colour(204, 204, 204) },
        { GETTER(getTitlebarButtonNormalFillColour), iconGrey },
        { GETTER(getTitlebarButtonMouseOverFillColour), juce::Colour(51, 51, 51) },
        { GETTER(getTitlebarButtonMouseDownFillColour), juce::Colour(42, 42, 42) },
        { GETTER(getTitlebarButtonDisabledFillColour), iconGrey.withAlpha(0.2f) },
        { GETTER(getRecordingNormalFillColour), record },
        { GETTER(getRecordingOverFillColour), record.darker(0.4f) },
        { GETTER(getRecordingDownFillColour), record.darker(0.4f).darker(0.4f).darker(0.4f) },
        { GETTER(getRecordingDisabledFillColour), record.withAlpha(0.2f) },
        { GETTER(getDialogBackgroundColour), white },
        { GETTER(getDialogStrokeColour), black },
        { GETTER(getDialogPrimaryTextColour), text },
        { GETTER(getDialogSecondaryTextColour), juce::Colour(106, 106, 106) },
        { GETTER(getDialogCaptionTextColour), juce::Colour(48, 48, 48) },
        { GETTER(getPrimaryHeaderColour), text },
        { GETTER(getSecondaryHeaderColour), juce::Colour(138, 138, 138) },
        { GETTER(getTertiaryHeaderColour), text },
        { GETTER(getListEntryBackgroundFillColour), none },
        { GETTER(getListEntryBackgroundStrokeColour), none },
        { GETTER(getListEntryBackgroundOverFillColour), juce::Colour(246, 252, 249) },
        { GETTER(getListEntryBackgroundOverStrokeColour), accent },
        { GETTER(getListEntryBackgroundOnFillColour), accent },
        { GETTER(getListEntryBackgroundOnStrokeColour), accent },
        { GETTER(getListEntryBackgroundPlayingFillColour), juce::Colour(238, 238, 238) },
        { GETTER(getListEntryBackgroundPlayingStrokeColour), juce::Colour(238, 238, 238) },
        { GETTER(getTableHeaderTextColour), juce::Colour(138, 138, 138) },
        { GETTER(getTableHeaderBackgroundColour), white },
        { GETTER(getTableHeaderOverBackgroundColour), white },
        { GETTER(getTableHeaderDownBackgroundColour), white },
        { GETTER(getTableHeaderVerticalSeparatorColour), none },
        { GETTER(getTableHeaderHorizontalSeparatorColour), separator.brighter(0.4f) },
        { GETTER(getTableHeaderSortArrowColour), rgba(0, 0, 0, 153) },
        { GETTER(getNavigationEntryBackgroundStrokeColour), none },
        { GETTER(getNavigationEntryBackgroundFillColour), none },
        { GETTER(getNavigationEntryOverBackgroundStrokeColour), accent },
        { GETTER(getNavigationEntryOverBackgroundFillColour), juce::Colour(246, 252, 249) },
        { GETTER(getNavigationEntryDownBackgroundStrokeColour), juce::Colour(45, 180, 128) },
        { GETTER(getNavigationEntryDownBackgroundFillColour), juce::Colour(227, 252, 239) },
        { GETTER(getNavigationEntryOnBackgroundStrokeColour), accent },
        { GETTER(getNavigationEntryOnBackgroundFillColour), accent },
        { GETTER(getNavigationEntryOnOverBackgroundStrokeColour), accent },
        { GETTER(getNavigationEntryOnOverBackgroundFillColour), accent },
        { GETTER(getNavigationEntryOnDownBackgroundStrokeColour), accent.darker(0.4f) },
        { GETTER(getNavigationEntryOnDownBackgroundFillColour), accent.darker(0.4f) },
        { GETTER(getBackgroundColor), white },
        { GETTER(getBackgroundColour2), juce::Colour(246, 248, 246) },
        { GETTER(getPrimaryTextColor), text },
        { GETTER(getSecondaryTextColor), juce::Colour(106, 106, 106) },
        { GETTER(getHighlightTextColour), white },
        { GETTER(getHighlightBackgroundColour), accent },
        { GETTER(getNowPlayingBackgroundColour), juce::Colour(250, 250, 250) },
        { GETTER(getNowPlayingSeparatorColour), separator },
        { GETTER(getFavoriteBackgroundColour), juce::Colour(247, 253, 203) },
        { GETTER(getSeparatorColour), separator },
        { GETTER(getTextEditorTextColour), text },
        { GETTER(getTextEditorPlaceholderColour), juce::Colour(64, 64, 64).withAlpha(0.5f) },
        { GETTER(getCaretColour), accent },
        { GETTER(getScrollbarColour), juce::Colour(248, 248, 248) },
        { GETTER(getDragAndDropFeedbackColour), juce::Colour(153, 153, 153) },
        { GETTER(getPrimaryIconNormalFillColour), iconGrey },
        { GETTER(getPrimaryIconNormalStrokeColour), iconGrey },
        { GETTER(getPrimaryIconOverFillColour), juce::Colour(51, 51, 51) },
        { GETTER(getPrimaryIconDownFillColour), juce::Colour(42, 42, 42) },
        { GETTER(getPrimaryIconOnNormalStrokeColour), white },
        { GETTER(getSecondaryIconNormalFillColour), juce::Colour(106, 107, 106) },
        { GETTER(getSecondaryIconOverFillColour), juce::Colour(63, 128, 75) },
        { GETTER(getSecondaryIconDownFillColour), juce::Colour(63, 128, 75).darker(0.4f) },
        { GETTER(getPrimaryButtonTextColour), white },
        { GETTER(getPrimaryButtonFillColour), accent },
        { GETTER(getPrimaryButtonStrokeColour), juce::Colour(56, 161, 121) },
        { GETTER(getPrimaryButtonOverFillColour), juce::Colour(52, 150, 112) },
        { GETTER(getPrimaryButtonOverStrokeColour), juce::Colour(41, 116, 87) },
        { GETTER(getPrimaryButtonDownFillColour), juce::Colour(52, 150, 112).darker(0.05f) },
        { GETTER(getPrimaryButtonDownStrokeColour), juce::Colour(41, 116, 87).darker(0.05f) },
        { GETTER(getSecondaryButtonTextColour), text },
        { GETTER(getSecondaryButtonFillColour), white },
        { GETTER(getSecondaryButtonStrokeColour), juce::Colour(153, 153, 153) },
        { GETTER(getSecondaryButtonOverFillColour), juce::Colour(235, 235, 235) },
        { GETTER(getSecondaryButtonOverStrokeColour), juce::Colour(173, 173, 173) },
        { GETTER(getSecondaryButtonDownFillColour), juce::Colour(173, 173, 173).darker(0.05f) },
        { GETTER(getSecondaryButtonDownStrokeColour), juce::Colour(173, 173, 173).darker(0.05f) },
        { GETTER(getPlaceholderBackgroundColor), white.contrasting(0.06f) },
        { GETTER(getPlaceholderStrokeColor), black },
        { GETTER(getOverlayMenuBackgroundColor), rgba(255, 255, 255, 224) },
        { GETTER(getOverlayMenuStrokeColor), separator },
    };
}

TEST(DarkTheme, EveryColourGetter)
{
    const OVLookAndFeel theme;
    expectColours(theme, darkColours());
}

TEST(LightTheme, EveryColourGetter)
{
    const OVLookAndFeelLight theme;
    expectColours(theme, lightColours());
}

struct Sizes
{
    float disabledAlpha;
    bool underlinePrimary, capitalizeSecondary, capitalizeTable, nativeTitleBar;
    int titleBarHeight, headerHeight, rowHeight, threeLines, caption;
};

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
    expectSizes(OVLookAndFeel(), { 0.2f, false, true, true, true, 28, 30, 30, 66, 52 });
}

TEST(LightTheme, FlagsAndSizes)
{
    expectSizes(OVLookAndFeelLight(), { 0.2f, true, true, true, true, 28, 30, 30, 75, 30 });
}

using FontGetter = juce::Font (B::*)() const;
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

struct IdCase
{
    int id;
    std::optional<juce::Colour> expected; // empty: left unset by the theme
};

void expectIds(const B& theme, const std::vector<IdCase>& cases)
{
    for (const IdCase& c : cases)
    {
        SCOPED_TRACE(juce::String::toHexString(c.id).toStdString());
        if (c.expected.has_value())
            EXPECT_EQ(theme.findColour(c.id).toString(), c.expected->toString());
        else
            EXPECT_EQ(theme.findColour(c.id).toString(), juce::LookAndFeel_V2().findColour(c.id).toString());
    }
}

TEST(DarkTheme, JuceColourIds)
{
    const OVLookAndFeel t;
    const juce::Colour text = rgba(255, 255, 255, 216), separator = rgba(255, 255, 255, 25);
    const juce::Colour accent = rgba(63, 180, 135, 160), buttonFill = rgba(255, 255, 255, 63);
    expectIds(t, {
                     { 0x1a00100, rgba(0, 0, 0, 192) },
                     { 0x1a00101, rgba(0, 0, 0, 5) },
                     { 0x1a00102, rgba(0, 0, 0, 20) },
                     { 0x1001800, juce::Colour(30, 30, 30) },
                     { 0x1001810, text },
                     { 0x1a00200, juce::Colour(30, 30, 30) },
                     { 0x1002800, none },
                     { 0x1000a00, text },
                     { 0x1000b00, buttonFill },
                     { 0x1000e00, buttonFill.brighter(0.4f) },
                     { 0x1000d00, separator },
                     { 0x1000c00, separator },
                     { 0x1000600, text },
                     { 0x1000700, juce::Colour(50, 50, 50) },
                     { 0x1000800, text },
                     { 0x1000900, accent },
                     { 0x1000201, text },
                     { 0x1000200, juce::Colour(50, 50, 50) },
                     { 0x1000202, accent },
                     { 0x1000203, text },
                     { 0x1000205, separator },
                     { 0x1000206, separator },
                     { 0x1004010, rgba(255, 255, 255, 140) },
                     { 0x1004013, text },
                     { 0x1004012, accent },
                     { 0x1000102, text },
                     { 0x1000103, text },
                     { 0x1000204, juce::Colour(63, 180, 135) },
                     { 0x1001310, juce::Colour(180, 181, 180) },
                     { 0x1001300, text },
                     { 0x1000400, juce::Colours::white.withAlpha(0.13f) },
                     { 0x1a00103, juce::Colour(48, 48, 48) },
                     { 0x1000502, std::nullopt },
                 });
}

TEST(LightTheme, JuceColourIds)
{
    const OVLookAndFeelLight t;
    const juce::Colour text(51, 51, 51), separator(210, 210, 210), accent(63, 180, 135);
    expectIds(t, {
                     { 0x1a00100, rgba(0, 0, 0, 192) },
                     { 0x1a00101, rgba(0, 0, 0, 5) },
                     { 0x1a00102, rgba(0, 0, 0, 20) },
                     { 0x1001800, white },
                     { 0x1001810, text },
                     { 0x1a00200, white },
                     { 0x1002800, none },
                     { 0x1000a00, text },
                     { 0x1000b00, std::nullopt },
                     { 0x1000e00, separator },
                     { 0x1000d00, separator },
                     { 0x1000c00, separator },
                     { 0x1000600, text },
                     { 0x1000700, white },
                     { 0x1000800, white },
                     { 0x1000900, accent },
                     { 0x1000201, text },
                     { 0x1000200, std::nullopt },
                     { 0x1000202, accent },
                     { 0x1000203, white },
                     { 0x1000205, separator },
                     { 0x1000206, separator },
                     { 0x1004010, juce::Colour(119, 119, 119) },
                     { 0x1004013, white },
                     { 0x1004012, accent },
                     { 0x1000102, text },
                     { 0x1000103, white },
                     { 0x1000204, accent },
                     { 0x1001310, juce::Colour(119, 119, 119) },
                     { 0x1001300, text },
                     { 0x1000400, juce::Colour(248, 248, 248) },
                     { 0x1000502, accent },
                 });
    // Header-button text is black, set so that looking it up finds an entry (a missing one is a JUCE assertion).
    EXPECT_EQ(t.findColour(0x1a00103), black);
}

TEST(Themes, PlainComponentFindsTheLabelButtonDefaultInBothThemes)
{
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    for (juce::LookAndFeel* theme : std::initializer_list<juce::LookAndFeel*> { &dark, &light })
    {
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
    EXPECT_EQ(plain.findColour(0x1a00103, true), black);
}

TEST(DarkTheme, StaticColoursAndFonts)
{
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
    const juce::Font big = OVLookAndFeel::getBigTextFont();
    EXPECT_TRUE(big.isBold());
    EXPECT_NEAR(big.getHeightInPoints(), 14.0f, 0.01f);
}

TEST(DarkTheme, IconCatalogueIsOneSharedInstance)
{
    EXPECT_EQ(&OVLookAndFeel::getIcons(), &OVLookAndFeel::getIcons());
}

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
    panel.setLookAndFeel(&dark);
    EXPECT_EQ(drawBackground(dark, panel, false, picture).getPixelAt(5, 5), juce::Colour(30, 30, 30));
    // The image fills the whole area (scaled, so edge pixels may blend a little).
    const juce::Image withPicture = drawBackground(dark, panel, true, picture);
    for (const auto& [x, y] : { std::pair { 0, 0 }, std::pair { 20, 10 }, std::pair { 39, 19 } })
    {
        EXPECT_GT(withPicture.getPixelAt(x, y).getRed(), 240);
        EXPECT_EQ(withPicture.getPixelAt(x, y).getBlue(), 0);
    }
    EXPECT_EQ(drawBackground(dark, panel, true, juce::Image()).getPixelAt(5, 5), juce::Colour(30, 30, 30));
    panel.setColour(0x1a00200, juce::Colours::blue);
    EXPECT_EQ(drawBackground(dark, panel, false, picture).getPixelAt(5, 5), juce::Colours::blue);

    panel.removeColour(0x1a00200);
    panel.setLookAndFeel(&light);
    EXPECT_EQ(drawBackground(light, panel, true, picture).getPixelAt(5, 5), white);
    panel.setLookAndFeel(nullptr);
}

TEST(Themes, DialogTitleSeparators)
{
    OVLookAndFeel dark;
    juce::Image fading = test::blankImage(100, 10);
    {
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
    EXPECT_EQ(line.getPixelAt(30, 5), juce::Colour(210, 210, 210));
    EXPECT_EQ(line.getPixelAt(69, 5), juce::Colour(210, 210, 210));
    EXPECT_EQ(line.getPixelAt(29, 5).getAlpha(), 0);
    EXPECT_EQ(line.getPixelAt(70, 5).getAlpha(), 0);
    EXPECT_EQ(line.getPixelAt(50, 4).getAlpha(), 0);
}

} // namespace
} // namespace oc
