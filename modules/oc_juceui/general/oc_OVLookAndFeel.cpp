#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include "oc_juceui/general/oc_OVColourIds.h"

namespace oc
{

namespace
{
void drawFadingHairLine(juce::Graphics& g, juce::Colour colour, float y, int width, int height)
{
    const float middle = static_cast<float>(height) / 2.0f;
    juce::ColourGradient gradient(colour.withAlpha(0.0f), 0.0f, middle, colour.withAlpha(0.0f),
                                  static_cast<float>(width), middle, false);
    gradient.addColour(0.5, colour.withAlpha(1.0f));
    g.setGradientFill(gradient);
    g.drawLine(0.0f, y, static_cast<float>(width), y, 0.5f);
}
} // namespace

OVLookAndFeel::OVLookAndFeel()
{
    setColour(juce::AlertWindow::backgroundColourId, juce::Colour(30, 30, 30));
    setColour(juce::AlertWindow::textColourId, getDialogPrimaryTextColour());
    setColour(mainBackgroundColourId, getBackgroundColor());
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::textColourId, getPrimaryTextColor());
    setColour(juce::ComboBox::backgroundColourId, getSecondaryButtonFillColour());
    setColour(juce::ComboBox::arrowColourId, getSecondaryButtonFillColour().brighter(0.4f));
    setColour(juce::ComboBox::buttonColourId, getSeparatorColour());
    setColour(juce::ComboBox::outlineColourId, getSeparatorColour());
    setColour(juce::PopupMenu::textColourId, getDialogPrimaryTextColour());
    setColour(juce::PopupMenu::backgroundColourId, getNowPlayingBackgroundColour());
    setColour(juce::PopupMenu::highlightedTextColourId, getHighlightTextColour());
    setColour(juce::PopupMenu::highlightedBackgroundColourId, getHighlightBackgroundColour());
    setColour(juce::TextEditor::textColourId, getTextEditorTextColour());
    setColour(juce::TextEditor::backgroundColourId, getNowPlayingBackgroundColour());
    setColour(juce::TextEditor::highlightColourId, getHighlightBackgroundColour());
    setColour(juce::TextEditor::highlightedTextColourId, getHighlightTextColour());
    setColour(juce::TextEditor::outlineColourId, getSeparatorColour());
    setColour(juce::TextEditor::focusedOutlineColourId, getSeparatorColour());
    setColour(juce::DrawableButton::textColourId, getSecondaryTextColor());
    setColour(juce::DrawableButton::textColourOnId, getHighlightTextColour());
    setColour(juce::DrawableButton::backgroundOnColourId, getHighlightBackgroundColour());
    setColour(juce::TextButton::textColourOffId, getPrimaryTextColor());
    setColour(juce::TextButton::textColourOnId, getHighlightTextColour());
    setColour(juce::CaretComponent::caretColourId, getCaretColour());
    setColour(juce::Slider::trackColourId, getTitlebarButtonNormalFillColour());
    setColour(juce::Slider::thumbColourId, getPrimaryHeaderColour());
    setColour(juce::ScrollBar::thumbColourId, getScrollbarColour());
    setColour(headerButtonTextColourId, juce::Colour(48, 48, 48));
    // The folder chooser (and any label left at its default colour) reads light on the dark dialog.
    setColour(juce::Label::textColourId, getDialogPrimaryTextColour());
    setColour(juce::FileChooserDialogBox::titleTextColourId, getDialogPrimaryTextColour());
    setColour(juce::DirectoryContentsDisplayComponent::textColourId, getDialogPrimaryTextColour());
    setColour(juce::DirectoryContentsDisplayComponent::highlightColourId, getHighlightBackgroundColour());
    setColour(juce::DirectoryContentsDisplayComponent::highlightedTextColourId, getHighlightTextColour());
    setColour(juce::FileBrowserComponent::currentPathBoxBackgroundColourId, getNowPlayingBackgroundColour());
    setColour(juce::FileBrowserComponent::currentPathBoxTextColourId, getTextEditorTextColour());
    setColour(juce::FileBrowserComponent::currentPathBoxArrowColourId, getDialogPrimaryTextColour());
    setColour(juce::FileBrowserComponent::filenameBoxBackgroundColourId, getNowPlayingBackgroundColour());
    setColour(juce::FileBrowserComponent::filenameBoxTextColourId, getTextEditorTextColour());
}

const OVIcons& OVLookAndFeel::getIcons()
{
    static const OVIcons icons;
    return icons;
}

juce::Colour OVLookAndFeel::getHeaderButtonLightBorderColor()
{
    return juce::Colour::fromRGBA(0, 0, 0, 192);
}

juce::Colour OVLookAndFeel::getHeaderButtonLightGradientStartColor()
{
    return juce::Colour::fromRGBA(0, 0, 0, 5);
}

