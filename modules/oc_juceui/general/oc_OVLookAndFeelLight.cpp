#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include "oc_juceui/general/oc_OVColourIds.h"

namespace oc
{

// The combo-box and editor backgrounds stay JUCE's version-2 ones; header-button text is black, the colour a
// look-up of a missing entry falls back to, set so that the look-up finds it.
OVLookAndFeelLight::OVLookAndFeelLight()
{
    setColour(headerButtonTextColourId, juce::Colours::black);
    setColour(juce::AlertWindow::backgroundColourId, juce::Colours::white);
    setColour(juce::AlertWindow::textColourId, getDialogPrimaryTextColour());
    setColour(mainBackgroundColourId, getBackgroundColor());
    setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::textColourId, getPrimaryTextColor());
    setColour(juce::ComboBox::arrowColourId, getSeparatorColour());
    setColour(juce::ComboBox::buttonColourId, getSeparatorColour());
    setColour(juce::ComboBox::outlineColourId, getSeparatorColour());
    setColour(juce::PopupMenu::textColourId, getPrimaryTextColor());
    setColour(juce::PopupMenu::backgroundColourId, juce::Colours::white);
    setColour(juce::PopupMenu::highlightedTextColourId, getHighlightTextColour());
    setColour(juce::PopupMenu::highlightedBackgroundColourId, getHighlightBackgroundColour());
    setColour(juce::TextEditor::textColourId, getTextEditorTextColour());
    setColour(juce::TextEditor::highlightColourId, getHighlightBackgroundColour());
    setColour(juce::TextEditor::highlightedTextColourId, getHighlightTextColour());
    setColour(juce::TextEditor::outlineColourId, getSeparatorColour());
    setColour(juce::TextEditor::focusedOutlineColourId, getSeparatorColour());
    setColour(juce::DrawableButton::textColourId, getPrimaryIconNormalFillColour());
    setColour(juce::DrawableButton::textColourOnId, getHighlightTextColour());
    setColour(juce::DrawableButton::backgroundOnColourId, getHighlightBackgroundColour());
    setColour(juce::TextButton::textColourOffId, getPrimaryTextColor());
    setColour(juce::TextButton::textColourOnId, getHighlightTextColour());
    setColour(juce::CaretComponent::caretColourId, getCaretColour());
    setColour(juce::Slider::trackColourId, getTitlebarButtonNormalFillColour());
    setColour(juce::Slider::thumbColourId, getPrimaryHeaderColour());
    setColour(juce::ScrollBar::thumbColourId, getScrollbarColour());
    setColour(juce::TreeView::dragAndDropIndicatorColourId, getHighlightBackgroundColour());
}

void OVLookAndFeelLight::drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height,
                                            bool useImage, const juce::Image& image)
{
    g.fillAll(panel.findColour(mainBackgroundColourId));
}

void OVLookAndFeelLight::drawDialogTitleSeparator(juce::Graphics& g, int x, int y, int width, int height)
{
    g.setColour(getSeparatorColour());
    g.drawHorizontalLine(y, static_cast<float>(x), static_cast<float>(x + width));
}

juce::Colour OVLookAndFeelLight::getTitlebarBackgroundColour() const
{
    return juce::Colour(248, 248, 248);
}

juce::Colour OVLookAndFeelLight::getTitlebarSeparatorColour() const
{
    return juce::Colour(224, 224, 224);
}

juce::Colour OVLookAndFeelLight::getTitlebarTextColour() const
{
    return juce::Colour(105, 105, 105);
}

juce::Colour OVLookAndFeelLight::getTitlebarTextColourInactive() const
{
    return juce::Colour(166, 166, 166);
}

juce::Colour OVLookAndFeelLight::getTitlebarButtonOutlineColour() const
{
    return juce::Colour(204, 204, 204);
}

juce::Colour OVLookAndFeelLight::getTitlebarButtonNormalFillColour() const
{
    return juce::Colour(119, 119, 119);
}

juce::Colour OVLookAndFeelLight::getTitlebarButtonMouseOverFillColour() const
{
    return juce::Colour(51, 51, 51);
}

juce::Colour OVLookAndFeelLight::getTitlebarButtonMouseDownFillColour() const
{
    return juce::Colour(42, 42, 42);
}

juce::Colour OVLookAndFeelLight::getRecordingNormalFillColour() const
{
    return juce::Colour(238, 93, 107);
}

juce::Colour OVLookAndFeelLight::getRecordingOverFillColour() const
{
    return getRecordingNormalFillColour().darker(0.4f);
}

