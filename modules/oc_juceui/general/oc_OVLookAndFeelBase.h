/*
 * Holds one theme's colours, fonts and metrics and turns them into painted JUCE controls and
 * ready-styled kit controls. JUCE calls the overrides itself while its own controls paint; kit
 * components fetch the active theme through of or find and then ask the getters, the kit drawing
 * methods or the prepare methods. The getters are virtual and the drawing code goes through them,
 * so a subclass that changes one answer changes whatever is painted from it. Some colours are
 * looked up by JUCE colour id instead, so a theme has to supply both. Icon drawables asked for
 * under a key are shared through one map.
 */
#pragma once

#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVThemePalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <string>

namespace oc
{

// Forward declarations are enough because the methods below take these classes by reference. A
// source file that calls into one of them has to include its header, as the drawing code does for
// OVButton.
class DrawableTextButton;
class IconLabelButton;
class LabelButton;
class OVButton;
class OVTextButton;
class OVToggleButton;

// The program's look-and-feel: the whole theme as virtual getters, plus stylers that set a control up
// for its role in one call. Components reach it by down-casting getLookAndFeel() and read every colour,
// font and size from it when they paint, or restyle themselves in lookAndFeelChanged. The getters read
// the palette a theme hands over; a theme is its palette.
class OVLookAndFeelBase : public juce::LookAndFeel_V2
{
public:
    // Explicit, so that a ThemePalette is never turned into a look-and-feel by an implicit
    // conversion. The members that hold colours, fonts and metrics are values, not references to
    // the palette.
    explicit OVLookAndFeelBase(const ThemePalette& palette);
    // JUCE does not own the look-and-feel set on a component or as the default. Whoever owns this
    // object must point them elsewhere before destroying it.
    ~OVLookAndFeelBase() override;

    // The active theme of a component; throws std::bad_cast for a foreign look-and-feel.
    static OVLookAndFeelBase& of(juce::Component& component);
    // The same, or null for a foreign look-and-feel.
    static OVLookAndFeelBase* find(juce::Component& component);

