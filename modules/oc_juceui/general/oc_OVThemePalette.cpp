/*
 * Stores a theme as one rule per colour role, where a rule is either a fixed colour or a reference
 * to another role plus a list of adjustments. Setting a role only records its rule; resolve()
 * later follows the references to a fixed colour and applies the adjustments on the way back. A
 * theme can therefore replace one base colour and have the dependent roles change with it,
 * whatever the order of the set() calls. Fonts sit in a separate table and are returned as stored.
 */
#include "oc_juceui/general/oc_OVThemePalette.h"

namespace oc
{

namespace
{
// resolve() casts each index below count back to a role, so the enumerators must run without gaps
// from zero, with count last.
constexpr std::size_t indexOf(ThemeColour role)
{
    return static_cast<std::size_t>(role);
}
// Bounds the chain of references: depths 0 to 15 are looked up, so the sixteenth role must hold a
// fixed colour. Two roles that refer to each other stop here instead of recursing without end.
constexpr int deepestShade = 16;
} // namespace

// Appends to a copy, so a rule can be extended several ways without changing the one it came from.
ThemeShade ThemeShade::with(Step step, float amount) const
{
    ThemeShade next = *this;
    next.steps.emplace_back(step, amount);
    return next;
}

juce::Colour ThemeShade::applyTo(juce::Colour colour) const
{
    // Steps run in the order they were added, each on the result of the last. Two darker(0.4)
    // steps take a red of 170 to about 121 and then 86, whereas a single darker(0.8) would give
    // about 94. With no steps the source colour passes through unchanged.
    for (const auto& [step, amount] : steps)
    {
        switch (step)
        {
        case Step::darker:
            colour = colour.darker(amount);
            break;
        case Step::brighter:
            colour = colour.brighter(amount);
            break;
        // Replaces the opacity and does not scale it: 0.2 gives the same alpha whether the source
        // was opaque or half transparent.
        case Step::alpha:
            colour = colour.withAlpha(amount);
            break;
        // JUCE mixes in black on a bright colour and white on a dark one, so one rule suits both
        // kinds of theme. White with 0.06 becomes about (240, 240, 240).
        case Step::contrasting:
            colour = colour.contrasting(amount);
            break;
        }
    }
    return colour;
}

// The rules both themes share. The button colours are the light theme's; the dark theme sets its own.
ThemePalette::ThemePalette()
{
    using C = ThemeColour;
    // Some rules below refer to roles not set here, among them background, highlightBackground,
    // separator and primaryText. The theme has to set those before the palette is resolved.
    const juce::Colour none = juce::Colours::transparentBlack;
    set({
        { C::recordingNormalFill, juce::Colour(238, 93, 107) },
        { C::recordingOverFill, shadeOf(C::recordingNormalFill).darker(0.4f) },
        { C::recordingDownFill, shadeOf(C::recordingOverFill).darker(0.4f).darker(0.4f) },
        { C::recordingDisabledFill, shadeOf(C::recordingNormalFill).withAlpha(0.2f) },
        { C::dialogStroke, juce::Colours::black },
        { C::listEntryOnStroke, C::highlightBackground },
        { C::listEntryOnFill, C::listEntryOnStroke },
        { C::listEntryPlayingStroke, C::listEntryPlayingFill },
        { C::tableHeaderText, C::secondaryHeader },
        { C::tableHeaderBackground, C::background },
        { C::tableHeaderOverBackground, C::background },
        { C::tableHeaderDownBackground, C::background },
        { C::tableHeaderVerticalSeparator, none },
        { C::tableHeaderHorizontalSeparator, shadeOf(C::separator).brighter(0.4f) },
        { C::tableHeaderSortArrow, juce::Colour::fromRGBA(0, 0, 0, 153) },
        { C::navigationEntryStroke, none },
        { C::navigationEntryFill, none },
        { C::navigationEntryOnFill, C::highlightBackground },
        { C::navigationEntryOnStroke, C::navigationEntryOnFill },
        { C::favoriteBackground, juce::Colour(247, 253, 203) },
        { C::textEditorText, C::primaryText },
        { C::caret, juce::Colour(63, 180, 135) },
        { C::placeholderBackground, shadeOf(C::background).contrasting(0.06f) },
        { C::overlayMenuStroke, C::separator },
        { C::primaryButtonText, juce::Colours::white },
        { C::primaryButtonFill, C::highlightBackground },
        { C::primaryButtonStroke, juce::Colour(56, 161, 121) },
        { C::primaryButtonOverFill, juce::Colour(52, 150, 112) },
        { C::primaryButtonOverStroke, juce::Colour(41, 116, 87) },
        { C::primaryButtonDownFill, shadeOf(C::primaryButtonOverFill).darker(0.05f) },
        { C::primaryButtonDownStroke, shadeOf(C::primaryButtonOverStroke).darker(0.05f) },
        { C::secondaryButtonText, juce::Colour(51, 51, 51) },
        { C::secondaryButtonFill, juce::Colours::white },
        { C::secondaryButtonStroke, juce::Colour(153, 153, 153) },
        { C::secondaryButtonOverFill, juce::Colour(235, 235, 235) },
        { C::secondaryButtonOverStroke, juce::Colour(173, 173, 173) },
        { C::secondaryButtonDownFill, shadeOf(C::secondaryButtonOverStroke).darker(0.05f) },
        { C::secondaryButtonDownStroke, shadeOf(C::secondaryButtonOverStroke).darker(0.05f) },
    });
    setFixed();
}

// What every theme draws alike, whatever theme is active.
void ThemePalette::setFixed()
{
    using C = ThemeColour;
    set({
        { C::headerButtonBorder, juce::Colour::fromRGBA(0, 0, 0, 192) },
        { C::headerButtonGradientStart, juce::Colour::fromRGBA(0, 0, 0, 5) },
        { C::headerButtonGradientStop, juce::Colour::fromRGBA(0, 0, 0, 20) },
        { C::lightPrimaryText, juce::Colour(64, 64, 64) },
        { C::lightThemePrimaryText, juce::Colour(40, 39, 40) },
        { C::lightThemeSecondaryText, juce::Colour(80, 79, 80) },
        { C::lightThemeSeparator2, juce::Colour(202, 201, 202) },
        { C::lightThemeBackground3, juce::Colours::transparentBlack },
        { C::lightThemePrimaryHeader, juce::Colour(45, 44, 45) },
        { C::lightThemeButtonBackground, juce::Colour(106, 105, 106) },
        { C::windowFrame, juce::Colours::black },
        { C::titleSeparatorShade, juce::Colour(96, 96, 96) },
        { C::titleSeparatorLight, juce::Colours::white },
        { C::exportPanelOutline, juce::Colour(190, 190, 190) },
        { C::trimHandle, juce::Colour::fromRGBA(151, 255, 199, 100) },
        { C::trimHandleOver, juce::Colour::fromRGBA(151, 255, 199, 130) },
        { C::trimRemoved, juce::Colours::lightgrey.withAlpha(0.2f) },
        { C::waveformBackground, juce::Colours::darkgrey },
        { C::roundContainerFill, juce::Colour::fromRGBA(255, 255, 255, 20) },
        { C::progressWheel, juce::Colour(109, 110, 112) },
        { C::labelEditorCaret, juce::Colours::darkgreen },
        { C::buttonGlow, juce::Colours::white },
        { C::settingsPageIcon, juce::Colour(106, 106, 106) },
        { C::settingsPageIconSelected, juce::Colours::white },
        { C::settingsPageSelectedOverlay, juce::Colours::black.withAlpha(0.12f) },
        { C::logoStroke, juce::Colours::white },
    });
    set(ThemeFont::bigText, { 14.0f, juce::Font::bold });
}

// The whole entry is overwritten, so a fixed colour also discards an earlier reference and its
// steps. If a role is given twice, the last one wins.
ThemePalette& ThemePalette::set(std::initializer_list<ThemeEntry> newEntries)
{
    for (const ThemeEntry& entry : newEntries)
        entries[indexOf(entry.role)] = entry;
    return *this;
}

// The down state is derived from over, not from normal, so it ends up two steps darker: a grey of
// 140 with step 0.4 gives about 100 and then 71. Replacing over later shifts down as well.
ThemePalette& ThemePalette::setStates(ThemeColour normal, ThemeColour over, ThemeColour down, float step)
{
    return set({ { over, shadeOf(normal).darker(step) }, { down, shadeOf(over).darker(step) } });
}

ThemePalette& ThemePalette::set(ThemeFont role, ThemeFontSpec font)
{
    fonts[static_cast<std::size_t>(role)] = font;
    return *this;
}

ThemeFontSpec ThemePalette::font(ThemeFont role) const
{
    return fonts[static_cast<std::size_t>(role)];
}

// Looks only at the role's own entry. A role that refers to an unset one still reports true.
bool ThemePalette::has(ThemeColour role) const
{
    return entries[indexOf(role)].has_value();
}

std::array<juce::Colour, static_cast<std::size_t>(ThemeColour::count)> ThemePalette::resolve() const
{
    std::array<juce::Colour, indexOf(ThemeColour::count)> colours;
    // Each role is worked out afresh from depth 0. The result is a snapshot indexed by role, which
    // later set() calls do not alter.
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = resolve(static_cast<ThemeColour>(i), 0);
    return colours;
}

juce::Colour ThemePalette::resolve(ThemeColour role) const
{
    return resolve(role, 0);
}

// Depth counts the references followed so far. In the light theme drawableButtonText (0) leads to
// primaryIconNormalFill (1) and titlebarButtonNormalFill (2), whose fixed grey of 119 comes back
// up.
juce::Colour ThemePalette::resolve(ThemeColour role, int depth) const
{
    const std::optional<ThemeEntry>& entry = entries[indexOf(role)];
    jassert(entry.has_value() && depth < deepestShade);
    // Repeats the asserted condition because jassert does nothing in a normal release build; there
    // a missing role or an overlong chain yields transparent black.
    if (!entry.has_value() || depth >= deepestShade)
        return juce::Colours::transparentBlack;
    if (!entry->shade.has_value())
        return entry->colour;
    // The source is resolved completely, its own steps included, before this entry's steps are
    // applied.
    return entry->shade->applyTo(resolve(entry->shade->source(), depth + 1));
}

} // namespace oc
