/*
 * Builds the light palette and hands it to the shared look-and-feel base when the object is
 * constructed. The palette starts from the rules every ThemePalette sets up for itself, then adds
 * the surfaces, text shades and accent that those rules refer to by role. Many entries name
 * another role instead of a colour, so they follow that role when the palette is resolved, and the
 * order of entries in the table does not matter.
 */
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

namespace oc
{

// Grey text on white, the accent an opaque green; the buttons keep the shared colours.
ThemePalette OVLookAndFeelLight::palette()
{
    using C = ThemeColour;
    // A transparent entry still counts as set: has() reports it and resolving it raises no
    // assertion, unlike a role left out.
    const juce::Colour none = juce::Colours::transparentBlack;
    // Changing accent moves highlightBackground and whatever refers to it, such as
    // primaryButtonFill. The caret and the primary button's stroke and hover colours are literals
    // in the ThemePalette constructor and have to be changed there.
    const juce::Colour accent(63, 180, 135), paleAccent(246, 252, 249);
    ThemePalette light;
    // Each entry replaces the shared rule for its role, and unlisted roles keep theirs. For
    // example, navigationEntryOnDownFill leads through navigationEntryOnOverFill and the shared
    // navigationEntryOnFill to highlightBackground, so (63, 180, 135) darkened by 0.4 gives about
    // (45, 128, 96).
    light.set({
        { C::background, juce::Colours::white },
        { C::background2, juce::Colour(246, 248, 246) },
        { C::primaryText, juce::Colour(51, 51, 51) },
        { C::secondaryText, juce::Colour(106, 106, 106) },
        { C::highlightText, juce::Colours::white },
        { C::highlightBackground, accent },
        { C::separator, juce::Colour(210, 210, 210) },
        { C::nowPlayingBackground, juce::Colour(250, 250, 250) },
        { C::nowPlayingSeparator, C::separator },
        { C::titlebarBackground, juce::Colour(248, 248, 248) },
        { C::titlebarSeparator, juce::Colour(224, 224, 224) },
        { C::titlebarText, juce::Colour(105, 105, 105) },
        { C::titlebarTextInactive, juce::Colour(166, 166, 166) },
        { C::titlebarButtonOutline, juce::Colour(204, 204, 204) },
        { C::titlebarButtonNormalFill, juce::Colour(119, 119, 119) },
        { C::titlebarButtonMouseOverFill, juce::Colour(51, 51, 51) },
        { C::titlebarButtonMouseDownFill, juce::Colour(42, 42, 42) },
        { C::dialogBackground, juce::Colours::white },
        { C::dialogPrimaryText, juce::Colour(51, 51, 51) },
        { C::dialogSecondaryText, juce::Colour(106, 106, 106) },
        { C::dialogCaptionText, juce::Colour(48, 48, 48) },
        { C::primaryHeader, juce::Colour(51, 51, 51) },
        { C::secondaryHeader, juce::Colour(138, 138, 138) },
        { C::tertiaryHeader, juce::Colour(51, 51, 51) },
        { C::listEntryFill, none },
        { C::listEntryStroke, none },
        { C::listEntryOverFill, paleAccent },
        { C::listEntryOverStroke, accent },
        { C::listEntryPlayingFill, juce::Colour(238, 238, 238) },
        { C::navigationEntryOverStroke, accent },
        { C::navigationEntryOverFill, paleAccent },
        { C::navigationEntryDownStroke, juce::Colour(45, 180, 128) },
        { C::navigationEntryDownFill, juce::Colour(227, 252, 239) },
        // A selected row keeps its colour under the pointer and darkens when pressed.
        { C::navigationEntryOnOverFill, C::navigationEntryOnFill },
        { C::navigationEntryOnOverStroke, C::navigationEntryOnOverFill },
        { C::navigationEntryOnDownFill, shadeOf(C::navigationEntryOnOverFill).darker(0.4f) },
        { C::navigationEntryOnDownStroke, shadeOf(C::navigationEntryOnOverStroke).darker(0.4f) },
        { C::textEditorPlaceholder, juce::Colour(64, 64, 64).withAlpha(0.5f) },
        { C::scrollbar, juce::Colour(248, 248, 248) },
        { C::dragAndDropFeedback, juce::Colour(153, 153, 153) },
        { C::primaryIconNormalFill, C::titlebarButtonNormalFill },
        { C::primaryIconNormalStroke, C::titlebarButtonNormalFill },
        { C::primaryIconOverFill, C::titlebarButtonMouseOverFill },
        { C::primaryIconDownFill, C::titlebarButtonMouseDownFill },
        { C::primaryIconOnNormalStroke, juce::Colours::white },
        { C::secondaryIconNormalFill, juce::Colour(106, 107, 106) },
        { C::secondaryIconOverFill, juce::Colour(63, 128, 75) },
        { C::secondaryIconDownFill, shadeOf(C::secondaryIconOverFill).darker(0.4f) },
        { C::placeholderStroke, juce::Colours::black },
        { C::overlayMenuBackground, juce::Colour::fromRGBA(255, 255, 255, 224) },
        { C::popupMenuBackground, juce::Colours::white },
        { C::comboBoxArrow, C::separator },
        { C::drawableButtonText, C::primaryIconNormalFill },
        // Black is what a look-up of a missing entry falls back to; set, so that the look-up finds it.
        { C::headerButtonText, juce::Colours::black },
    });
    // The combo-box and editor backgrounds stay JUCE's version-2 ones.
    light.ownJuceColours = { { juce::TreeView::dragAndDropIndicatorColourId, C::highlightBackground } };
    // The references are still unresolved here, so a caller can set further roles and the entries
    // that depend on them will follow.
    return light;
}
// palette() is static, so it can run in the initialiser list before the base part of the object
// exists.
OVLookAndFeelLight::OVLookAndFeelLight() : OVLookAndFeelBase(palette()) {}

} // namespace oc