juce::Colour OVLookAndFeelLight::getRecordingDownFillColour() const
{
    return getRecordingOverFillColour().darker(0.4f).darker(0.4f);
}

juce::Colour OVLookAndFeelLight::getRecordingDisabledFillColour() const
{
    return getRecordingNormalFillColour().withAlpha(0.2f);
}

float OVLookAndFeelLight::getDisabledAlpha() const
{
    return 0.2f;
}

juce::Colour OVLookAndFeelLight::getDialogBackgroundColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getDialogStrokeColour() const
{
    return juce::Colours::black;
}

juce::Colour OVLookAndFeelLight::getDialogPrimaryTextColour() const
{
    return juce::Colour(51, 51, 51);
}

juce::Colour OVLookAndFeelLight::getDialogSecondaryTextColour() const
{
    return juce::Colour(106, 106, 106);
}

juce::Colour OVLookAndFeelLight::getDialogCaptionTextColour() const
{
    return juce::Colour(48, 48, 48);
}

juce::Font OVLookAndFeelLight::getDialogCaptionFont() const
{
    return getBoldBigTextFont();
}

juce::Font OVLookAndFeelLight::getPrimaryHeaderFont() const
{
    return pointFont(21.0f);
}

juce::Colour OVLookAndFeelLight::getPrimaryHeaderColour() const
{
    return juce::Colour(51, 51, 51);
}

bool OVLookAndFeelLight::getUnderlinePrimaryHeader() const
{
    return true;
}

juce::Font OVLookAndFeelLight::getSecondaryHeaderFont() const
{
    return pointFont(getTextFontSize(), juce::Font::italic);
}

juce::Colour OVLookAndFeelLight::getSecondaryHeaderColour() const
{
    return juce::Colour(138, 138, 138);
}

bool OVLookAndFeelLight::getCapitalizeSecondaryHeaders() const
{
    return true;
}

juce::Font OVLookAndFeelLight::getTertiaryHeaderFont() const
{
    return pointFont(16.0f);
}

