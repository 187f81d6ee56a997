#pragma once

#include "oc_juceui/general/oc_OVIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace oc
{

// The program's look-and-feel: the whole theme as virtual getters, plus stylers that set a control up
// for its role in one call. Components reach it by down-casting getLookAndFeel() and read every colour,
// font and size from it when they paint, or restyle themselves in lookAndFeelChanged.
class OVLookAndFeelBase : public juce::LookAndFeel_V2
{
public:
    OVLookAndFeelBase();
    ~OVLookAndFeelBase() override;

    // The active theme of a component; throws std::bad_cast for a foreign look-and-feel.
    static OVLookAndFeelBase& of(juce::Component& component);

    // JUCE overrides of this part of the base.
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;

    // The panel passes itself so that its colour 0x1a00200 is looked up on it.
    virtual void drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height, bool useImage,
                                    const juce::Image& image) = 0;

    virtual bool getUsingNativeTitleBar() const;
    virtual int getTitleBarHeight() const;
    virtual juce::Colour getTitlebarBackgroundColour() const = 0;
    virtual juce::Colour getTitlebarSeparatorColour() const = 0;
    virtual juce::Colour getTitlebarTextColour() const = 0;
    virtual juce::Colour getTitlebarTextColourInactive() const = 0;
    virtual juce::Colour getTitlebarButtonOutlineColour() const = 0;
    virtual juce::Colour getTitlebarButtonNormalFillColour() const = 0;
    virtual juce::Colour getTitlebarButtonMouseOverFillColour() const = 0;
    virtual juce::Colour getTitlebarButtonMouseDownFillColour() const = 0;
    virtual juce::Colour getTitlebarButtonDisabledFillColour() const;

    virtual juce::Colour getRecordingNormalFillColour() const = 0;
    virtual juce::Colour getRecordingOverFillColour() const = 0;
    virtual juce::Colour getRecordingDownFillColour() const = 0;
    virtual juce::Colour getRecordingDisabledFillColour() const = 0;
    virtual float getDisabledAlpha() const = 0;

    virtual void drawDialogTitleSeparator(juce::Graphics& g, int x, int y, int width, int height) = 0;
    virtual juce::Colour getDialogBackgroundColour() const = 0;
    virtual juce::Colour getDialogStrokeColour() const = 0;
    virtual juce::Colour getDialogPrimaryTextColour() const = 0;
    virtual juce::Colour getDialogSecondaryTextColour() const = 0;
    virtual juce::Colour getDialogCaptionTextColour() const = 0;
    virtual juce::Font getDialogCaptionFont() const = 0;

    virtual juce::Font getPrimaryHeaderFont() const = 0;
    virtual juce::Colour getPrimaryHeaderColour() const = 0;
    virtual bool getUnderlinePrimaryHeader() const = 0;
    virtual juce::Font getSecondaryHeaderFont() const = 0;
    virtual juce::Colour getSecondaryHeaderColour() const = 0;
    virtual bool getCapitalizeSecondaryHeaders() const = 0;
    virtual juce::Font getTertiaryHeaderFont() const = 0;
    virtual juce::Colour getTertiaryHeaderColour() const = 0;

    virtual juce::Colour getListEntryBackgroundFillColour() const = 0;
    virtual juce::Colour getListEntryBackgroundStrokeColour() const = 0;
    virtual juce::Colour getListEntryBackgroundOverFillColour() const = 0;
    virtual juce::Colour getListEntryBackgroundOverStrokeColour() const = 0;
    virtual juce::Colour getListEntryBackgroundOnFillColour() const = 0;
    virtual juce::Colour getListEntryBackgroundOnStrokeColour() const = 0;
    virtual juce::Colour getListEntryBackgroundPlayingFillColour() const = 0;
    virtual juce::Colour getListEntryBackgroundPlayingStrokeColour() const = 0;

    virtual int getTableHeaderHeight() const = 0;
    virtual int getTableRowHeight() const = 0;
    virtual juce::Font getTableHeaderFont() const = 0;
    virtual float getTableHeaderFontSize() const = 0;
    virtual juce::Colour getTableHeaderTextColour() const = 0;
    virtual juce::Colour getTableHeaderBackgroundColour() const = 0;
    virtual juce::Colour getTableHeaderOverBackgroundColour() const = 0;
    virtual juce::Colour getTableHeaderDownBackgroundColour() const = 0;
    virtual juce::Colour getTableHeaderVerticalSeparatorColour() const = 0;
    virtual juce::Colour getTableHeaderHorizontalSeparatorColour() const = 0;
    virtual juce::Colour getTableHeaderSortArrowColour() const = 0;
    virtual bool getCapitalizeTableHeaders() const = 0;

    virtual void drawNavigationEntryBackground(juce::Graphics& g, juce::Rectangle<int>& area, bool isMouseOver,
                                               bool isButtonDown, bool isOn);
    virtual juce::Colour getNavigationEntryBackgroundStrokeColour() const = 0;
    virtual juce::Colour getNavigationEntryBackgroundFillColour() const = 0;
    virtual juce::Colour getNavigationEntryOverBackgroundStrokeColour() const = 0;
    virtual juce::Colour getNavigationEntryOverBackgroundFillColour() const = 0;
    virtual juce::Colour getNavigationEntryDownBackgroundStrokeColour() const = 0;
    virtual juce::Colour getNavigationEntryDownBackgroundFillColour() const = 0;
    virtual juce::Colour getNavigationEntryOnBackgroundStrokeColour() const = 0;
    virtual juce::Colour getNavigationEntryOnBackgroundFillColour() const = 0;
    virtual juce::Colour getNavigationEntryOnOverBackgroundStrokeColour() const = 0;
    virtual juce::Colour getNavigationEntryOnOverBackgroundFillColour() const = 0;
    virtual juce::Colour getNavigationEntryOnDownBackgroundStrokeColour() const = 0;
    virtual juce::Colour getNavigationEntryOnDownBackgroundFillColour() const = 0;

    virtual juce::Colour getBackgroundColor() const = 0;
    virtual juce::Colour getBackgroundColour2() const = 0;
    virtual juce::Colour getPrimaryTextColor() const = 0;
    virtual juce::Colour getSecondaryTextColor() const = 0;
    virtual juce::Colour getHighlightTextColour() const = 0;
    virtual juce::Colour getHighlightBackgroundColour() const = 0;
    virtual juce::Colour getNowPlayingBackgroundColour() const = 0;
    virtual juce::Colour getNowPlayingSeparatorColour() const = 0;
    virtual juce::Colour getFavoriteBackgroundColour() const;
    virtual juce::Colour getSeparatorColour() const = 0;

    virtual juce::Colour getTextEditorTextColour() const = 0;
    virtual juce::Colour getTextEditorPlaceholderColour() const = 0;
    virtual juce::Colour getCaretColour() const = 0;
    virtual juce::Colour getScrollbarColour() const = 0;
    virtual juce::Colour getDragAndDropFeedbackColour() const = 0;

    virtual juce::Colour getPrimaryIconNormalFillColour() const = 0;
    virtual juce::Colour getPrimaryIconNormalStrokeColour() const = 0;
    virtual juce::Colour getPrimaryIconOverFillColour() const = 0;
    virtual juce::Colour getPrimaryIconDownFillColour() const = 0;
    virtual juce::Colour getPrimaryIconOnNormalStrokeColour() const = 0;
    virtual juce::Colour getSecondaryIconNormalFillColour() const = 0;
    virtual juce::Colour getSecondaryIconOverFillColour() const = 0;
    virtual juce::Colour getSecondaryIconDownFillColour() const = 0;

    virtual juce::Colour getPrimaryButtonTextColour() const;
    virtual juce::Colour getPrimaryButtonFillColour() const;
    virtual juce::Colour getPrimaryButtonStrokeColour() const;
    virtual juce::Colour getPrimaryButtonOverFillColour() const;
    virtual juce::Colour getPrimaryButtonOverStrokeColour() const;
    virtual juce::Colour getPrimaryButtonDownFillColour() const;
    virtual juce::Colour getPrimaryButtonDownStrokeColour() const;
    virtual juce::Colour getSecondaryButtonTextColour() const;
    virtual juce::Colour getSecondaryButtonFillColour() const;
    virtual juce::Colour getSecondaryButtonStrokeColour() const;
    virtual juce::Colour getSecondaryButtonOverFillColour() const;
    virtual juce::Colour getSecondaryButtonOverStrokeColour() const;
    virtual juce::Colour getSecondaryButtonDownFillColour() const;
    virtual juce::Colour getSecondaryButtonDownStrokeColour() const;

    virtual juce::Colour getPlaceholderBackgroundColor() const = 0;
    virtual juce::Colour getPlaceholderStrokeColor() const = 0;
    virtual juce::Colour getOverlayMenuBackgroundColor() const = 0;
    virtual juce::Colour getOverlayMenuStrokeColor() const = 0;

    virtual juce::Font getTextFont() const;
    virtual juce::Font getRegularTextFont() const;
    virtual juce::Font getRegularBigTextFont() const;
    virtual juce::Font getRegularSmallTextFont() const;
    virtual juce::Font getRegularTinyTextFont() const;
    virtual juce::Font getBoldRegularTextFont() const;
    virtual juce::Font getBoldBigTextFont() const;
    virtual float getTextFontSize() const;
    virtual float getBigTextFontSize() const;
    virtual float getSmallTextFontSize() const;
    virtual float getTinyTextFontSize() const;

    // Icons by name in the primary icon colours, or in the given ones; the caller owns the drawable.
    virtual std::unique_ptr<juce::Drawable> createIcon(const juce::String& name);
    virtual std::unique_ptr<juce::Drawable> createIcon(const juce::String& name, const juce::Colour& fill,
                                                       const juce::Colour& stroke);

    virtual int getThreeLinesNavigationEntryHeight() const = 0;
    virtual int getCaptionNavigationEntryHeight() const = 0;

    virtual void prepareDialogHeaderLabel(juce::Label& label);
    virtual void prepareTitleLabel(juce::Label& label);
    virtual void prepareLabel(juce::Label& label, const juce::Font& font, const juce::Colour& colour);
    virtual void prepareEditor(juce::TextEditor& editor, const juce::Font& font);

    virtual int getWidthToFitText(const juce::Label& label);
    virtual int getHeightToFitText(const juce::Label& label);
    // Width without the left and right border, height with the top and bottom border.
    virtual void getDimensionsToFit(const juce::Label& label, int maxWidth, int& width, int& height);

    // An icon drawable shared under a key; an empty key builds anew and keeps nothing. A cached key
    // returns its first drawable whatever colours are passed, so callers encode colour states in the key.
    std::shared_ptr<juce::Drawable> createCachedDrawable(OVIcons::IconFunction iconFunction,
                                                         const juce::Colour& colour1, const juce::Colour& colour2,
                                                         const std::string& key);

protected:
    // A font of that height and style, sized in points.
    static juce::Font pointFont(float points, int styleFlags = juce::Font::plain);

private:
    std::map<std::string, std::shared_ptr<juce::Drawable>> drawableCache;

    JUCE_DECLARE_NON_COPYABLE(OVLookAndFeelBase)
};

} // namespace oc
