/*
 * Builds the dark theme's palette and hands out icons, colours and a font that do not depend on
 * the active theme. palette() works in steps: a table of roles, the mouse-over and down states,
 * the sizes and switches, then the extra JUCE colour ids. The constructor passes the result to
 * OVLookAndFeelBase, which turns it into the colours and fonts that drawing code reads. The static
 * colour and font getters take another path: they resolve a role on one shared default palette, so
 * they need no theme object.
 */
#include "oc_juceui/general/oc_OVLookAndFeel.h"

namespace oc
{

namespace
{
// The roles every palette starts with; the fixed ones are the same in every theme.
const ThemePalette& fixedPalette()
{
    // Default-constructed, so it holds just what ThemePalette starts with; none of the dark
    // theme's table reaches it. As a function-local static it is built on the first call and
    // shared by later ones.
    static const ThemePalette shared;
    return shared;
}
} // namespace

// Translucent white text and lines on near-black, the accent a translucent green.
ThemePalette OVLookAndFeel::palette()
{
    using C = ThemeColour;
    // Starts from the defaults, so a role the table leaves out, such as navigationEntryOnFill or
    // caret, keeps its starting value.
    ThemePalette dark;
    // An entry gives a role a fixed colour, another role, or a shade of another role. References
    // keep roles in step: titlebarText names primaryText, so changing primaryText moves both. Some
    // entries name roles filled further down, as secondaryButtonOverStroke does with
    // secondaryButtonOverFill, so they are not final colours yet. The scrollbar works out as
    // translucent white: contrasting(1.0f) on the dark grey gives full white, and withAlpha(0.13f)
    // sets its alpha to 33 of 255.
    dark.set({
        { C::background, juce::Colour(30, 30, 30) },
        { C::background2, juce::Colour(29, 31, 35) },
        { C::primaryText, juce::Colour::fromRGBA(255, 255, 255, 216) },
        { C::secondaryText, juce::Colour::fromRGBA(255, 255, 255, 140) },
        { C::highlightText, C::primaryText },
        { C::highlightBackground, juce::Colour::fromRGBA(63, 180, 135, 160) },
        { C::separator, juce::Colour::fromRGBA(255, 255, 255, 25) },
        { C::nowPlayingBackground, juce::Colour(50, 50, 50) },
        { C::nowPlayingSeparator, juce::Colours::black },
        { C::titlebarBackground, C::background },
        { C::titlebarSeparator, C::separator },
        { C::titlebarText, C::primaryText },
        { C::titlebarTextInactive, C::primaryText },
        { C::titlebarButtonOutline, juce::Colour(180, 181, 180) },
        { C::titlebarButtonNormalFill, juce::Colour(180, 181, 180) },
        { C::titlebarButtonMouseOverFill, juce::Colour(131, 132, 131) },
        { C::titlebarButtonMouseDownFill, juce::Colour(93, 94, 93) },
        { C::dialogBackground, C::background },
        { C::dialogPrimaryText, C::primaryText },
        { C::dialogSecondaryText, C::secondaryText },
        { C::dialogCaptionText, C::primaryText },
        { C::primaryHeader, C::primaryText },
        { C::secondaryHeader, juce::Colour(237, 237, 237) },
        { C::tertiaryHeader, C::primaryHeader },
        { C::listEntryFill, juce::Colour::fromRGBA(151, 255, 199, 54) },
        { C::listEntryStroke, juce::Colour::fromRGBA(151, 255, 199, 54) },
        { C::listEntryOverFill, C::listEntryOnFill },
        { C::listEntryOverStroke, C::listEntryOnStroke },
        { C::listEntryPlayingFill, C::separator },
        { C::navigationEntryOverStroke, C::navigationEntryOnStroke },
        { C::navigationEntryOverFill, C::navigationEntryOnFill },
        { C::navigationEntryDownStroke, shadeOf(C::navigationEntryOverStroke).darker(0.2f) },
        { C::navigationEntryDownFill, shadeOf(C::navigationEntryOnOverFill).darker(0.2f) },
        { C::textEditorPlaceholder, shadeOf(C::secondaryText).withAlpha(0.15f) },
        { C::scrollbar, juce::Colour(38, 35, 38).contrasting(1.0f).withAlpha(0.13f) },
        { C::dragAndDropFeedback, juce::Colour::fromRGBA(151, 255, 199, 54).brighter(0.4f) },
        { C::primaryIconNormalFill, juce::Colours::white },
        { C::primaryIconNormalStroke, C::primaryText },
        { C::primaryIconOnNormalStroke, C::primaryIconNormalStroke },
        { C::secondaryIconNormalFill, juce::Colour(160, 161, 160) },
        { C::primaryButtonText, C::highlightText },
        { C::primaryButtonStroke, C::highlightBackground },
        { C::secondaryButtonText, juce::Colour::fromRGBA(255, 255, 255, 216) },
        { C::secondaryButtonFill, juce::Colour::fromRGBA(255, 255, 255, 63) },
        { C::secondaryButtonStroke, shadeOf(C::secondaryButtonFill).darker(0.2f) },
        { C::secondaryButtonOverStroke, shadeOf(C::secondaryButtonOverFill).darker(0.2f) },
        { C::secondaryButtonDownStroke, shadeOf(C::secondaryButtonDownFill).darker(0.2f) },
        { C::placeholderStroke, juce::Colours::white },
        { C::overlayMenuBackground, juce::Colour::fromRGBA(0, 0, 0, 224) },
        { C::popupMenuBackground, C::nowPlayingBackground },
        { C::comboBoxArrow, shadeOf(C::secondaryButtonFill).brighter(0.4f) },
        { C::drawableButtonText, C::secondaryText },
        { C::headerButtonText, juce::Colour(48, 48, 48) },
    });
    // Each call names a normal role, its mouse-over and down roles, and an amount; the icon fills
    // use 0.4 where the others use 0.2. The over and down roles named here are absent from the
    // table above, so this is where the dark theme gives them their values.
    dark.setStates(C::navigationEntryOnFill, C::navigationEntryOnOverFill, C::navigationEntryOnDownFill, 0.2f)
        .setStates(C::navigationEntryOnStroke, C::navigationEntryOnOverStroke, C::navigationEntryOnDownStroke, 0.2f)
        .setStates(C::primaryIconNormalFill, C::primaryIconOverFill, C::primaryIconDownFill, 0.4f)
        .setStates(C::secondaryIconNormalFill, C::secondaryIconOverFill, C::secondaryIconDownFill, 0.4f)
        .setStates(C::primaryButtonFill, C::primaryButtonOverFill, C::primaryButtonDownFill, 0.2f)
        .setStates(C::primaryButtonStroke, C::primaryButtonOverStroke, C::primaryButtonDownStroke, 0.2f)
        .setStates(C::secondaryButtonFill, C::secondaryButtonOverFill, C::secondaryButtonDownFill, 0.2f);
    // The base hands these on through its getters: 18 points becomes the tertiary header font, 66
    // and 52 the navigation entry heights. Designated initialisers must keep the order in which
    // the struct declares its members.
    dark.metrics = { .tertiaryHeaderPoints = 18.0f,
                     .underlinePrimaryHeader = false,
                     .threeLinesNavigationEntryHeight = 66,
                     .captionNavigationEntryHeight = 52,
                     .backgroundImage = true,
                     .fadingTitleSeparator = true };
    // The folder chooser (and any label left at its default colour) reads light on the dark dialog.
    dark.ownJuceColours = {
        { juce::ComboBox::backgroundColourId, C::secondaryButtonFill },
        { juce::TextEditor::backgroundColourId, C::nowPlayingBackground },
        { juce::Label::textColourId, C::dialogPrimaryText },
        { juce::FileChooserDialogBox::titleTextColourId, C::dialogPrimaryText },
        { juce::DirectoryContentsDisplayComponent::textColourId, C::dialogPrimaryText },
        { juce::DirectoryContentsDisplayComponent::highlightColourId, C::highlightBackground },
        { juce::DirectoryContentsDisplayComponent::highlightedTextColourId, C::highlightText },
        { juce::FileBrowserComponent::currentPathBoxBackgroundColourId, C::nowPlayingBackground },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, C::textEditorText },
        { juce::FileBrowserComponent::currentPathBoxArrowColourId, C::dialogPrimaryText },
        { juce::FileBrowserComponent::filenameBoxBackgroundColourId, C::nowPlayingBackground },
        { juce::FileBrowserComponent::filenameBoxTextColourId, C::textEditorText },
    };
    return dark;
}
// palette() is static, so it can run before any part of the object exists. Its result is a
// temporary that lives until the base constructor returns, and the base resolves it within that
// time.
OVLookAndFeel::OVLookAndFeel() : OVLookAndFeelBase(palette()) {}

