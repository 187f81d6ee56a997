/*
 * Turns a palette into a working JUCE look-and-feel and styles the program's labels, buttons and
 * editors with it. The constructor resolves the palette once into arrays of colours and fonts,
 * then copies many of those colours to JUCE's colour ids; from then on the getters just read the
 * arrays. The prepare methods combine these getters and write the result into a component, so a
 * component keeps its old look until it is prepared again. Icons come from the catalogue held by
 * OVLookAndFeel, either built anew by createIcon() or kept by key in drawableCache. The measuring
 * helpers at the end size a component to its text.
 */
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include "oc_EmbeddedResources_fonts.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/controls/buttons/oc_IconLabelButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/buttons/oc_OVToggleButton.h"
#include "oc_juceui/general/oc_FallbackTypeface.h"
#include "oc_juceui/general/oc_OVColourIds.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <cmath>
#include <functional>

namespace oc
{

namespace
{
// Bold maps to the semibold face, the heaviest one used here, so a font with juce::Font::bold set
// is drawn in Open Sans Semibold; bold with italic gives the semibold italic.
const Fonts::EmbeddedResource& openSansFace(bool bold, bool italic)
{
    if (bold)
        return italic ? Fonts::opensanssemibolditalic_ttf : Fonts::opensanssemibold_ttf;
    return italic ? Fonts::opensansitalic_ttf : Fonts::opensansregular_ttf;
}

// Icon names come from node data of the server too: a name that could leave the resource folder
// gets no file access at all.
// Width without the left and right border, height with the top and bottom border.
void dimensionsToFit(const juce::String& content, const juce::Font& font, juce::Justification justification,
                     const juce::BorderSize<int>& border, int maxWidth, int& width, int& height)
{
    // The text can only use what the side borders leave: with maxWidth 200 and 5 pixels on each
    // side it wraps at 190.
    const int wrapWidth = maxWidth - border.getLeft() - border.getRight();
    juce::AttributedString text;
    text.setJustification(justification);
    text.append(content, font);
    juce::TextLayout layout;
    layout.createLayout(text, static_cast<float>(wrapWidth));
    // Rounded up so that the last fraction of a pixel is not lost: a layout 120.3 wide gives 121.
    // The cap matters when the layout comes out wider than the wrap width, as a long unbreakable
    // word can make it.
    width = juce::jmin(wrapWidth, static_cast<int>(std::ceil(layout.getWidth())));
    // The borders are added before rounding up, so there is one rounding: borders of 1 and 1 with
    // a layout 33.6 high give 35.6, returned as 36. A caller that sizes a component from these
    // results adds the side borders to the width, but not the vertical ones to the height.
    height = static_cast<int>(std::ceil(static_cast<float>(border.getTop() + border.getBottom()) + layout.getHeight()));
}

// Refuses a slash of either kind and two dots in a row anywhere, so a name like "a..b" is refused
// as well. An empty name passes, which is why createResourceImage() tests for that itself.
bool isPlainResourceName(const juce::String& name)
{
    return !name.containsChar('/') && !name.containsChar('\\') && !name.contains("..");
}

// Gives back a drawable in every case, never null: an empty name, a refused name or a missing file
// yields a DrawableImage with no picture in it. Callers can therefore use the result without a
// null check, but an unknown icon shows as nothing rather than as an error.
std::unique_ptr<juce::Drawable> createResourceImage(const juce::String& name)
{
    // Created before the checks so that each early exit has an empty image to return.
    auto drawable = std::make_unique<juce::DrawableImage>();
    if (name.isEmpty() || !isPlainResourceName(name))
        return drawable;
    const juce::File file = Resources::JuceResourcePathFromName(name);
    // ImageCache shares the decoded image between calls, so asking for the same file again shortly
    // afterwards need not decode it again.
    if (file.existsAsFile())
        drawable->setImage(juce::ImageCache::getFromFile(file));
    return drawable;
}
} // namespace

// Resolves the whole palette up front, so references between roles are followed here and not on
// each paint. A palette changed afterwards has no effect on the colours and fonts of this object.
OVLookAndFeelBase::OVLookAndFeelBase(const ThemePalette& palette)
    : colours(palette.resolve()), metrics(palette.metrics)
{
    // The index doubles as the ThemeFont value, so the enum has to count up from zero without gaps
    // and the array needs one place for each font; getThemeFont() relies on the same mapping.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        fonts[i] = palette.font(static_cast<ThemeFont>(i));
    // These ids belong to the program, not to JUCE. Setting them on the look-and-feel lets a
    // component find the colour through findColour() as it does for JUCE's own ids, unless the
    // component has set its own.
    setColour(labelButtonTextColourId, getThemeColour(ThemeColour::headerButtonBorder));
    setColour(headerButtonGradientStartColourId, getThemeColour(ThemeColour::headerButtonGradientStart));
    setColour(headerButtonGradientStopColourId, getThemeColour(ThemeColour::headerButtonGradientStop));
    // Needs the resolved colours, since it looks up each role through getThemeColour().
    setJuceColours(palette);
}

// JUCE's own components take the theme through their colour ids; what a theme leaves unset keeps
// the version-2 default.
void OVLookAndFeelBase::setJuceColours(const ThemePalette& palette)
{
    using C = ThemeColour;
    // Pairs a JUCE or program colour id with the role that fills it, the same for each theme. One
    // role may serve several ids: separator colours the combo box button and outline as well as
    // both text editor outlines, so focusing an editor does not change its outline colour.
    const std::pair<int, C> shared[] = {
        { juce::AlertWindow::backgroundColourId, C::background },
        { juce::AlertWindow::textColourId, C::dialogPrimaryText },
        { mainBackgroundColourId, C::background },
        { juce::ComboBox::textColourId, C::primaryText },
        { juce::ComboBox::arrowColourId, C::comboBoxArrow },
        { juce::ComboBox::buttonColourId, C::separator },
        { juce::ComboBox::outlineColourId, C::separator },
        { juce::PopupMenu::textColourId, C::primaryText },
        { juce::PopupMenu::backgroundColourId, C::popupMenuBackground },
        { juce::PopupMenu::highlightedTextColourId, C::highlightText },
        { juce::PopupMenu::highlightedBackgroundColourId, C::highlightBackground },
        { juce::TextEditor::textColourId, C::textEditorText },
        { juce::TextEditor::highlightColourId, C::highlightBackground },
        { juce::TextEditor::highlightedTextColourId, C::highlightText },
        { juce::TextEditor::outlineColourId, C::separator },
        { juce::TextEditor::focusedOutlineColourId, C::separator },
        { juce::DrawableButton::textColourId, C::drawableButtonText },
        { juce::DrawableButton::textColourOnId, C::highlightText },
        { juce::DrawableButton::backgroundOnColourId, C::highlightBackground },
        { juce::TextButton::textColourOffId, C::primaryText },
        { juce::TextButton::textColourOnId, C::highlightText },
        { juce::CaretComponent::caretColourId, C::caret },
        { juce::Slider::trackColourId, C::titlebarButtonNormalFill },
        { juce::Slider::thumbColourId, C::primaryHeader },
        { juce::ScrollBar::thumbColourId, C::scrollbar },
        { headerButtonTextColourId, C::headerButtonText },
    };
    // Set apart from the table because it is a fixed colour and not a role; with a transparent
    // list background, whatever lies behind the list shows through.
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    for (const auto& [id, role] : shared)
        setColour(id, getThemeColour(role));
    // Comes after the shared table because setColour() replaces the value of an id already set: a
    // theme that lists a shared id here wins. In the other order the shared entry would overwrite
    // the theme's choice.
    for (const auto& [id, role] : palette.ownJuceColours)
        setColour(id, getThemeColour(role));
}

// A plain array read by enum value, with no range check, so the role must be a real palette role
// and not a count or a cast number.
juce::Colour OVLookAndFeelBase::getThemeColour(ThemeColour role) const
{
    return colours[static_cast<std::size_t>(role)];
}

// Builds a new font from the stored points and flags on each call, so a caller may change its copy
// without touching the theme.
juce::Font OVLookAndFeelBase::getThemeFont(ThemeFont role) const
{
    const ThemeFontSpec& font = fonts[static_cast<std::size_t>(role)];
    return pointFont(font.points, font.styleFlags);
}

OVLookAndFeelBase::~OVLookAndFeelBase() = default;

// For components known to run under one of the program's themes. getLookAndFeel() searches up
// through the parents and ends at JUCE's default; if what it finds is not an OVLookAndFeelBase,
// the reference cast throws std::bad_cast.
OVLookAndFeelBase& OVLookAndFeelBase::of(juce::Component& component)
{
    return dynamic_cast<OVLookAndFeelBase&>(component.getLookAndFeel());
}

// The variant for components that may have another look-and-feel: the pointer cast gives null
// where of() would throw, so the caller has to test the result.
OVLookAndFeelBase* OVLookAndFeelBase::find(juce::Component& component)
{
    return dynamic_cast<OVLookAndFeelBase*>(&component.getLookAndFeel());
}

// The common way to a font in this class, with sizes in points.
juce::Font OVLookAndFeelBase::pointFont(float points, int styleFlags)
{
    // The constructor reads its first argument as a JUCE font height, which is not the point size;
    // withPointHeight() then replaces that height with the one matching the points. Without it,
    // pointFont(14) would come out at a height of 14 units, smaller than 14 points.
    return juce::Font(points, styleFlags).withPointHeight(points);
}

// Puts the embedded Open Sans in place of JUCE's default sans-serif. A font that names another
// typeface skips the block and is resolved by JUCE as usual.
juce::Typeface::Ptr OVLookAndFeelBase::getTypefaceForFont(const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
        // If JUCE cannot create a typeface from the embedded data, the pointer is null, the
        // condition fails and control falls through to JUCE's own lookup, so text still gets a
        // typeface.
        const Fonts::EmbeddedResource& face = openSansFace(font.isBold(), font.isItalic());
        // Text in scripts Open Sans lacks takes its glyphs from an installed font that has them.
        if (juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor(face.data, face.size))
            return new FallbackTypeface(typeface, face.data, face.size, font.isBold());
    }
    return juce::LookAndFeel_V2::getTypefaceForFont(font);
}

