#pragma once

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

// The dark theme. It also owns the program's one icon catalogue and a few fixed colours and fonts
// that some screens use whatever theme is active.
class OVLookAndFeel : public OVLookAndFeelBase
{
public:
    OVLookAndFeel();

    // Created on first use, from any thread; every icon of the program comes from it.
    static const OVIcons& getIcons();

    static juce::Colour getHeaderButtonLightBorderColor();
    static juce::Colour getHeaderButtonLightGradientStartColor();
    static juce::Colour getHeaderButtonLightGradientStopColor();
    static juce::Font getBigTextFont();
    static juce::Colour getLightPrimaryTextColor();
    static juce::Colour getLightThemePrimaryTextColor();
    static juce::Colour getLightThemeSecondaryTextColor();
    static juce::Colour getLightThemeSeparatorColor2();
    static juce::Colour getLightThemeBackgroundColor3();
    static juce::Colour getLightThemePrimaryHeaderColor();
    static juce::Colour getLightThemeButtonBackgroundColor();

    void drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height, bool useImage,
                            const juce::Image& image) override;
    juce::Colour getTitlebarBackgroundColour() const override;
    juce::Colour getTitlebarSeparatorColour() const override;
    juce::Colour getTitlebarTextColour() const override;
    juce::Colour getTitlebarTextColourInactive() const override;
    juce::Colour getTitlebarButtonOutlineColour() const override;
    juce::Colour getTitlebarButtonNormalFillColour() const override;
    juce::Colour getTitlebarButtonMouseOverFillColour() const override;
    juce::Colour getTitlebarButtonMouseDownFillColour() const override;
    juce::Colour getRecordingNormalFillColour() const override;
    juce::Colour getRecordingOverFillColour() const override;
    juce::Colour getRecordingDownFillColour() const override;
    juce::Colour getRecordingDisabledFillColour() const override;
    float getDisabledAlpha() const override;
    void drawDialogTitleSeparator(juce::Graphics& g, int x, int y, int width, int height) override;
    juce::Colour getDialogBackgroundColour() const override;
    juce::Colour getDialogStrokeColour() const override;
    juce::Colour getDialogPrimaryTextColour() const override;
    juce::Colour getDialogSecondaryTextColour() const override;
    juce::Colour getDialogCaptionTextColour() const override;
    juce::Font getDialogCaptionFont() const override;
    juce::Font getPrimaryHeaderFont() const override;
    juce::Colour getPrimaryHeaderColour() const override;
    bool getUnderlinePrimaryHeader() const override;
    juce::Font getSecondaryHeaderFont() const override;
    juce::Colour getSecondaryHeaderColour() const override;
    bool getCapitalizeSecondaryHeaders() const override;
    juce::Font getTertiaryHeaderFont() const override;
    juce::Colour getTertiaryHeaderColour() const override;
    juce::Colour getListEntryBackgroundFillColour() const override;
    juce::Colour getListEntryBackgroundStrokeColour() const override;
    juce::Colour getListEntryBackgroundOverFillColour() const override;
    juce::Colour getListEntryBackgroundOverStrokeColour() const override;
    juce::Colour getListEntryBackgroundOnFillColour() const override;
    juce::Colour getListEntryBackgroundOnStrokeColour() const override;
    juce::Colour getListEntryBackgroundPlayingFillColour() const override;
    juce::Colour getListEntryBackgroundPlayingStrokeColour() const override;
    int getTableHeaderHeight() const override;
    int getTableRowHeight() const override;
    juce::Font getTableHeaderFont() const override;
    float getTableHeaderFontSize() const override;
    juce::Colour getTableHeaderTextColour() const override;
    juce::Colour getTableHeaderBackgroundColour() const override;
    juce::Colour getTableHeaderOverBackgroundColour() const override;
    juce::Colour getTableHeaderDownBackgroundColour() const override;
    juce::Colour getTableHeaderVerticalSeparatorColour() const override;
    juce::Colour getTableHeaderHorizontalSeparatorColour() const override;
    juce::Colour getTableHeaderSortArrowColour() const override;
    bool getCapitalizeTableHeaders() const override;
    juce::Colour getNavigationEntryBackgroundStrokeColour() const override;
    juce::Colour getNavigationEntryBackgroundFillColour() const override;
    juce::Colour getNavigationEntryOverBackgroundStrokeColour() const override;
    juce::Colour getNavigationEntryOverBackgroundFillColour() const override;
    juce::Colour getNavigationEntryDownBackgroundStrokeColour() const override;
    juce::Colour getNavigationEntryDownBackgroundFillColour() const override;
    juce::Colour getNavigationEntryOnBackgroundStrokeColour() const override;
    juce::Colour getNavigationEntryOnBackgroundFillColour() const override;
    juce::Colour getNavigationEntryOnOverBackgroundStrokeColour() const override;
    juce::Colour getNavigationEntryOnOverBackgroundFillColour() const override;
    juce::Colour getNavigationEntryOnDownBackgroundStrokeColour() const override;
    juce::Colour getNavigationEntryOnDownBackgroundFillColour() const override;
    juce::Colour getBackgroundColor() const override;
    juce::Colour getBackgroundColour2() const override;
    juce::Colour getPrimaryTextColor() const override;
    juce::Colour getSecondaryTextColor() const override;
    juce::Colour getHighlightTextColour() const override;
    juce::Colour getHighlightBackgroundColour() const override;
    juce::Colour getNowPlayingBackgroundColour() const override;
    juce::Colour getNowPlayingSeparatorColour() const override;
    juce::Colour getSeparatorColour() const override;
    juce::Colour getTextEditorTextColour() const override;
    juce::Colour getTextEditorPlaceholderColour() const override;
    juce::Colour getCaretColour() const override;
    juce::Colour getScrollbarColour() const override;
    juce::Colour getDragAndDropFeedbackColour() const override;
    juce::Colour getPrimaryIconNormalFillColour() const override;
    juce::Colour getPrimaryIconNormalStrokeColour() const override;
    juce::Colour getPrimaryIconOverFillColour() const override;
    juce::Colour getPrimaryIconDownFillColour() const override;
    juce::Colour getPrimaryIconOnNormalStrokeColour() const override;
    juce::Colour getSecondaryIconNormalFillColour() const override;
    juce::Colour getSecondaryIconOverFillColour() const override;
    juce::Colour getSecondaryIconDownFillColour() const override;
    juce::Colour getPlaceholderBackgroundColor() const override;
    juce::Colour getPlaceholderStrokeColor() const override;
    juce::Colour getOverlayMenuBackgroundColor() const override;
    juce::Colour getOverlayMenuStrokeColor() const override;
    int getThreeLinesNavigationEntryHeight() const override;
    int getCaptionNavigationEntryHeight() const override;
    juce::Colour getPrimaryButtonTextColour() const override;
    juce::Colour getPrimaryButtonFillColour() const override;
    juce::Colour getPrimaryButtonStrokeColour() const override;
    juce::Colour getPrimaryButtonOverFillColour() const override;
    juce::Colour getPrimaryButtonOverStrokeColour() const override;
    juce::Colour getPrimaryButtonDownFillColour() const override;
    juce::Colour getPrimaryButtonDownStrokeColour() const override;
    juce::Colour getSecondaryButtonTextColour() const override;
    juce::Colour getSecondaryButtonFillColour() const override;
    juce::Colour getSecondaryButtonStrokeColour() const override;
    juce::Colour getSecondaryButtonOverFillColour() const override;
    juce::Colour getSecondaryButtonOverStrokeColour() const override;
    juce::Colour getSecondaryButtonDownFillColour() const override;
    juce::Colour getSecondaryButtonDownStrokeColour() const override;
};

} // namespace oc
