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
    const int wrapWidth = maxWidth - border.getLeft() - border.getRight();
    juce::AttributedString text;
    text.setJustification(justification);
    text.append(content, font);
    juce::TextLayout layout;
    layout.createLayout(text, static_cast<float>(wrapWidth));
    width = juce::jmin(wrapWidth, static_cast<int>(std::ceil(layout.getWidth())));
    height = static_cast<int>(std::ceil(static_cast<float>(border.getTop() + border.getBottom()) + layout.getHeight()));
}

bool isPlainResourceName(const juce::String& name)
{
    return !name.containsChar('/') && !name.containsChar('\\') && !name.contains("..");
}

std::unique_ptr<juce::Drawable> createResourceImage(const juce::String& name)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    if (name.isEmpty() || !isPlainResourceName(name))
        return drawable;
    const juce::File file = Resources::JuceResourcePathFromName(name);
    if (file.existsAsFile())
        drawable->setImage(juce::ImageCache::getFromFile(file));
    return drawable;
}
} // namespace

OVLookAndFeelBase::OVLookAndFeelBase()
{
    setColour(labelButtonTextColourId, OVLookAndFeel::getHeaderButtonLightBorderColor());
    setColour(headerButtonGradientStartColourId, OVLookAndFeel::getHeaderButtonLightGradientStartColor());
    setColour(headerButtonGradientStopColourId, OVLookAndFeel::getHeaderButtonLightGradientStopColor());
}

OVLookAndFeelBase::~OVLookAndFeelBase() = default;

OVLookAndFeelBase& OVLookAndFeelBase::of(juce::Component& component)
{
    return dynamic_cast<OVLookAndFeelBase&>(component.getLookAndFeel());
}

OVLookAndFeelBase* OVLookAndFeelBase::find(juce::Component& component)
{
    return dynamic_cast<OVLookAndFeelBase*>(&component.getLookAndFeel());
}

juce::Font OVLookAndFeelBase::pointFont(float points, int styleFlags)
{
    return juce::Font(points, styleFlags).withPointHeight(points);
}