bool OVLookAndFeelBase::getUsingNativeTitleBar() const
{
    return true;
}

int OVLookAndFeelBase::getTitleBarHeight() const
{
    return 28;
}

// Derived from the normal fill, so it needs no palette role. withAlpha() replaces the alpha
// instead of scaling it: with the dark theme's opaque (180, 181, 180) and 0.2 the result is the
// same grey at alpha 51.
juce::Colour OVLookAndFeelBase::getTitlebarButtonDisabledFillColour() const
{
    return getTitlebarButtonNormalFillColour().withAlpha(getDisabledAlpha());
}

// Chooses one fill and one stroke from six pairs: on or off, each in normal, mouse-over and
// pressed form. It starts with the normal pair and lets the more specific states overwrite it. The
// rectangle comes as a non-const reference but is not changed.
void OVLookAndFeelBase::drawNavigationEntryBackground(juce::Graphics& g, juce::Rectangle<int>& area, bool isMouseOver,
                                                      bool isButtonDown, bool isOn)
{
    juce::Colour fill = isOn ? getNavigationEntryOnBackgroundFillColour() : getNavigationEntryBackgroundFillColour();
    juce::Colour stroke =
        isOn ? getNavigationEntryOnBackgroundStrokeColour() : getNavigationEntryBackgroundStrokeColour();
    if (isMouseOver)
    {
        fill = isOn ? getNavigationEntryOnOverBackgroundFillColour() : getNavigationEntryOverBackgroundFillColour();
        stroke =
            isOn ? getNavigationEntryOnOverBackgroundStrokeColour() : getNavigationEntryOverBackgroundStrokeColour();
        // Pressed counts only while the mouse is over the entry: with the button held and the
        // pointer dragged off, the entry goes back to its normal pair.
        if (isButtonDown)
        {
            fill = isOn ? getNavigationEntryOnDownBackgroundFillColour() : getNavigationEntryDownBackgroundFillColour();
            stroke = isOn ? getNavigationEntryOnDownBackgroundStrokeColour()
                          : getNavigationEntryDownBackgroundStrokeColour();
        }
    }
    juce::Path path;
    // The inset of half a pixel puts the path on pixel centres: an area from 0 to 100 gives a path
    // from 0.5 to 99.5, and a line one pixel wide along it stays inside the area.
    path.addRoundedRectangle(area.toFloat().reduced(0.5f), 3.0f);
    // Restores the caller's clip region on leaving the method; without it, whatever is drawn next
    // with this Graphics would stay clipped to the rounded shape.
    juce::Graphics::ScopedSaveState state(g);
    // The clip also applies to the outline. Half of a line centred on the path lies outside it, so
    // only the inner half of the one-pixel stroke shows.
    g.reduceClipRegion(path);
    g.setColour(fill);
    // Filled before the outline is drawn; the other way round, a fill with any opacity would cover
    // the inner half of the stroke, which is the part that shows.
    g.fillPath(path);
    g.setColour(stroke);
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

// Every colour getter reads its role of the palette; a table, one getter a line.
// clang-format off
juce::Colour OVLookAndFeelBase::getTitlebarBackgroundColour() const { return getThemeColour(ThemeColour::titlebarBackground); }
juce::Colour OVLookAndFeelBase::getTitlebarSeparatorColour() const { return getThemeColour(ThemeColour::titlebarSeparator); }
juce::Colour OVLookAndFeelBase::getTitlebarTextColour() const { return getThemeColour(ThemeColour::titlebarText); }
juce::Colour OVLookAndFeelBase::getTitlebarTextColourInactive() const { return getThemeColour(ThemeColour::titlebarTextInactive); }
juce::Colour OVLookAndFeelBase::getTitlebarButtonOutlineColour() const { return getThemeColour(ThemeColour::titlebarButtonOutline); }
juce::Colour OVLookAndFeelBase::getTitlebarButtonNormalFillColour() const { return getThemeColour(ThemeColour::titlebarButtonNormalFill); }
juce::Colour OVLookAndFeelBase::getTitlebarButtonMouseOverFillColour() const { return getThemeColour(ThemeColour::titlebarButtonMouseOverFill); }
juce::Colour OVLookAndFeelBase::getTitlebarButtonMouseDownFillColour() const { return getThemeColour(ThemeColour::titlebarButtonMouseDownFill); }
juce::Colour OVLookAndFeelBase::getRecordingNormalFillColour() const { return getThemeColour(ThemeColour::recordingNormalFill); }
juce::Colour OVLookAndFeelBase::getRecordingOverFillColour() const { return getThemeColour(ThemeColour::recordingOverFill); }
juce::Colour OVLookAndFeelBase::getRecordingDownFillColour() const { return getThemeColour(ThemeColour::recordingDownFill); }
juce::Colour OVLookAndFeelBase::getRecordingDisabledFillColour() const { return getThemeColour(ThemeColour::recordingDisabledFill); }
juce::Colour OVLookAndFeelBase::getDialogBackgroundColour() const { return getThemeColour(ThemeColour::dialogBackground); }
juce::Colour OVLookAndFeelBase::getDialogStrokeColour() const { return getThemeColour(ThemeColour::dialogStroke); }
juce::Colour OVLookAndFeelBase::getDialogPrimaryTextColour() const { return getThemeColour(ThemeColour::dialogPrimaryText); }
juce::Colour OVLookAndFeelBase::getDialogSecondaryTextColour() const { return getThemeColour(ThemeColour::dialogSecondaryText); }
juce::Colour OVLookAndFeelBase::getDialogCaptionTextColour() const { return getThemeColour(ThemeColour::dialogCaptionText); }
juce::Colour OVLookAndFeelBase::getPrimaryHeaderColour() const { return getThemeColour(ThemeColour::primaryHeader); }
juce::Colour OVLookAndFeelBase::getSecondaryHeaderColour() const { return getThemeColour(ThemeColour::secondaryHeader); }
juce::Colour OVLookAndFeelBase::getTertiaryHeaderColour() const { return getThemeColour(ThemeColour::tertiaryHeader); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundFillColour() const { return getThemeColour(ThemeColour::listEntryFill); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundStrokeColour() const { return getThemeColour(ThemeColour::listEntryStroke); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundOverFillColour() const { return getThemeColour(ThemeColour::listEntryOverFill); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundOverStrokeColour() const { return getThemeColour(ThemeColour::listEntryOverStroke); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundOnFillColour() const { return getThemeColour(ThemeColour::listEntryOnFill); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundOnStrokeColour() const { return getThemeColour(ThemeColour::listEntryOnStroke); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundPlayingFillColour() const { return getThemeColour(ThemeColour::listEntryPlayingFill); }
juce::Colour OVLookAndFeelBase::getListEntryBackgroundPlayingStrokeColour() const { return getThemeColour(ThemeColour::listEntryPlayingStroke); }
juce::Colour OVLookAndFeelBase::getTableHeaderTextColour() const { return getThemeColour(ThemeColour::tableHeaderText); }
juce::Colour OVLookAndFeelBase::getTableHeaderBackgroundColour() const { return getThemeColour(ThemeColour::tableHeaderBackground); }
juce::Colour OVLookAndFeelBase::getTableHeaderOverBackgroundColour() const { return getThemeColour(ThemeColour::tableHeaderOverBackground); }
juce::Colour OVLookAndFeelBase::getTableHeaderDownBackgroundColour() const { return getThemeColour(ThemeColour::tableHeaderDownBackground); }
juce::Colour OVLookAndFeelBase::getTableHeaderVerticalSeparatorColour() const { return getThemeColour(ThemeColour::tableHeaderVerticalSeparator); }
juce::Colour OVLookAndFeelBase::getTableHeaderHorizontalSeparatorColour() const { return getThemeColour(ThemeColour::tableHeaderHorizontalSeparator); }
juce::Colour OVLookAndFeelBase::getTableHeaderSortArrowColour() const { return getThemeColour(ThemeColour::tableHeaderSortArrow); }
juce::Colour OVLookAndFeelBase::getNavigationEntryBackgroundStrokeColour() const { return getThemeColour(ThemeColour::navigationEntryStroke); }
juce::Colour OVLookAndFeelBase::getNavigationEntryBackgroundFillColour() const { return getThemeColour(ThemeColour::navigationEntryFill); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOverBackgroundStrokeColour() const { return getThemeColour(ThemeColour::navigationEntryOverStroke); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOverBackgroundFillColour() const { return getThemeColour(ThemeColour::navigationEntryOverFill); }
juce::Colour OVLookAndFeelBase::getNavigationEntryDownBackgroundStrokeColour() const { return getThemeColour(ThemeColour::navigationEntryDownStroke); }
juce::Colour OVLookAndFeelBase::getNavigationEntryDownBackgroundFillColour() const { return getThemeColour(ThemeColour::navigationEntryDownFill); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOnBackgroundStrokeColour() const { return getThemeColour(ThemeColour::navigationEntryOnStroke); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOnBackgroundFillColour() const { return getThemeColour(ThemeColour::navigationEntryOnFill); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOnOverBackgroundStrokeColour() const { return getThemeColour(ThemeColour::navigationEntryOnOverStroke); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOnOverBackgroundFillColour() const { return getThemeColour(ThemeColour::navigationEntryOnOverFill); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOnDownBackgroundStrokeColour() const { return getThemeColour(ThemeColour::navigationEntryOnDownStroke); }
juce::Colour OVLookAndFeelBase::getNavigationEntryOnDownBackgroundFillColour() const { return getThemeColour(ThemeColour::navigationEntryOnDownFill); }
juce::Colour OVLookAndFeelBase::getBackgroundColor() const { return getThemeColour(ThemeColour::background); }
juce::Colour OVLookAndFeelBase::getBackgroundColour2() const { return getThemeColour(ThemeColour::background2); }
juce::Colour OVLookAndFeelBase::getPrimaryTextColor() const { return getThemeColour(ThemeColour::primaryText); }
juce::Colour OVLookAndFeelBase::getSecondaryTextColor() const { return getThemeColour(ThemeColour::secondaryText); }
juce::Colour OVLookAndFeelBase::getHighlightTextColour() const { return getThemeColour(ThemeColour::highlightText); }
juce::Colour OVLookAndFeelBase::getHighlightBackgroundColour() const { return getThemeColour(ThemeColour::highlightBackground); }
juce::Colour OVLookAndFeelBase::getNowPlayingBackgroundColour() const { return getThemeColour(ThemeColour::nowPlayingBackground); }
juce::Colour OVLookAndFeelBase::getNowPlayingSeparatorColour() const { return getThemeColour(ThemeColour::nowPlayingSeparator); }
juce::Colour OVLookAndFeelBase::getFavoriteBackgroundColour() const { return getThemeColour(ThemeColour::favoriteBackground); }
juce::Colour OVLookAndFeelBase::getSeparatorColour() const { return getThemeColour(ThemeColour::separator); }
juce::Colour OVLookAndFeelBase::getTextEditorTextColour() const { return getThemeColour(ThemeColour::textEditorText); }
juce::Colour OVLookAndFeelBase::getTextEditorPlaceholderColour() const { return getThemeColour(ThemeColour::textEditorPlaceholder); }
juce::Colour OVLookAndFeelBase::getCaretColour() const { return getThemeColour(ThemeColour::caret); }
juce::Colour OVLookAndFeelBase::getScrollbarColour() const { return getThemeColour(ThemeColour::scrollbar); }
juce::Colour OVLookAndFeelBase::getDragAndDropFeedbackColour() const { return getThemeColour(ThemeColour::dragAndDropFeedback); }
juce::Colour OVLookAndFeelBase::getPrimaryIconNormalFillColour() const { return getThemeColour(ThemeColour::primaryIconNormalFill); }
juce::Colour OVLookAndFeelBase::getPrimaryIconNormalStrokeColour() const { return getThemeColour(ThemeColour::primaryIconNormalStroke); }
juce::Colour OVLookAndFeelBase::getPrimaryIconOverFillColour() const { return getThemeColour(ThemeColour::primaryIconOverFill); }
juce::Colour OVLookAndFeelBase::getPrimaryIconDownFillColour() const { return getThemeColour(ThemeColour::primaryIconDownFill); }
juce::Colour OVLookAndFeelBase::getPrimaryIconOnNormalStrokeColour() const { return getThemeColour(ThemeColour::primaryIconOnNormalStroke); }
juce::Colour OVLookAndFeelBase::getSecondaryIconNormalFillColour() const { return getThemeColour(ThemeColour::secondaryIconNormalFill); }
juce::Colour OVLookAndFeelBase::getSecondaryIconOverFillColour() const { return getThemeColour(ThemeColour::secondaryIconOverFill); }
juce::Colour OVLookAndFeelBase::getSecondaryIconDownFillColour() const { return getThemeColour(ThemeColour::secondaryIconDownFill); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonTextColour() const { return getThemeColour(ThemeColour::primaryButtonText); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonFillColour() const { return getThemeColour(ThemeColour::primaryButtonFill); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonStrokeColour() const { return getThemeColour(ThemeColour::primaryButtonStroke); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonOverFillColour() const { return getThemeColour(ThemeColour::primaryButtonOverFill); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonOverStrokeColour() const { return getThemeColour(ThemeColour::primaryButtonOverStroke); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonDownFillColour() const { return getThemeColour(ThemeColour::primaryButtonDownFill); }
juce::Colour OVLookAndFeelBase::getPrimaryButtonDownStrokeColour() const { return getThemeColour(ThemeColour::primaryButtonDownStroke); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonTextColour() const { return getThemeColour(ThemeColour::secondaryButtonText); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonFillColour() const { return getThemeColour(ThemeColour::secondaryButtonFill); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonStrokeColour() const { return getThemeColour(ThemeColour::secondaryButtonStroke); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonOverFillColour() const { return getThemeColour(ThemeColour::secondaryButtonOverFill); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonOverStrokeColour() const { return getThemeColour(ThemeColour::secondaryButtonOverStroke); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonDownFillColour() const { return getThemeColour(ThemeColour::secondaryButtonDownFill); }
juce::Colour OVLookAndFeelBase::getSecondaryButtonDownStrokeColour() const { return getThemeColour(ThemeColour::secondaryButtonDownStroke); }
juce::Colour OVLookAndFeelBase::getPlaceholderBackgroundColor() const { return getThemeColour(ThemeColour::placeholderBackground); }
juce::Colour OVLookAndFeelBase::getPlaceholderStrokeColor() const { return getThemeColour(ThemeColour::placeholderStroke); }
juce::Colour OVLookAndFeelBase::getOverlayMenuBackgroundColor() const { return getThemeColour(ThemeColour::overlayMenuBackground); }
juce::Colour OVLookAndFeelBase::getOverlayMenuStrokeColor() const { return getThemeColour(ThemeColour::overlayMenuStroke); }
// clang-format on

float OVLookAndFeelBase::getDisabledAlpha() const
{
    return 0.2f;
}

// Follows the big text size, at present 16 points bold, so changing getBigTextFontSize() also
// changes the dialog captions.
juce::Font OVLookAndFeelBase::getDialogCaptionFont() const
{
    return getBoldBigTextFont();
}

// A fixed size, independent of both the palette and the text sizes below; prepareTitleLabel() and
// prepareTitleLabelButton() use it, which keeps plain and clickable titles alike.
juce::Font OVLookAndFeelBase::getPrimaryHeaderFont() const
{
    return pointFont(21.0f);
}

bool OVLookAndFeelBase::getUnderlinePrimaryHeader() const
{
    return metrics.underlinePrimaryHeader;
}

// Shares the size of the body text and differs by being italic.
juce::Font OVLookAndFeelBase::getSecondaryHeaderFont() const
{
    return pointFont(getTextFontSize(), juce::Font::italic);
}

bool OVLookAndFeelBase::getCapitalizeSecondaryHeaders() const
{
    return true;
}

// Unlike the primary header, whose size is fixed here, this one is set by the theme: the dark
// palette asks for 18 points.
juce::Font OVLookAndFeelBase::getTertiaryHeaderFont() const
{
    return pointFont(metrics.tertiaryHeaderPoints);
}

int OVLookAndFeelBase::getTableHeaderHeight() const
{
    return 30;
}

int OVLookAndFeelBase::getTableRowHeight() const
{
    return 30;
}

// Takes its size from getTableHeaderFontSize(), which passes on the body text size, so table
// headers grow with the text unless that method is changed.
juce::Font OVLookAndFeelBase::getTableHeaderFont() const
{
    return pointFont(getTableHeaderFontSize(), juce::Font::italic);
}

float OVLookAndFeelBase::getTableHeaderFontSize() const
{
    return getTextFontSize();
}

bool OVLookAndFeelBase::getCapitalizeTableHeaders() const
{
    return true;
}

// Chosen by the theme, as is the caption height: the dark palette gives 66 here and 52 there.
int OVLookAndFeelBase::getThreeLinesNavigationEntryHeight() const
{
    return metrics.threeLinesNavigationEntryHeight;
}

int OVLookAndFeelBase::getCaptionNavigationEntryHeight() const
{
    return metrics.captionNavigationEntryHeight;
}

// Returns the bold weight, the same font as getBoldRegularTextFont(); for body text in the normal
// weight use getRegularTextFont().
juce::Font OVLookAndFeelBase::getTextFont() const
{
    return pointFont(getTextFontSize(), juce::Font::bold);
}

juce::Font OVLookAndFeelBase::getRegularTextFont() const
{
    return pointFont(getTextFontSize());
}

juce::Font OVLookAndFeelBase::getRegularBigTextFont() const
{
    return pointFont(getBigTextFontSize());
}

juce::Font OVLookAndFeelBase::getRegularSmallTextFont() const
{
    return pointFont(getSmallTextFontSize());
}

juce::Font OVLookAndFeelBase::getRegularTinyTextFont() const
{
    return pointFont(getTinyTextFontSize());
}

juce::Font OVLookAndFeelBase::getBoldRegularTextFont() const
{
    return pointFont(getTextFontSize(), juce::Font::bold);
}

juce::Font OVLookAndFeelBase::getBoldBigTextFont() const
{
    return pointFont(getBigTextFontSize(), juce::Font::bold);
}

// In points. Body text, secondary headers and table headers all build on this number, so a change
// here moves them together, while row and header heights such as getTableRowHeight() are fixed and
// have to be checked by hand.
float OVLookAndFeelBase::getTextFontSize() const
{
    return 14.0f;
}

// Also sets the dialog caption, through getBoldBigTextFont().
float OVLookAndFeelBase::getBigTextFontSize() const
{
    return 16.0f;
}

// Overlay buttons take their label font from this size, through getRegularSmallTextFont().
float OVLookAndFeelBase::getSmallTextFontSize() const
{
    return 12.0f;
}

float OVLookAndFeelBase::getTinyTextFontSize() const
{
    return 10.0f;
}

// Colours the icon for the active theme. The colours are fixed into the drawable when it is made,
// so an icon created under one theme does not follow a switch to another.
std::unique_ptr<juce::Drawable> OVLookAndFeelBase::createIcon(const juce::String& name)
{
    return createIcon(name, getPrimaryIconNormalFillColour(), getPrimaryIconNormalStrokeColour());
}

// Finds an icon by the beginning of its name, ignoring case, and falls back to an image file from
// the resources. Most entries draw with the stroke alone; "search", "play" and "plus" use the
// fill, and "deletelight" uses both. An image from a file ignores both colours. Each call builds a
// new drawable that the caller owns.
std::unique_ptr<juce::Drawable> OVLookAndFeelBase::createIcon(const juce::String& name, const juce::Colour& fill,
                                                              const juce::Colour& stroke)
{
    using Build = std::function<juce::Drawable*(const OVIcons&)>;
    // Stands for a part of the icon that is not to be painted, for creators that take two colours.
    const juce::Colour none = juce::Colours::transparentBlack;
    // Longer names that share a prefix come first: the first match wins.
    const std::pair<const char*, Build> table[] = {
        { "deletelight", [&](const OVIcons& i) { return i.createDeleteIconLight(stroke, fill); } },
        { "delete", [&](const OVIcons& i) { return i.createDeleteIcon(stroke); } },
        { "editlight", [&](const OVIcons& i) { return i.createEditOutlinedIcon(stroke); } },
        { "recentradios", [&](const OVIcons& i) { return i.createRecentlyPlayedIcon(stroke); } },
        { "personalradios", [&](const OVIcons& i) { return i.createPersonalRadioOutlinedIcon(stroke); } },
        { "playlists", [&](const OVIcons& i) { return i.createPlaylistIcon(stroke); } },
        { "popularradios", [&](const OVIcons& i) { return i.createPopularIcon(stroke); } },
        { "recommendedradios", [&](const OVIcons& i) { return i.createRecommendedIcon(stroke); } },
        { "newradios", [&](const OVIcons& i) { return i.createNewIcon(stroke); } },
        { "suggestradio", [&](const OVIcons& i) { return i.createSuggestRadioIcon(stroke); } },
        { "givefeedback", [&](const OVIcons& i) { return i.createGiveFeedbackIcon(stroke); } },
        { "favoriteon", [&](const OVIcons& i) { return i.createFavoriteIcon(stroke, juce::Colours::yellow); } },
        { "favoriteoff",
          [&](const OVIcons& i) { return i.createFavoriteIcon(stroke, juce::Colours::transparentWhite); } },
        { "favoriteradios", [&](const OVIcons& i) { return i.createFavoritesIcon(stroke); } },
        { "yourradiostations", [&](const OVIcons& i) { return i.createYourStationsIcon(none, stroke); } },
        { "search", [&](const OVIcons& i) { return i.createSearchIcon(none, fill); } },
        { "playoutlined", [&](const OVIcons& i) { return i.createPlayOutlinedIcon(stroke); } },
        { "play", [&](const OVIcons& i) { return i.createPlayIcon(fill, none); } },
        { "pluslight", [&](const OVIcons& i) { return i.createPlusIconLight(stroke); } },
        { "plus", [&](const OVIcons& i) { return i.createPlusIcon(fill); } },
        { "stopoutlined", [&](const OVIcons& i) { return i.createStopOutlinedIcon(stroke); } },
        { "more", [&](const OVIcons& i) { return i.createMoreIcon(stroke, none); } },
    };
    // Tests the entries from the top. "PlayOutlined" stops at "playoutlined" before it can reach
    // "play", whereas "playlist" without the final s misses "playlists" and gets the plain play
    // icon. The lambdas refer to the colours of this call, which is fine because the chosen one
    // runs before the method returns.
    for (const auto& [prefix, build] : table)
        if (name.startsWithIgnoreCase(prefix))
            return std::unique_ptr<juce::Drawable>(build(OVLookAndFeel::getIcons()));
    // Reached by a name that matches no entry, such as "edit", since the table has only
    // "editlight".
    return createResourceImage(name);
}

// Builds on the secondary text button, whose on state already carries the primary fill and stroke;
// this adds the text colours to go with the two looks.
void OVLookAndFeelBase::prepareSecondaryToggleButton(OVToggleButton& button, const juce::Font& font)
{
    prepareSecondaryTextButton(button, font);
    // The secondary text colour pairs with the off look and the primary one with the on look.
    button.setTextColours(getSecondaryButtonTextColour(), getPrimaryButtonTextColour());
}

// Styles the label and the surface separately, so that preparePrimaryButton() also serves buttons
// that set up their own label, as the favourite and play buttons do.
void OVLookAndFeelBase::preparePrimaryTextButton(OVTextButton& button, const juce::Font& font)
{
    prepareLabel(button.label, font, getPrimaryButtonTextColour());
    preparePrimaryButton(button);
}

// Passes fill and stroke in pairs in the order normal, over, down. All six are colours of the same
// type, so the compiler does not notice if two are swapped.
void OVLookAndFeelBase::preparePrimaryButton(OVButton& button)
{
    button.setColours(getPrimaryButtonFillColour(), getPrimaryButtonStrokeColour(), getPrimaryButtonOverFillColour(),
                      getPrimaryButtonOverStrokeColour(), getPrimaryButtonDownFillColour(),
                      getPrimaryButtonDownStrokeColour());
}

// Gives the button one icon and one text colour for each of its four states. The cache looks at
// the key alone and not at the colours or the icon function, so a cacheKey must stand for one icon
// in one set of colours; reusing "play" with another normal colour would bring back the first
// "play-normal" drawable.
void OVLookAndFeelBase::prepareOverlayButton(IconLabelButton& button, OVIcons::IconFunction iconFunction,
                                             juce::Colour normal, juce::Colour over, juce::Colour down,
                                             juce::Colour disabled, const std::string& cacheKey)
{
    // The same colour goes in for both parts of the icon, so it is drawn in a single tone.
    const auto normalIcon = createCachedDrawable(iconFunction, normal, normal, cacheKey + "-normal");
    const auto overIcon = createCachedDrawable(iconFunction, over, over, cacheKey + "-over");
    const auto downIcon = createCachedDrawable(iconFunction, down, down, cacheKey + "-down");
    const auto disabledIcon = createCachedDrawable(iconFunction, disabled, disabled, cacheKey + "-disabled");
    // The button receives raw pointers while the shared pointers end with this method. The keys
    // are never empty, because a suffix is always added, so the cache of this look-and-feel holds
    // each drawable as well and keeps it alive.
    button.setIcons(normalIcon.get(), overIcon.get(), downIcon.get(), disabledIcon.get());
    button.setFont(getRegularSmallTextFont());
    button.setColours(normal, over, down, disabled);
    // A click or the Tab key does not move the keyboard focus to the button.
    button.setWantsKeyboardFocus(false);
}

// The counterpart of preparePrimaryTextButton(), with the secondary text colour on the label.
void OVLookAndFeelBase::prepareSecondaryTextButton(OVTextButton& button, const juce::Font& font)
{
    prepareLabel(button.label, font, getSecondaryButtonTextColour());
    prepareSecondaryButton(button);
}

// Sets two complete looks: the secondary colours for the off state and the primary ones for the on
// state.
void OVLookAndFeelBase::prepareSecondaryButton(OVButton& button)
{
    button.setColours(getSecondaryButtonFillColour(), getSecondaryButtonStrokeColour(),
                      getSecondaryButtonOverFillColour(), getSecondaryButtonOverStrokeColour(),
                      getSecondaryButtonDownFillColour(), getSecondaryButtonDownStrokeColour());
    // A secondary button switched on thus looks like a primary button in its normal, over and down
    // states; a button that is never switched on does not show these.
    button.setOnColours(getPrimaryButtonFillColour(), getPrimaryButtonStrokeColour(), getPrimaryButtonOverFillColour(),
                        getPrimaryButtonOverStrokeColour(), getPrimaryButtonDownFillColour(),
                        getPrimaryButtonDownStrokeColour());
}

// The clickable form of prepareTitleLabel(), with the same font, colour and alignment.
void OVLookAndFeelBase::prepareTitleLabelButton(LabelButton& button)
{
    prepareLabelButton(button, getPrimaryHeaderFont(), getPrimaryHeaderColour());
    button.setJustificationType(juce::Justification::centredLeft);
}

// Leaves the alignment alone, so the caller sets it where it matters, as prepareTitleLabelButton()
// does.
void OVLookAndFeelBase::prepareLabelButton(LabelButton& button, const juce::Font& font, const juce::Colour& colour)
{
    button.setFont(font);
    button.setColour(LabelButton::textColourId, colour);
    button.setMinimumHorizontalScale(1.0f);
    // With no border, the text begins at the button's edge and lines up with labels prepared here;
    // getWidthToFitText() reads this border, so measure after preparing.
    button.setBorderSize(juce::BorderSize<int>(0));
    button.setClickable(true);
    button.setWantsKeyboardFocus(false);
}

// Sets no alignment, unlike prepareTitleLabel() and prepareLabel(), so the label keeps the one it
// has.
void OVLookAndFeelBase::prepareDialogHeaderLabel(juce::Label& label)
{
    label.setFont(getDialogCaptionFont());
    label.setColour(juce::Label::textColourId, getDialogCaptionTextColour());
    // At 1.0 JUCE does not squeeze the letters together to make a long text fit; text that has no
    // room is cut short with an ellipsis instead.
    label.setMinimumHorizontalScale(1.0f);
    label.setBorderSize(juce::BorderSize<int>(0));
}

void OVLookAndFeelBase::prepareTitleLabel(juce::Label& label)
{
    label.setColour(juce::Label::textColourId, getPrimaryHeaderColour());
    label.setFont(getPrimaryHeaderFont());
    label.setJustificationType(juce::Justification::centredLeft);
    label.setMinimumHorizontalScale(1.0f);
    label.setBorderSize(juce::BorderSize<int>(0));
    // Turns off editing by single click and by double click; the third argument, about losing
    // focus, has no effect while both are off.
    label.setEditable(false, false, false);
}

// The general label setup, used for the labels inside text buttons too, which is why it also deals
// with the mouse.
void OVLookAndFeelBase::prepareLabel(juce::Label& label, const juce::Font& font, const juce::Colour& colour)
{
    label.setColour(juce::Label::textColourId, colour);
    label.setFont(font);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setMinimumHorizontalScale(1.0f);
    label.setBorderSize(juce::BorderSize<int>(0));
    // Lets clicks pass through the label and its children to the component behind. On a text
    // button, a label that caught them would keep the button from seeing clicks on its own text.
    label.setInterceptsMouseClicks(false, false);
}

void OVLookAndFeelBase::prepareEditor(juce::TextEditor& editor, const juce::Font& font)
{
    // The indents are left and top, in pixels.
    editor.setIndents(10, 4);
    // JUCE applies this font to text added from now on and leaves existing text as it is, so
    // prepare an editor before filling it.
    editor.setFont(font);
}

// Sets text, icon and surface from the state passed in. It does not watch for changes, so it has
// to be called again when the favourite state changes. The label's font is not touched.
void OVLookAndFeelBase::prepareFavoriteButton(DrawableTextButton& button, bool isFavorite)
{
    const juce::Colour text = isFavorite ? getPrimaryButtonTextColour() : getSecondaryButtonTextColour();
    button.label.setText(Resources::JuceTranslate("Favorite"), juce::dontSendNotification);
    button.label.setColour(juce::Label::textColourId, text);
    // The same star serves both states: "favoriteoff" draws an outline in the stroke colour and
    // takes no notice of the fill passed here. What tells a favourite apart is the primary or
    // secondary look of the button and the matching text colour.
    const auto star = createIcon("favoriteoff", juce::Colours::transparentBlack, text);
    const juce::Drawable* s = star.get();
    // All eight states share one picture, so the icon does not react to the mouse. The pointer is
    // only lent for the call: star owns the drawable and frees it when the method ends.
    button.icon.setImages(s, s, s, s, s, s, s, s);
    if (isFavorite)
        preparePrimaryButton(button);
    else
        prepareSecondaryButton(button);
}

// Works like prepareFavoriteButton(), but the icon and the caption change with the state too; call
// it again when playback starts or stops.
void OVLookAndFeelBase::preparePlayButton(DrawableTextButton& button, bool isPlaying)
{
    const juce::Colour text = isPlaying ? getPrimaryButtonTextColour() : getSecondaryButtonTextColour();
    if (isPlaying)
        preparePrimaryButton(button);
    else
        prepareSecondaryButton(button);
    // Shows what a click will do and not the current state: while playing, the button offers the
    // stop icon and the caption "Stop". Both names hit table entries that draw with the stroke, so
    // the text colour passed last is the one seen.
    const auto icon = createIcon(isPlaying ? "stopoutlined" : "playoutlined", juce::Colours::transparentBlack, text);
    const juce::Drawable* i = icon.get();
    button.icon.setImages(i, i, i, i, i, i, i, i);
    // The caption is chosen before it is translated, so "Stop" and "Play" are the keys that
    // translations need. Listeners of the label are not told of the change.
    button.label.setText(Resources::JuceTranslate(isPlaying ? "Stop" : "Play"), juce::dontSendNotification);
    button.label.setColour(juce::Label::textColourId, text);
}

// Sizes for a single line. Text 80 pixels wide with no side borders gives 82; the 2 extra pixels
// leave some slack beyond the measured width. Set font and border first, as both enter the result.
int OVLookAndFeelBase::getWidthToFitText(const LabelButton& button)
{
    const juce::BorderSize<int> border = button.getBorderSize();
    return button.getFont().getStringWidth(button.getButtonText()) + border.getLeft() + border.getRight() + 2;
}

// As for the button, but with 3 pixels of slack: text 80 wide with side borders of 5 gives 93.
int OVLookAndFeelBase::getWidthToFitText(const juce::Label& label)
{
    const juce::BorderSize<int> border = label.getBorderSize();
    return label.getFont().getStringWidth(label.getText()) + border.getLeft() + border.getRight() + 3;
}

// The height of one line of the font, rounded up, so 18.3 becomes 19. The text and the border play
// no part in it; for text that wraps use getDimensionsToFit().
int OVLookAndFeelBase::getHeightToFitText(const LabelButton& button)
{
    return static_cast<int>(std::ceil(button.getFont().getHeight()));
}

int OVLookAndFeelBase::getHeightToFitText(const juce::Label& label)
{
    return static_cast<int>(std::ceil(label.getFont().getHeight()));
}

// Measures wrapped text with the button's own font, alignment and border, so these have to be set
// before the call. The results come back through width and height, whose old values are not read.
void OVLookAndFeelBase::getDimensionsToFit(const LabelButton& button, int maxWidth, int& width, int& height)
{
    dimensionsToFit(button.getButtonText(), button.getFont(), button.getJustificationType(), button.getBorderSize(),
                    maxWidth, width, height);
}

void OVLookAndFeelBase::getDimensionsToFit(const juce::Label& label, int maxWidth, int& width, int& height)
{
    dimensionsToFit(label.getText(), label.getFont(), label.getJustificationType(), label.getBorderSize(), maxWidth,
                    width, height);
}

// Returns a drawable shared by everyone who asks with the same key, so a change made to it shows
// wherever it is used. The map belongs to this look-and-feel object, and another theme object
// fills its own. There is no lock, so calls on one object must not overlap between threads.
std::shared_ptr<juce::Drawable> OVLookAndFeelBase::createCachedDrawable(OVIcons::IconFunction iconFunction,
                                                                        const juce::Colour& colour1,
                                                                        const juce::Colour& colour2,
                                                                        const std::string& key)
{
    // An empty key means no caching: each such call makes a separate drawable that lives as long
    // as the caller holds it.
    if (!key.empty())
        if (const auto cached = drawableCache.find(key); cached != drawableCache.end())
            return cached->second;

    // The catalogue's function is called through a member pointer, and the shared pointer takes
    // over the raw pointer it returns. Only a miss gets here; on a hit the function and the
    // colours are not looked at.
    std::shared_ptr<juce::Drawable> drawable((OVLookAndFeel::getIcons().*iconFunction)(colour1, colour2));
    // The map keeps its own reference, so the drawable outlives the caller's copy and the next
    // request with this key finds it.
    if (!key.empty())
        drawableCache.emplace(key, drawable);
    return drawable;
}

} // namespace oc