const OVIcons& OVLookAndFeel::getIcons()
{
    static const OVIcons icons;
    return icons;
}

// Reads the shared default palette, not the active theme, so a theme that gives this role another
// colour does not change the result; getThemeColour() on the theme object does follow it.
juce::Colour OVLookAndFeel::getHeaderButtonLightBorderColor()
{
    return fixedPalette().resolve(ThemeColour::headerButtonBorder);
}

juce::Colour OVLookAndFeel::getHeaderButtonLightGradientStartColor()
{
    return fixedPalette().resolve(ThemeColour::headerButtonGradientStart);
}

juce::Colour OVLookAndFeel::getHeaderButtonLightGradientStopColor()
{
    return fixedPalette().resolve(ThemeColour::headerButtonGradientStop);
}

juce::Font OVLookAndFeel::getBigTextFont()
{
    // pointFont() turns the spec into a font the way getThemeFont() does for a theme's own fonts.
    // The size is separate from the base's getBigTextFontSize(), so changing one leaves the other
    // alone.
    const ThemeFontSpec font = fixedPalette().font(ThemeFont::bigText);
    return pointFont(font.points, font.styleFlags);
}

juce::Colour OVLookAndFeel::getLightPrimaryTextColor()
{
    return fixedPalette().resolve(ThemeColour::lightPrimaryText);
}

juce::Colour OVLookAndFeel::getLightThemePrimaryTextColor()
{
    return fixedPalette().resolve(ThemeColour::lightThemePrimaryText);
}

juce::Colour OVLookAndFeel::getLightThemeSecondaryTextColor()
{
    return fixedPalette().resolve(ThemeColour::lightThemeSecondaryText);
}

juce::Colour OVLookAndFeel::getLightThemeSeparatorColor2()
{
    return fixedPalette().resolve(ThemeColour::lightThemeSeparator2);
}

juce::Colour OVLookAndFeel::getLightThemeBackgroundColor3()
{
    return fixedPalette().resolve(ThemeColour::lightThemeBackground3);
}

juce::Colour OVLookAndFeel::getLightThemePrimaryHeaderColor()
{
    return fixedPalette().resolve(ThemeColour::lightThemePrimaryHeader);
}

juce::Colour OVLookAndFeel::getLightThemeButtonBackgroundColor()
{
    return fixedPalette().resolve(ThemeColour::lightThemeButtonBackground);
}

} // namespace oc