juce::Typeface::Ptr OVLookAndFeelBase::getTypefaceForFont(const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
    {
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

juce::Colour OVLookAndFeelBase::getTitlebarButtonDisabledFillColour() const
{
    return getTitlebarButtonNormalFillColour().withAlpha(getDisabledAlpha());
}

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
        if (isButtonDown)
        {
            fill = isOn ? getNavigationEntryOnDownBackgroundFillColour() : getNavigationEntryDownBackgroundFillColour();
            stroke = isOn ? getNavigationEntryOnDownBackgroundStrokeColour()
                          : getNavigationEntryDownBackgroundStrokeColour();
        }
    }
    juce::Path path;
    path.addRoundedRectangle(area.toFloat().reduced(0.5f), 3.0f);
    juce::Graphics::ScopedSaveState state(g);
    g.reduceClipRegion(path);
    g.setColour(fill);
    g.fillPath(path);
    g.setColour(stroke);
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

juce::Colour OVLookAndFeelBase::getFavoriteBackgroundColour() const
{
    return juce::Colour(247, 253, 203);
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonTextColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonFillColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonStrokeColour() const
{
    return juce::Colour(56, 161, 121);
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonOverFillColour() const
{
    return juce::Colour(52, 150, 112);
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonOverStrokeColour() const
{
    return juce::Colour(41, 116, 87);
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonDownFillColour() const
{
    return getPrimaryButtonOverFillColour().darker(0.05f);
}

juce::Colour OVLookAndFeelBase::getPrimaryButtonDownStrokeColour() const
{
    return getPrimaryButtonOverStrokeColour().darker(0.05f);
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonTextColour() const
{
    return juce::Colour(51, 51, 51);
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonFillColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonStrokeColour() const
{
    return juce::Colour(153, 153, 153);
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonOverFillColour() const
{
    return juce::Colour(235, 235, 235);
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonOverStrokeColour() const
{
    return juce::Colour(173, 173, 173);
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonDownFillColour() const
{
    return getSecondaryButtonOverStrokeColour().darker(0.05f);
}

juce::Colour OVLookAndFeelBase::getSecondaryButtonDownStrokeColour() const
{
    return getSecondaryButtonOverStrokeColour().darker(0.05f);
}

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

float OVLookAndFeelBase::getTextFontSize() const
{
    return 14.0f;
}

float OVLookAndFeelBase::getBigTextFontSize() const
{
    return 16.0f;
}

float OVLookAndFeelBase::getSmallTextFontSize() const
{
    return 12.0f;
}

float OVLookAndFeelBase::getTinyTextFontSize() const
{
    return 10.0f;
}

std::unique_ptr<juce::Drawable> OVLookAndFeelBase::createIcon(const juce::String& name)
{
    return createIcon(name, getPrimaryIconNormalFillColour(), getPrimaryIconNormalStrokeColour());
}

std::unique_ptr<juce::Drawable> OVLookAndFeelBase::createIcon(const juce::String& name, const juce::Colour& fill,
                                                              const juce::Colour& stroke)
{
    using Build = std::function<juce::Drawable*(const OVIcons&)>;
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
    for (const auto& [prefix, build] : table)
        if (name.startsWithIgnoreCase(prefix))
            return std::unique_ptr<juce::Drawable>(build(OVLookAndFeel::getIcons()));
    return createResourceImage(name);
}

void OVLookAndFeelBase::prepareSecondaryToggleButton(OVToggleButton& button, const juce::Font& font)
{
    prepareSecondaryTextButton(button, font);
    button.setTextColours(getSecondaryButtonTextColour(), getPrimaryButtonTextColour());
}

void OVLookAndFeelBase::preparePrimaryTextButton(OVTextButton& button, const juce::Font& font)
{
    prepareLabel(button.label, font, getPrimaryButtonTextColour());
    preparePrimaryButton(button);
}

void OVLookAndFeelBase::preparePrimaryButton(OVButton& button)
{
    button.setColours(getPrimaryButtonFillColour(), getPrimaryButtonStrokeColour(), getPrimaryButtonOverFillColour(),
                      getPrimaryButtonOverStrokeColour(), getPrimaryButtonDownFillColour(),
                      getPrimaryButtonDownStrokeColour());
}

void OVLookAndFeelBase::prepareOverlayButton(IconLabelButton& button, OVIcons::IconFunction iconFunction,
                                             juce::Colour normal, juce::Colour over, juce::Colour down,
                                             juce::Colour disabled, const std::string& cacheKey)
{
    const auto normalIcon = createCachedDrawable(iconFunction, normal, normal, cacheKey + "-normal");
    const auto overIcon = createCachedDrawable(iconFunction, over, over, cacheKey + "-over");
    const auto downIcon = createCachedDrawable(iconFunction, down, down, cacheKey + "-down");
    const auto disabledIcon = createCachedDrawable(iconFunction, disabled, disabled, cacheKey + "-disabled");
    button.setIcons(normalIcon.get(), overIcon.get(), downIcon.get(), disabledIcon.get());
    button.setFont(getRegularSmallTextFont());
    button.setColours(normal, over, down, disabled);
    button.setWantsKeyboardFocus(false);
}

void OVLookAndFeelBase::prepareSecondaryTextButton(OVTextButton& button, const juce::Font& font)
{
    prepareLabel(button.label, font, getSecondaryButtonTextColour());
    prepareSecondaryButton(button);
}

void OVLookAndFeelBase::prepareSecondaryButton(OVButton& button)
{
    button.setColours(getSecondaryButtonFillColour(), getSecondaryButtonStrokeColour(),
                      getSecondaryButtonOverFillColour(), getSecondaryButtonOverStrokeColour(),
                      getSecondaryButtonDownFillColour(), getSecondaryButtonDownStrokeColour());
    button.setOnColours(getPrimaryButtonFillColour(), getPrimaryButtonStrokeColour(), getPrimaryButtonOverFillColour(),
                        getPrimaryButtonOverStrokeColour(), getPrimaryButtonDownFillColour(),
                        getPrimaryButtonDownStrokeColour());
}

void OVLookAndFeelBase::prepareTitleLabelButton(LabelButton& button)
{
    prepareLabelButton(button, getPrimaryHeaderFont(), getPrimaryHeaderColour());
    button.setJustificationType(juce::Justification::centredLeft);
}

void OVLookAndFeelBase::prepareLabelButton(LabelButton& button, const juce::Font& font, const juce::Colour& colour)
{
    button.setFont(font);
    button.setColour(LabelButton::textColourId, colour);
    button.setMinimumHorizontalScale(1.0f);
    button.setBorderSize(juce::BorderSize<int>(0));
    button.setClickable(true);
    button.setWantsKeyboardFocus(false);
}

void OVLookAndFeelBase::prepareDialogHeaderLabel(juce::Label& label)
{
    label.setFont(getDialogCaptionFont());
    label.setColour(juce::Label::textColourId, getDialogCaptionTextColour());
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
    label.setEditable(false, false, false);
}

void OVLookAndFeelBase::prepareLabel(juce::Label& label, const juce::Font& font, const juce::Colour& colour)
{
    label.setColour(juce::Label::textColourId, colour);
    label.setFont(font);
    label.setJustificationType(juce::Justification::centredLeft);
    label.setMinimumHorizontalScale(1.0f);
    label.setBorderSize(juce::BorderSize<int>(0));
    label.setInterceptsMouseClicks(false, false);
}

void OVLookAndFeelBase::prepareEditor(juce::TextEditor& editor, const juce::Font& font)
{
    editor.setIndents(10, 4);
    editor.setFont(font);
}

void OVLookAndFeelBase::prepareFavoriteButton(DrawableTextButton& button, bool isFavorite)
{
    const juce::Colour text = isFavorite ? getPrimaryButtonTextColour() : getSecondaryButtonTextColour();
    button.label.setText(Resources::JuceTranslate("Favorite"), juce::dontSendNotification);
    button.label.setColour(juce::Label::textColourId, text);
    const auto star = createIcon("favoriteoff", juce::Colours::transparentBlack, text);
    const juce::Drawable* s = star.get();
    button.icon.setImages(s, s, s, s, s, s, s, s);
    if (isFavorite)
        preparePrimaryButton(button);
    else
        prepareSecondaryButton(button);
}

void OVLookAndFeelBase::preparePlayButton(DrawableTextButton& button, bool isPlaying)
{
    const juce::Colour text = isPlaying ? getPrimaryButtonTextColour() : getSecondaryButtonTextColour();
    if (isPlaying)
        preparePrimaryButton(button);
    else
        prepareSecondaryButton(button);
    const auto icon = createIcon(isPlaying ? "stopoutlined" : "playoutlined", juce::Colours::transparentBlack, text);
    const juce::Drawable* i = icon.get();
    button.icon.setImages(i, i, i, i, i, i, i, i);
    button.label.setText(Resources::JuceTranslate(isPlaying ? "Stop" : "Play"), juce::dontSendNotification);
    button.label.setColour(juce::Label::textColourId, text);
}

int OVLookAndFeelBase::getWidthToFitText(const LabelButton& button)
{
    const juce::BorderSize<int> border = button.getBorderSize();
    return button.getFont().getStringWidth(button.getButtonText()) + border.getLeft() + border.getRight() + 2;
}

int OVLookAndFeelBase::getWidthToFitText(const juce::Label& label)
{
    const juce::BorderSize<int> border = label.getBorderSize();
    return label.getFont().getStringWidth(label.getText()) + border.getLeft() + border.getRight() + 3;
}

int OVLookAndFeelBase::getHeightToFitText(const LabelButton& button)
{
    return static_cast<int>(std::ceil(button.getFont().getHeight()));
}

int OVLookAndFeelBase::getHeightToFitText(const juce::Label& label)
{
    return static_cast<int>(std::ceil(label.getFont().getHeight()));
}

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

std::shared_ptr<juce::Drawable> OVLookAndFeelBase::createCachedDrawable(OVIcons::IconFunction iconFunction,
                                                                        const juce::Colour& colour1,
                                                                        const juce::Colour& colour2,
                                                                        const std::string& key)
{
    if (!key.empty())
        if (const auto cached = drawableCache.find(key); cached != drawableCache.end())
            return cached->second;

    std::shared_ptr<juce::Drawable> drawable((OVLookAndFeel::getIcons().*iconFunction)(colour1, colour2));
    if (!key.empty())
        drawableCache.emplace(key, drawable);
    return drawable;
}

} // namespace oc