juce::Colour OVLookAndFeelLight::getTertiaryHeaderColour() const
{
    return juce::Colour(51, 51, 51);
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundFillColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundStrokeColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundOverFillColour() const
{
    return juce::Colour(246, 252, 249);
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundOverStrokeColour() const
{
    return juce::Colour(63, 180, 135);
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundOnFillColour() const
{
    return getListEntryBackgroundOnStrokeColour();
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundOnStrokeColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundPlayingFillColour() const
{
    return juce::Colour(238, 238, 238);
}

juce::Colour OVLookAndFeelLight::getListEntryBackgroundPlayingStrokeColour() const
{
    return getListEntryBackgroundPlayingFillColour();
}

int OVLookAndFeelLight::getTableHeaderHeight() const
{
    return 30;
}

int OVLookAndFeelLight::getTableRowHeight() const
{
    return 30;
}

juce::Font OVLookAndFeelLight::getTableHeaderFont() const
{
    return pointFont(getTableHeaderFontSize(), juce::Font::italic);
}

float OVLookAndFeelLight::getTableHeaderFontSize() const
{
    return getTextFontSize();
}

juce::Colour OVLookAndFeelLight::getTableHeaderTextColour() const
{
    return getSecondaryHeaderColour();
}

juce::Colour OVLookAndFeelLight::getTableHeaderBackgroundColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getTableHeaderOverBackgroundColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getTableHeaderDownBackgroundColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getTableHeaderVerticalSeparatorColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeelLight::getTableHeaderHorizontalSeparatorColour() const
{
    return getSeparatorColour().brighter(0.4f);
}

juce::Colour OVLookAndFeelLight::getTableHeaderSortArrowColour() const
{
    return juce::Colour::fromRGBA(0, 0, 0, 153);
}

bool OVLookAndFeelLight::getCapitalizeTableHeaders() const
{
    return true;
}

juce::Colour OVLookAndFeelLight::getNavigationEntryBackgroundStrokeColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeelLight::getNavigationEntryBackgroundFillColour() const
{
    return juce::Colours::transparentBlack;
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOverBackgroundStrokeColour() const
{
    return juce::Colour(63, 180, 135);
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOverBackgroundFillColour() const
{
    return juce::Colour(246, 252, 249);
}

juce::Colour OVLookAndFeelLight::getNavigationEntryDownBackgroundStrokeColour() const
{
    return juce::Colour(45, 180, 128);
}

juce::Colour OVLookAndFeelLight::getNavigationEntryDownBackgroundFillColour() const
{
    return juce::Colour(227, 252, 239);
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOnBackgroundStrokeColour() const
{
    return getNavigationEntryOnBackgroundFillColour();
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOnBackgroundFillColour() const
{
    return getHighlightBackgroundColour();
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOnOverBackgroundStrokeColour() const
{
    return getNavigationEntryOnOverBackgroundFillColour();
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOnOverBackgroundFillColour() const
{
    return getNavigationEntryOnBackgroundFillColour();
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOnDownBackgroundStrokeColour() const
{
    return getNavigationEntryOnOverBackgroundStrokeColour().darker(0.4f);
}

juce::Colour OVLookAndFeelLight::getNavigationEntryOnDownBackgroundFillColour() const
{
    return getNavigationEntryOnOverBackgroundFillColour().darker(0.4f);
}

juce::Colour OVLookAndFeelLight::getBackgroundColor() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getBackgroundColour2() const
{
    return juce::Colour(246, 248, 246);
}

juce::Colour OVLookAndFeelLight::getPrimaryTextColor() const
{
    return juce::Colour(51, 51, 51);
}

juce::Colour OVLookAndFeelLight::getSecondaryTextColor() const
{
    return juce::Colour(106, 106, 106);
}

juce::Colour OVLookAndFeelLight::getHighlightTextColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getHighlightBackgroundColour() const
{
    return juce::Colour(63, 180, 135);
}

juce::Colour OVLookAndFeelLight::getNowPlayingBackgroundColour() const
{
    return juce::Colour(250, 250, 250);
}

juce::Colour OVLookAndFeelLight::getNowPlayingSeparatorColour() const
{
    return getSeparatorColour();
}

juce::Colour OVLookAndFeelLight::getSeparatorColour() const
{
    return juce::Colour(210, 210, 210);
}

juce::Colour OVLookAndFeelLight::getTextEditorTextColour() const
{
    return getPrimaryTextColor();
}

juce::Colour OVLookAndFeelLight::getTextEditorPlaceholderColour() const
{
    return juce::Colour(64, 64, 64).withAlpha(0.5f);
}

juce::Colour OVLookAndFeelLight::getCaretColour() const
{
    return juce::Colour(63, 180, 135);
}

juce::Colour OVLookAndFeelLight::getScrollbarColour() const
{
    return juce::Colour(248, 248, 248);
}

juce::Colour OVLookAndFeelLight::getDragAndDropFeedbackColour() const
{
    return juce::Colour(153, 153, 153);
}

juce::Colour OVLookAndFeelLight::getPrimaryIconNormalFillColour() const
{
    return getTitlebarButtonNormalFillColour();
}

juce::Colour OVLookAndFeelLight::getPrimaryIconNormalStrokeColour() const
{
    return getTitlebarButtonNormalFillColour();
}

juce::Colour OVLookAndFeelLight::getPrimaryIconOverFillColour() const
{
    return getTitlebarButtonMouseOverFillColour();
}

juce::Colour OVLookAndFeelLight::getPrimaryIconDownFillColour() const
{
    return getTitlebarButtonMouseDownFillColour();
}

juce::Colour OVLookAndFeelLight::getPrimaryIconOnNormalStrokeColour() const
{
    return juce::Colours::white;
}

juce::Colour OVLookAndFeelLight::getSecondaryIconNormalFillColour() const
{
    return juce::Colour(106, 107, 106);
}

juce::Colour OVLookAndFeelLight::getSecondaryIconOverFillColour() const
{
    return juce::Colour(63, 128, 75);
}

juce::Colour OVLookAndFeelLight::getSecondaryIconDownFillColour() const
{
    return getSecondaryIconOverFillColour().darker(0.4f);
}

// A shade just off the background, so that the drawing in the stroke colour shows on it.
juce::Colour OVLookAndFeelLight::getPlaceholderBackgroundColor() const
{
    return getBackgroundColor().contrasting(0.06f);
}

juce::Colour OVLookAndFeelLight::getPlaceholderStrokeColor() const
{
    return juce::Colour(0, 0, 0);
}

juce::Colour OVLookAndFeelLight::getOverlayMenuBackgroundColor() const
{
    return juce::Colour::fromRGBA(255, 255, 255, 224);
}

juce::Colour OVLookAndFeelLight::getOverlayMenuStrokeColor() const
{
    return getSeparatorColour();
}

int OVLookAndFeelLight::getThreeLinesNavigationEntryHeight() const
{
    return 75;
}

int OVLookAndFeelLight::getCaptionNavigationEntryHeight() const
{
    return 30;
}

} // namespace oc
