#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace oc
{

// Every colour the screens ask a theme for, by role; the getters of OVLookAndFeelBase read them.
enum class ThemeColour
{
    titlebarBackground,
    titlebarSeparator,
    titlebarText,
    titlebarTextInactive,
    titlebarButtonOutline,
    titlebarButtonNormalFill,
    titlebarButtonMouseOverFill,
    titlebarButtonMouseDownFill,
    recordingNormalFill,
    recordingOverFill,
    recordingDownFill,
    recordingDisabledFill,
    dialogBackground,
    dialogStroke,
    dialogPrimaryText,
    dialogSecondaryText,
    dialogCaptionText,
    primaryHeader,
    secondaryHeader,
    tertiaryHeader,
    listEntryFill,
    listEntryStroke,
    listEntryOverFill,
    listEntryOverStroke,
    listEntryOnFill,
    listEntryOnStroke,
    listEntryPlayingFill,
    listEntryPlayingStroke,
    tableHeaderText,
    tableHeaderBackground,
    tableHeaderOverBackground,
    tableHeaderDownBackground,
    tableHeaderVerticalSeparator,
    tableHeaderHorizontalSeparator,
    tableHeaderSortArrow,
    navigationEntryStroke,
    navigationEntryFill,
    navigationEntryOverStroke,
    navigationEntryOverFill,
    navigationEntryDownStroke,
    navigationEntryDownFill,
    navigationEntryOnStroke,
    navigationEntryOnFill,
    navigationEntryOnOverStroke,
    navigationEntryOnOverFill,
    navigationEntryOnDownStroke,
    navigationEntryOnDownFill,
    background,
    background2,
    primaryText,
    secondaryText,
    highlightText,
    highlightBackground,
    nowPlayingBackground,
    nowPlayingSeparator,
    favoriteBackground,
    separator,
    textEditorText,
    textEditorPlaceholder,
    caret,
    scrollbar,
    dragAndDropFeedback,
    primaryIconNormalFill,
    primaryIconNormalStroke,
    primaryIconOverFill,
    primaryIconDownFill,
    primaryIconOnNormalStroke,
    secondaryIconNormalFill,
    secondaryIconOverFill,
    secondaryIconDownFill,
    primaryButtonText,
    primaryButtonFill,
    primaryButtonStroke,
    primaryButtonOverFill,
    primaryButtonOverStroke,
    primaryButtonDownFill,
    primaryButtonDownStroke,
    secondaryButtonText,
    secondaryButtonFill,
    secondaryButtonStroke,
    secondaryButtonOverFill,
    secondaryButtonOverStroke,
    secondaryButtonDownFill,
    secondaryButtonDownStroke,
    placeholderBackground,
    placeholderStroke,
    overlayMenuBackground,
    overlayMenuStroke,
    // Read only by JUCE's own components, through their colour ids.
    popupMenuBackground,
    comboBoxArrow,
    drawableButtonText,
    headerButtonText,
    // The same whatever theme is active: the header buttons' defaults, the fixed light texts and lines a few
    // screens keep in both themes, and the colours of single controls.
    headerButtonBorder,
    headerButtonGradientStart,
    headerButtonGradientStop,
    lightPrimaryText,
    lightThemePrimaryText,
    lightThemeSecondaryText,
    lightThemeSeparator2,
    lightThemeBackground3,
    lightThemePrimaryHeader,
    lightThemeButtonBackground,
    windowFrame,
    titleSeparatorShade,
    titleSeparatorLight,
    exportPanelOutline,
    trimHandle,
    trimHandleOver,
    trimRemoved,
    waveformBackground,
    roundContainerFill,
    progressWheel,
    labelEditorCaret,
    buttonGlow,
    settingsPageIcon,
    settingsPageIconSelected,
    settingsPageSelectedOverlay,
    logoStroke,
    count
};

// Fonts the screens ask a theme for by role, beside the sized getters of OVLookAndFeelBase.
enum class ThemeFont
{
    // The export conflict dialogs' heading, the same whatever theme is active.
    bigText,
    count
};

// A font as points and JUCE style flags; the look-and-feel makes the font.
struct ThemeFontSpec
{
    float points = 14.0f;
    int styleFlags = juce::Font::plain;
};

// Another role of the same palette, changed by JUCE colour operations in the order given.
class ThemeShade
{
public:
    explicit ThemeShade(ThemeColour from) : from(from) {}

    ThemeShade darker(float amount) const { return with(Step::darker, amount); }
    ThemeShade brighter(float amount) const { return with(Step::brighter, amount); }
    ThemeShade withAlpha(float alpha) const { return with(Step::alpha, alpha); }
    ThemeShade contrasting(float amount) const { return with(Step::contrasting, amount); }

    ThemeColour source() const { return from; }
    juce::Colour applyTo(juce::Colour colour) const;

private:
    enum class Step
    {
        darker,
        brighter,
        alpha,
        contrasting
    };
    ThemeShade with(Step step, float amount) const;

    ThemeColour from;
    std::vector<std::pair<Step, float>> steps;
};

inline ThemeShade shadeOf(ThemeColour from)
{
    return ThemeShade(from);
}

// What a role is: a colour of its own, or a shade of another role.
struct ThemeEntry
{
    ThemeEntry(ThemeColour role, juce::Colour colour) : role(role), colour(colour) {}
    ThemeEntry(ThemeColour role, ThemeColour sameAs) : role(role), shade(ThemeShade(sameAs)) {}
    ThemeEntry(ThemeColour role, ThemeShade shade) : role(role), shade(std::move(shade)) {}

    ThemeColour role;
    juce::Colour colour;
    std::optional<ThemeShade> shade;
};

// The sizes and drawing choices in which the two themes differ.
struct ThemeMetrics
{
    float tertiaryHeaderPoints = 16.0f;
    bool underlinePrimaryHeader = true;
    int threeLinesNavigationEntryHeight = 75;
    int captionNavigationEntryHeight = 30;
    // The main panel may show a picture behind its content.
    bool backgroundImage = false;
    // Dialog titles end in two fading hair lines instead of one separator line.
    bool fadingTitleSeparator = false;
};

// One theme as data, in the way of JUCE's LookAndFeel_V4::ColourScheme: a table of named colours, the
// theme's metrics, and the JUCE colour ids that only this theme sets. It starts with the rules both
// themes share (state shades, button colours) and what they draw alike (the fixed roles and fonts); a theme
// sets its own roles over them.
class ThemePalette
{
public:
    ThemePalette();

    ThemePalette& set(std::initializer_list<ThemeEntry> entries);
    // over is normal darkened by step, down is over darkened by step again.
    ThemePalette& setStates(ThemeColour normal, ThemeColour over, ThemeColour down, float step);

    ThemePalette& set(ThemeFont role, ThemeFontSpec font);

    bool has(ThemeColour role) const;
    // Every role as a colour; a missing role or a shade that comes back to itself is a programming error.
    std::array<juce::Colour, static_cast<std::size_t>(ThemeColour::count)> resolve() const;
    juce::Colour resolve(ThemeColour role) const;
    ThemeFontSpec font(ThemeFont role) const;

    ThemeMetrics metrics;
    // JUCE colour ids beyond the ones every theme sets, with the role they show.
    std::vector<std::pair<int, ThemeColour>> ownJuceColours;

private:
    void setFixed();
    juce::Colour resolve(ThemeColour role, int depth) const;

    std::array<std::optional<ThemeEntry>, static_cast<std::size_t>(ThemeColour::count)> entries;
    std::array<ThemeFontSpec, static_cast<std::size_t>(ThemeFont::count)> fonts;
};

} // namespace oc