    // JUCE overrides, in the order of LookAndFeel_V2.
    bool areScrollbarButtonsVisible() override;
    // The thumb's start and size are pixels along the bar's long axis: y values for a vertical
    // bar, x values for a horizontal one.
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                       int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font& font) override;
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isMouseOver, bool isButtonDown) override;
    // Gives the regular text font whatever the button height, so tall text buttons do not get
    // larger text. drawButtonText asks this method for its font, so a subclass that overrides it
    // also changes the indents worked out from that font.
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
    void drawButtonText(juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool isButtonDown) override;
    // Draws its box through the virtual drawTickBox, so a subclass can replace the box alone and
    // keep the label's layout.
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
    // JUCE paints the header background first and then each column on top, with the origin moved
    // to that column's left edge. The separators therefore belong to the background, and a column
    // draws nothing but its arrow and name.
    void drawTableHeaderBackground(juce::Graphics& g, juce::TableHeaderComponent& header) override;
    void drawTableHeaderColumn(juce::Graphics& g, juce::TableHeaderComponent& header, const juce::String& name,
                               int columnId, int width, int height, bool isMouseOver, bool isMouseDown,
                               int columnFlags) override;
    void drawCallOutBoxBackground(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                  juce::Image& cachedImage) override;

    // The colour of a role of the theme's palette.
    juce::Colour getThemeColour(ThemeColour role) const;
    // A font of the theme's palette, sized in points.
    juce::Font getThemeFont(ThemeFont role) const;

    // The panel passes itself so that its colour 0x1a00200 is looked up on it.
    virtual void drawMainBackground(juce::Component& panel, juce::Graphics& g, int width, int height, bool useImage,
                                    const juce::Image& image);
    // Takes its colours from the button and not from the getters here, so one theme can show
    // primary and secondary buttons through the same method. How a button looks is decided by what
    // was set on it beforehand.
    virtual void drawOVButton(juce::Graphics& g, OVButton& button, bool isMouseOver, bool isButtonDown);

    // A window that uses the system's title bar does not go through drawDocumentWindowTitleBar.
    // The title bar colours still matter then, because the menu bar and the slider thumbs borrow
    // some of them.
    virtual bool getUsingNativeTitleBar() const;
    virtual int getTitleBarHeight() const;
    // Fills the menu bar as well as the title bar, so the two run into each other without a seam.
    virtual juce::Colour getTitlebarBackgroundColour() const;
    virtual juce::Colour getTitlebarSeparatorColour() const;
    // Also the text colour of menu bar items that are enabled, not under the mouse and not open.
    // It has to stay readable on the title bar background.
    virtual juce::Colour getTitlebarTextColour() const;
    virtual juce::Colour getTitlebarTextColourInactive() const;
    virtual juce::Colour getTitlebarButtonOutlineColour() const;
    // This colour and the mouse-over one below also paint the slider thumb, so a change made for
    // title bar buttons shows on each linear slider.
    virtual juce::Colour getTitlebarButtonNormalFillColour() const;
    virtual juce::Colour getTitlebarButtonMouseOverFillColour() const;
    virtual juce::Colour getTitlebarButtonMouseDownFillColour() const;
    virtual juce::Colour getTitlebarButtonDisabledFillColour() const;

    virtual juce::Colour getRecordingNormalFillColour() const;
    virtual juce::Colour getRecordingOverFillColour() const;
    virtual juce::Colour getRecordingDownFillColour() const;
    virtual juce::Colour getRecordingDisabledFillColour() const;
    // The drawing overrides of this class dim with factors of their own: 0.5 for button text, 0.4
    // for tick boxes and 0.3 for combo boxes. Changing this value does not move those.
    virtual float getDisabledAlpha() const;

    // Two looks, chosen by a flag in the theme's metrics: a pair of fading hair lines, or one
    // plain line in the separator colour.
    virtual void drawDialogTitleSeparator(juce::Graphics& g, int x, int y, int width, int height);
    // Call-out boxes use it too, and derive a contrasting shade from it, so dialogs and call-outs
    // change together.
    virtual juce::Colour getDialogBackgroundColour() const;
    virtual juce::Colour getDialogStrokeColour() const;
    virtual juce::Colour getDialogPrimaryTextColour() const;
    virtual juce::Colour getDialogSecondaryTextColour() const;
    virtual juce::Colour getDialogCaptionTextColour() const;
    virtual juce::Font getDialogCaptionFont() const;

    virtual juce::Font getPrimaryHeaderFont() const;
    virtual juce::Colour getPrimaryHeaderColour() const;
    virtual bool getUnderlinePrimaryHeader() const;
    virtual juce::Font getSecondaryHeaderFont() const;
    virtual juce::Colour getSecondaryHeaderColour() const;
    virtual bool getCapitalizeSecondaryHeaders() const;
    virtual juce::Font getTertiaryHeaderFont() const;
    virtual juce::Colour getTertiaryHeaderColour() const;

    virtual juce::Colour getListEntryBackgroundFillColour() const;
    virtual juce::Colour getListEntryBackgroundStrokeColour() const;
    virtual juce::Colour getListEntryBackgroundOverFillColour() const;
    virtual juce::Colour getListEntryBackgroundOverStrokeColour() const;
    virtual juce::Colour getListEntryBackgroundOnFillColour() const;
    virtual juce::Colour getListEntryBackgroundOnStrokeColour() const;
    virtual juce::Colour getListEntryBackgroundPlayingFillColour() const;
    virtual juce::Colour getListEntryBackgroundPlayingStrokeColour() const;

    virtual int getTableHeaderHeight() const;
    virtual int getTableRowHeight() const;
    virtual juce::Font getTableHeaderFont() const;
    virtual float getTableHeaderFontSize() const;
    virtual juce::Colour getTableHeaderTextColour() const;
    virtual juce::Colour getTableHeaderBackgroundColour() const;
    virtual juce::Colour getTableHeaderOverBackgroundColour() const;
    virtual juce::Colour getTableHeaderDownBackgroundColour() const;
    virtual juce::Colour getTableHeaderVerticalSeparatorColour() const;
    virtual juce::Colour getTableHeaderHorizontalSeparatorColour() const;
    virtual juce::Colour getTableHeaderSortArrowColour() const;
    // drawTableHeaderColumn draws a name exactly as it receives it, so the letters must be in the
    // wanted case before the name reaches the header.
    virtual bool getCapitalizeTableHeaders() const;

    // The area is a non-const reference: a temporary rectangle cannot be passed, and a caller
    // should not count on the variable being unchanged after the call.
    virtual void drawNavigationEntryBackground(juce::Graphics& g, juce::Rectangle<int>& area, bool isMouseOver,
                                               bool isButtonDown, bool isOn);
    virtual juce::Colour getNavigationEntryBackgroundStrokeColour() const;
    virtual juce::Colour getNavigationEntryBackgroundFillColour() const;
    virtual juce::Colour getNavigationEntryOverBackgroundStrokeColour() const;
    // Also fills a search field that has the focus, see fillHighlightedTextEditorBackground.
    // Without the focus the field takes getBackgroundColor.
    virtual juce::Colour getNavigationEntryOverBackgroundFillColour() const;
    virtual juce::Colour getNavigationEntryDownBackgroundStrokeColour() const;
    virtual juce::Colour getNavigationEntryDownBackgroundFillColour() const;
    virtual juce::Colour getNavigationEntryOnBackgroundStrokeColour() const;
    virtual juce::Colour getNavigationEntryOnBackgroundFillColour() const;
    virtual juce::Colour getNavigationEntryOnOverBackgroundStrokeColour() const;
    virtual juce::Colour getNavigationEntryOnOverBackgroundFillColour() const;
    virtual juce::Colour getNavigationEntryOnDownBackgroundStrokeColour() const;
    virtual juce::Colour getNavigationEntryOnDownBackgroundFillColour() const;

    virtual juce::Colour getBackgroundColor() const;
    virtual juce::Colour getBackgroundColour2() const;
    virtual juce::Colour getPrimaryTextColor() const;
    virtual juce::Colour getSecondaryTextColor() const;
    virtual juce::Colour getHighlightTextColour() const;
    // Beyond highlighted text, this paints the filled part of a horizontal slider and, brightened
    // by 0.4, the outline of a search field.
    virtual juce::Colour getHighlightBackgroundColour() const;
    virtual juce::Colour getNowPlayingBackgroundColour() const;
    virtual juce::Colour getNowPlayingSeparatorColour() const;
    virtual juce::Colour getFavoriteBackgroundColour() const;
    // Used for the plain dialog separator, the scrollbar thumb's outline and, with its alpha
    // replaced by 0.2, the edge of popup menus. An alpha chosen here is therefore lost in the
    // popup menu but kept in the other two.
    virtual juce::Colour getSeparatorColour() const;

    virtual juce::Colour getTextEditorTextColour() const;
    virtual juce::Colour getTextEditorPlaceholderColour() const;
    virtual juce::Colour getCaretColour() const;
    virtual juce::Colour getScrollbarColour() const;
    virtual juce::Colour getDragAndDropFeedbackColour() const;

    virtual juce::Colour getPrimaryIconNormalFillColour() const;
    // The colour of tick boxes and their ticks, which darken it under the mouse and fade it when
    // disabled.
    virtual juce::Colour getPrimaryIconNormalStrokeColour() const;
    virtual juce::Colour getPrimaryIconOverFillColour() const;
    virtual juce::Colour getPrimaryIconDownFillColour() const;
    virtual juce::Colour getPrimaryIconOnNormalStrokeColour() const;
    virtual juce::Colour getSecondaryIconNormalFillColour() const;
    virtual juce::Colour getSecondaryIconOverFillColour() const;
    virtual juce::Colour getSecondaryIconDownFillColour() const;

    virtual juce::Colour getPrimaryButtonTextColour() const;
    // The primary fills and strokes are also what a plain JUCE button shows while its toggle state
    // is on. The secondary ones below are its look while the state is off.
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
    // A pressed tick box also starts from the down stroke declared after this fill and darkens it
    // twice, so that stroke serves more than buttons.
    virtual juce::Colour getSecondaryButtonDownFillColour() const;
    virtual juce::Colour getSecondaryButtonDownStrokeColour() const;

    virtual juce::Colour getPlaceholderBackgroundColor() const;
    virtual juce::Colour getPlaceholderStrokeColor() const;
    virtual juce::Colour getOverlayMenuBackgroundColor() const;
    virtual juce::Colour getOverlayMenuStrokeColor() const;

    virtual juce::Font getTextFont() const;
    // The shared font of text buttons, toggle buttons, combo boxes and popup menus. Its height
    // also sets the size of a toggle button's tick box, so a larger font makes the box grow with
    // the label.
    virtual juce::Font getRegularTextFont() const;
    virtual juce::Font getRegularBigTextFont() const;
    // Alert windows show their message in this font and their remaining text in the tiny one
    // below.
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
    // A subclass that overrides just one of the two createIcon overloads hides the other from
    // calls made through the subclass type, unless it adds a using declaration. The same holds for
    // the overloaded fitting methods further down.
    virtual std::unique_ptr<juce::Drawable> createIcon(const juce::String& name, const juce::Colour& fill,
                                                       const juce::Colour& stroke);

    virtual int getThreeLinesNavigationEntryHeight() const;
    virtual int getCaptionNavigationEntryHeight() const;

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
    // The results come back through width and height, so both must be variables of the caller;
    // maxWidth is passed by value.
    virtual void getDimensionsToFit(const juce::Label& label, int maxWidth, int& width, int& height);

    // The row background of tables and lists; selected beats playing beats mouse over, no flag draws nothing.
    void drawListEntryBackground(juce::Graphics& g, const juce::Rectangle<int>& area, bool isMouseOver, bool isSelected,
                                 bool isPlaying, const juce::Colour& playingFill, const juce::Colour& playingStroke,
                                 const juce::Colour& selectedFill, const juce::Colour& selectedStroke);
    // The two halves of a search field: the fill follows the focus, the accent outline does not.
    void fillHighlightedTextEditorBackground(juce::Graphics& g, int width, int height, juce::TextEditor& editor);
    // Takes the same width and height as the fill above, because both build the same box one pixel
    // inside them. Given different sizes, the fill and the outline would no longer meet at the
    // corners.
    void drawHighlightedTextEditorOutline(juce::Graphics& g, int width, int height, juce::TextEditor& editor);
    void drawHeaderButtonPanel(juce::Graphics& g, const juce::Rectangle<int>& area, const juce::Colour& outline,
                               const juce::Colour& gradientStart, const juce::Colour& gradientStop);
    // One row per pixel, interpolated from top to bottom.
    void fillRectVerticalGradient(juce::Graphics& g, const juce::Rectangle<int>& area, const juce::Colour& top,
                                  const juce::Colour& bottom);
    // The size is fixed in code and the method is not virtual, so neither a palette nor a subclass
    // changes the title font that drawDocumentWindowTitleBar uses.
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
    // Drawing code reads several colours with findColour and a JUCE id, for example the scrollbar
    // thumb, the popup menu background and the button text. Those ids have to be set on the
    // look-and-feel for a theme to reach them; a getter alone does not.
    void setJuceColours(const ThemePalette& palette);

    // Indexed by the numeric value of a ThemeColour. count gives the size, so it must stay the
    // last enumerator and the roles must run from 0 without explicit gaps; a role placed after
    // count would index past the end.
    std::array<juce::Colour, static_cast<std::size_t>(ThemeColour::count)> colours;
    // Indexed by ThemeFont under the same rule as the colours. It stores specs, not finished
    // juce::Font objects.
    std::array<ThemeFontSpec, static_cast<std::size_t>(ThemeFont::count)> fonts;
    // Besides sizes it carries switches the drawing code reads, such as whether a background image
    // may be shown and whether the dialog separator fades.
    ThemeMetrics metrics;
    // The map holds a share of each drawable, so an entry stays alive when the last control using
    // it is gone, and a control that still holds one keeps it alive beyond the map.
    std::map<std::string, std::shared_ptr<juce::Drawable>> drawableCache;

    // Components refer to a look-and-feel by its address, so a copy would be a second theme object
    // that none of them use.
    JUCE_DECLARE_NON_COPYABLE(OVLookAndFeelBase)
};

} // namespace oc
