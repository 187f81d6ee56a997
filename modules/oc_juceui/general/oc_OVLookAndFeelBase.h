#pragma once

#include "oc_juceui/general/oc_OVIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace oc
{

class DrawableTextButton;
class IconLabelButton;
class LabelButton;
class OVButton;
class OVTextButton;
class OVToggleButton;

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
    // The same, or null for a foreign look-and-feel.
    static OVLookAndFeelBase* find(juce::Component& component);

    // JUCE overrides, in the order of LookAndFeel_V2.
    bool areScrollbarButtonsVisible() override;
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOver, bool isButtonDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;
    void drawToggleButton(juce::Graphics& g, juce::ToggleButton& button, bool isMouseOver, bool isButtonDown) override;
    void drawTickBox(juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                     bool isEnabled, bool isMouseOver, bool isButtonDown) override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    void drawAlertBox(juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                      juce::TextLayout& textLayout) override;
    void drawTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground(juce::Graphics& g, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent& bar) override;
    void drawMenuBarItem(juce::Graphics& g, int width, int height, int index, const juce::String& text,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar,
                         juce::MenuBarComponent& bar) override;
    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    void drawLinearSliderBackground(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                                    juce::Slider& slider) override;
    void drawLinearSliderThumb(juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
    void drawResizableFrame(juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border) override;
    void fillResizableWindowBackground(juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border,
                                       juce::ResizableWindow& window) override;
    void drawResizableWindowBorder(juce::Graphics& g, int width, int height, const juce::BorderSize<int>& border,
                                   juce::ResizableWindow& window) override;
    void drawDocumentWindowTitleBar(juce::DocumentWindow& window, juce::Graphics& g, int width, int height,
                                    int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                    bool drawTitleTextOnLeft) override;
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& name,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;

    // The panel passes itself so that its colour 0x1a00200 is looked up on it.
    virtual void drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height, bool useImage,
                                    const juce::Image& image) = 0;
    virtual void drawOVButton(juce::Graphics& g, OVButton& button, bool isMouseOver, bool isButtonDown);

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

    virtual void prepareSecondaryToggleButton(OVToggleButton& button, const juce::Font& font);
    virtual void preparePrimaryTextButton(OVTextButton& button, const juce::Font& font);
    virtual void preparePrimaryButton(OVButton& button);
    // Four drawables cached under key + a state suffix; the icon function gets the state colour twice.
    virtual void prepareOverlayButton(IconLabelButton& button, OVIcons::IconFunction iconFunction, juce::Colour normal,
                                      juce::Colour over, juce::Colour down, juce::Colour disabled,
                                      const std::string& cacheKey);
    virtual void prepareSecondaryTextButton(OVTextButton& button, const juce::Font& font);
    // The on state of the button gets the primary look.
    virtual void prepareSecondaryButton(OVButton& button);
    virtual void prepareTitleLabelButton(LabelButton& button);
    virtual void prepareLabelButton(LabelButton& button, const juce::Font& font, const juce::Colour& colour);
    virtual void prepareDialogHeaderLabel(juce::Label& label);
    virtual void prepareTitleLabel(juce::Label& label);
    virtual void prepareLabel(juce::Label& label, const juce::Font& font, const juce::Colour& colour);
    virtual void prepareEditor(juce::TextEditor& editor, const juce::Font& font);
    virtual void prepareFavoriteButton(DrawableTextButton& button, bool isFavorite);
    virtual void preparePlayButton(DrawableTextButton& button, bool isPlaying);

    virtual int getWidthToFitText(const LabelButton& button);
    virtual int getWidthToFitText(const juce::Label& label);
    virtual int getHeightToFitText(const LabelButton& button);
    virtual int getHeightToFitText(const juce::Label& label);
    // Width without the left and right border, height with the top and bottom border.
    virtual void getDimensionsToFit(const LabelButton& button, int maxWidth, int& width, int& height);
    virtual void getDimensionsToFit(const juce::Label& label, int maxWidth, int& width, int& height);

    // The row background of tables and lists; selected beats playing beats mouse over, no flag draws nothing.
    void drawListEntryBackground(juce::Graphics& g, const juce::Rectangle<int>& area, bool isMouseOver, bool isSelected,
                                 bool isPlaying, const juce::Colour& playingFill, const juce::Colour& playingStroke,
                                 const juce::Colour& selectedFill, const juce::Colour& selectedStroke);
    // The two halves of a search field: the fill follows the focus, the accent outline does not.
    void fillHighlightedTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor);
    void drawHighlightedTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor);
    void drawHeaderButtonPanel(juce::Graphics& g, const juce::Rectangle<int>& area, const juce::Colour& outline,
                               const juce::Colour& gradientStart, const juce::Colour& gradientStop);
    // One row per pixel, interpolated from top to bottom.
    void fillRectVerticalGradient(juce::Graphics& g, const juce::Rectangle<int>& area, const juce::Colour& top,
                                  const juce::Colour& bottom);
    juce::Font getTitlebarFont() const;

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