juce::Colour OVLookAndFeel::getHeaderButtonLightGradientStopColor()
{
    return juce::Colour::fromRGBA(0, 0, 0, 20);
}

juce::Font OVLookAndFeel::getBigTextFont()
{
    return pointFont(14.0f, juce::Font::bold);
}

juce::Colour OVLookAndFeel::getLightPrimaryTextColor()
{
    return juce::Colour(64, 64, 64);
}

juce::Colour OVLookAndFeel::getLightThemePrimaryTextColor()
{
    return juce::Colour(40, 39, 40);
}

juce::Colour OVLookAndFeel::getLightThemeSecondaryTextColor()
{
    return juce::Colour(80, 79, 80);
}

juce::Colour OVLookAndFeel::getLightThemeSeparatorColor2()
{
    return juce::Colour(202, 201, 202);
}

juce::Colour OVLookAndFeel::getLightThemeBackgroundColor3()
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeel::getLightThemePrimaryHeaderColor()
{
    return juce::Colour(45, 44, 45);
}

juce::Colour OVLookAndFeel::getLightThemeButtonBackgroundColor()
{
    return juce::Colour(106, 105, 106);
}

void OVLookAndFeel::drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height, bool useImage,
                                       const juce::Image& image)
{
    if (useImage && image.isValid())
    {
        g.fillAll(juce::Colours::black);
        g.drawImage(image, juce::Rectangle<int>(0, 0, width, height).toFloat(),
                    juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        return;
    }
    g.fillAll(panel.findColour(mainBackgroundColourId));
}

// x is not used: the lines always run across the whole width.
void OVLookAndFeel::drawDialogTitleSeparator(juce::Graphics& g, int x, int y, int width, int height)
{
    drawFadingHairLine(g, juce::Colour(96, 96, 96), static_cast<float>(y) - 1.0f, width, height);
    drawFadingHairLine(g, juce::Colours::white, static_cast<float>(y) - 0.5f, width, height);
}

juce::Colour OVLookAndFeel::getTitlebarBackgroundColour() const
{
    return getBackgroundColor();
}

juce::Colour OVLookAndFeel::getTitlebarSeparatorColour() const
{
    return getSeparatorColour();
}

juce::Colour OVLookAndFeel::getTitlebarTextColour() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeel::getTitlebarTextColourInactive() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeel::getTitlebarButtonOutlineColour() const
{
    return juce::Colour(180, 181, 180);
}

juce::Colour OVLookAndFeel::getTitlebarButtonNormalFillColour() const
{
    return juce::Colour(180, 181, 180);
}

juce::Colour OVLookAndFeel::getTitlebarButtonMouseOverFillColour() const
{
    return juce::Colour(131, 132, 131);
}

juce::Colour OVLookAndFeel::getTitlebarButtonMouseDownFillColour() const
{
    return juce::Colour(93, 94, 93);
}

juce::Colour OVLookAndFeel::getRecordingNormalFillColour() const
{
    return juce::Colour(238, 93, 107);
}

juce::Colour OVLookAndFeel::getRecordingOverFillColour() const
{
    return getRecordingNormalFillColour().darker(0.4f);
}

juce::Colour OVLookAndFeel::getRecordingDownFillColour() const
{
    return getRecordingOverFillColour().darker(0.4f).darker(0.4f);
}

juce::Colour OVLookAndFeel::getRecordingDisabledFillColour() const
{
    return getRecordingNormalFillColour().withAlpha(0.2f);
}

float OVLookAndFeel::getDisabledAlpha() const
{
    return 0.2f;
}

juce::Colour OVLookAndFeel::getDialogBackgroundColour() const
{
    return getBackgroundColor();
}

juce::Colour OVLookAndFeel::getDialogStrokeColour() const
{
    return juce::Colours::black;
}

juce::Colour OVLookAndFeel::getDialogPrimaryTextColour() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeel::getDialogSecondaryTextColour() const
{
    return getSecondaryTextColor();
}

juce::Colour OVLookAndFeel::getDialogCaptionTextColour() const
{
    return getPrimaryTextColor();
}

juce::Font OVLookAndFeel::getDialogCaptionFont() const
{
    return getBoldBigTextFont();
}

juce::Font OVLookAndFeel::getPrimaryHeaderFont() const
{
    return pointFont(21.0f);
}

juce::Colour OVLookAndFeel::getPrimaryHeaderColour() const
{
    return getPrimaryTextColor();
}

bool OVLookAndFeel::getUnderlinePrimaryHeader() const
{
    return false;
}

juce::Font OVLookAndFeel::getSecondaryHeaderFont() const
{
    return pointFont(getTextFontSize(), juce::Font::italic);
}

juce::Colour OVLookAndFeel::getSecondaryHeaderColour() const
{
    return juce::Colour(237, 237, 237);
}

bool OVLookAndFeel::getCapitalizeSecondaryHeaders() const
{
    return true;
}

juce::Font OVLookAndFeel::getTertiaryHeaderFont() const
{
    return pointFont(18.0f);
}

juce::Colour OVLookAndFeel::getTertiaryHeaderColour() const
{
    return getPrimaryHeaderColour();
}

juce::Colour OVLookAndFeel::getListEntryBackgroundFillColour() const
{
    return juce::Colour::fromRGBA(151, 255, 199, 54);
}

juce::Colour OVLookAndFeel::getListEntryBackgroundStrokeColour() const
{
    return juce::Colour::fromRGBA(151, 255, 199, 54);
}

juce::Colour OVLookAndFeel::getListEntryBackgroundOverFillColour() const
{
    return getListEntryBackgroundOnFillColour();
}

juce::Colour OVLookAndFeel::getListEntryBackgroundOverStrokeColour() const
{
    return getListEntryBackgroundOnStrokeColour();
}

juce::Colour OVLookAndFeel::getListEntryBackgroundOnFillColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeel::getListEntryBackgroundOnStrokeColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeel::getListEntryBackgroundPlayingFillColour() const
{
    return getSeparatorColour();
}

juce::Colour OVLookAndFeel::getListEntryBackgroundPlayingStrokeColour() const
{
    return getListEntryBackgroundPlayingFillColour();
}

int OVLookAndFeel::getTableHeaderHeight() const
{
    return 30;
}

int OVLookAndFeel::getTableRowHeight() const
{
    return 30;
}

juce::Font OVLookAndFeel::getTableHeaderFont() const
{
    return pointFont(getTableHeaderFontSize(), juce::Font::italic);
}

float OVLookAndFeel::getTableHeaderFontSize() const
{
    return getTextFontSize();
}

juce::Colour OVLookAndFeel::getTableHeaderTextColour() const
{
    return getSecondaryHeaderColour();
}

juce::Colour OVLookAndFeel::getTableHeaderBackgroundColour() const
{
    return getBackgroundColor();
}

juce::Colour OVLookAndFeel::getTableHeaderOverBackgroundColour() const
{
    return getBackgroundColor();
}

juce::Colour OVLookAndFeel::getTableHeaderDownBackgroundColour() const
{
    return getBackgroundColor();
}

juce::Colour OVLookAndFeel::getTableHeaderVerticalSeparatorColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeel::getTableHeaderHorizontalSeparatorColour() const
{
    return getSeparatorColour().brighter(0.4f);
}

juce::Colour OVLookAndFeel::getTableHeaderSortArrowColour() const
{
    return juce::Colour::fromRGBA(0, 0, 0, 153);
}

bool OVLookAndFeel::getCapitalizeTableHeaders() const
{
    return true;
}

juce::Colour OVLookAndFeel::getNavigationEntryBackgroundStrokeColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeel::getNavigationEntryBackgroundFillColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeel::getNavigationEntryOverBackgroundStrokeColour() const
{
    return getNavigationEntryOnBackgroundStrokeColour();
}

juce::Colour OVLookAndFeel::getNavigationEntryOverBackgroundFillColour() const
{
    return getNavigationEntryOnBackgroundFillColour();
}

juce::Colour OVLookAndFeel::getNavigationEntryDownBackgroundStrokeColour() const
{
    return getNavigationEntryOverBackgroundStrokeColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getNavigationEntryDownBackgroundFillColour() const
{
    return getNavigationEntryOnOverBackgroundFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getNavigationEntryOnBackgroundStrokeColour() const
{
    return getNavigationEntryOnBackgroundFillColour();
}

juce::Colour OVLookAndFeel::getNavigationEntryOnBackgroundFillColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeel::getNavigationEntryOnOverBackgroundStrokeColour() const
{
    return getNavigationEntryOnBackgroundStrokeColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getNavigationEntryOnOverBackgroundFillColour() const
{
    return getNavigationEntryOnBackgroundFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getNavigationEntryOnDownBackgroundStrokeColour() const
{
    return getNavigationEntryOnOverBackgroundStrokeColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getNavigationEntryOnDownBackgroundFillColour() const
{
    return getNavigationEntryOnOverBackgroundFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getBackgroundColor() const
{
    return juce::Colour(30, 30, 30);
}

juce::Colour OVLookAndFeel::getBackgroundColour2() const
{
    return juce::Colour(29, 31, 35);
}

juce::Colour OVLookAndFeel::getPrimaryTextColor() const
{
    return juce::Colour::fromRGBA(255, 255, 255, 216);
}

juce::Colour OVLookAndFeel::getSecondaryTextColor() const
{
    return juce::Colour::fromRGBA(255, 255, 255, 140);
}

juce::Colour OVLookAndFeel::getHighlightTextColour() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeel::getHighlightBackgroundColour() const
{
    return juce::Colour::fromRGBA(63, 180, 135, 160);
}

juce::Colour OVLookAndFeel::getNowPlayingBackgroundColour() const
{
    return juce::Colour(50, 50, 50);
}

juce::Colour OVLookAndFeel::getNowPlayingSeparatorColour() const
{
    return juce::Colours::black;
}

juce::Colour OVLookAndFeel::getSeparatorColour() const
{
    return juce::Colour::fromRGBA(255, 255, 255, 25);
}

juce::Colour OVLookAndFeel::getTextEditorTextColour() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeel::getTextEditorPlaceholderColour() const
{
    return getSecondaryTextColor().withAlpha(0.15f);
}

juce::Colour OVLookAndFeel::getCaretColour() const
{
    return juce::Colour(63, 180, 135);
}

juce::Colour OVLookAndFeel::getScrollbarColour() const
{
    return juce::Colour(38, 35, 38).contrasting(1.0f).withAlpha(0.13f);
}

juce::Colour OVLookAndFeel::getDragAndDropFeedbackColour() const
{
    return juce::Colour::fromRGBA(151, 255, 199, 54).brighter(0.4f);
}

juce::Colour OVLookAndFeel::getPrimaryIconNormalFillColour() const
{
    return juce::Colour(255, 255, 255);
}

juce::Colour OVLookAndFeel::getPrimaryIconNormalStrokeColour() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeel::getPrimaryIconOverFillColour() const
{
    return juce::Colour(255, 255, 255).darker(0.4f);
}

juce::Colour OVLookAndFeel::getPrimaryIconDownFillColour() const
{
    return juce::Colour(255, 255, 255).darker(0.4f).darker(0.4f);
}

juce::Colour OVLookAndFeel::getPrimaryIconOnNormalStrokeColour() const
{
    return getPrimaryIconNormalStrokeColour();
}

juce::Colour OVLookAndFeel::getSecondaryIconNormalFillColour() const
{
    return juce::Colour(160, 161, 160);
}

juce::Colour OVLookAndFeel::getSecondaryIconOverFillColour() const
{
    return getSecondaryIconNormalFillColour().darker(0.4f);
}

juce::Colour OVLookAndFeel::getSecondaryIconDownFillColour() const
{
    return getSecondaryIconNormalFillColour().darker(0.4f).darker(0.4f);
}

// A shade just off the background, so that the drawing in the stroke colour shows on it.
juce::Colour OVLookAndFeel::getPlaceholderBackgroundColor() const
{
    return getBackgroundColor().contrasting(0.06f);
}

juce::Colour OVLookAndFeel::getPlaceholderStrokeColor() const
{
    return juce::Colour(255, 255, 255);
}

juce::Colour OVLookAndFeel::getOverlayMenuBackgroundColor() const
{
    return juce::Colour::fromRGBA(0, 0, 0, 224);
}

juce::Colour OVLookAndFeel::getOverlayMenuStrokeColor() const
{
    return getSeparatorColour();
}

int OVLookAndFeel::getThreeLinesNavigationEntryHeight() const
{
    return 66;
}

int OVLookAndFeel::getCaptionNavigationEntryHeight() const
{
    return 52;
}

juce::Colour OVLookAndFeel::getPrimaryButtonTextColour() const
{
    return getHighlightTextColour();
}

juce::Colour OVLookAndFeel::getPrimaryButtonFillColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeel::getPrimaryButtonStrokeColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeel::getPrimaryButtonOverFillColour() const
{
    return getPrimaryButtonFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getPrimaryButtonOverStrokeColour() const
{
    return getPrimaryButtonStrokeColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getPrimaryButtonDownFillColour() const
{
    return getPrimaryButtonOverFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getPrimaryButtonDownStrokeColour() const
{
    return getPrimaryButtonOverStrokeColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getSecondaryButtonTextColour() const
{
    return juce::Colour::fromRGBA(255, 255, 255, 216);
}

juce::Colour OVLookAndFeel::getSecondaryButtonFillColour() const
{
    return juce::Colour::fromRGBA(255, 255, 255, 63);
}

juce::Colour OVLookAndFeel::getSecondaryButtonStrokeColour() const
{
    return getSecondaryButtonFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getSecondaryButtonOverFillColour() const
{
    return getSecondaryButtonFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getSecondaryButtonOverStrokeColour() const
{
    return getSecondaryButtonOverFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getSecondaryButtonDownFillColour() const
{
    return getSecondaryButtonOverFillColour().darker(0.2f);
}

juce::Colour OVLookAndFeel::getSecondaryButtonDownStrokeColour() const
{
    return getSecondaryButtonDownFillColour().darker(0.2f);
}

} // namespace oc
