/*
 * Three kinds of control for a ButtonStrip, each both a JUCE component and an implementation of
 * the strip's item interface. Through that interface the strip asks for a size, sets the bounds,
 * switches narrow mode and reports the group's mouse state. Every item carries its own flag for
 * staying visible in narrow mode, and the strip leaves hidden items out of its layout.
 */
#pragma once

#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/buttonstrip/oc_ButtonStrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A text item of a strip, styled for the title bar.
class ButtonStripLabelButton : public LabelButton, public ButtonStrip::IButtonStripItemComponent
{
public:
    ButtonStripLabelButton(const juce::String& name, const juce::String& tooltip);

    void lookAndFeelChanged() override;

    void setOwner(ButtonStrip* strip) override { owner = strip; }
    void setNewBounds(int x, int y, int width, int height) override { setBounds(x, y, width, height); }
    bool getItemSize(int height, bool narrow, int& size) override;
    // Shown unless the strip is narrow and the flag is off. This sets visibility outright, so it
    // also brings back an item hidden by other code.
    void setNarrowVisibility(bool narrow) override { setVisible(visibleWhenNarrow || !narrow); }
    void onMouseIsOverGroupChanged(bool isOver) override;

    // Takes effect when setNarrowVisibility next runs, not on assignment.
    bool visibleWhenNarrow = true;

private:
    void applyTheme();

    ButtonStrip* owner = nullptr;
    // Last state heard from the strip, kept to skip repeated notices.
    bool mouseIsOverGroup = false;
};

// A round window-control button whose glyph shows only while the mouse is over its strip.
class ButtonStripTitlebarButton : public juce::Button, public ButtonStrip::IButtonStripItemComponent
{
public:
    // Passed to the constructor as an int; a value outside this list has an empty shape.
    enum Glyph
    {
        closeGlyph = 0,
        minimiseGlyph = 1,
        maximiseGlyph = 2,
        switchWindowGlyph = 3,
        noGlyph = 4,
    };

    // Shape 0 is a circle, any other a rounded rectangle.
    ButtonStripTitlebarButton(const juce::String& name, int shape, int glyph);

    // Only stores the colour; setIsFillVisible decides whether it is painted.
    void setFillColour(const juce::Colour& colour) { fillColour = colour; }
    void setOutlineColour(const juce::Colour& colour) { outlineColour = colour; }
    void setIsFillVisible(bool visible);
    // True also while the mouse is over a neighbouring item, unlike the button's own hover state.
    bool isMouseOverGroup() const { return mouseIsOverGroup; }

    // Shapes lie in a unit square, with the thickness as a fraction of its side.
    static juce::Path getCloseShape(float thickness);
    static juce::Path getMinimizeShape(float thickness);
    static juce::Path getMaximizeShape(float thickness);
    static juce::Path getSwitchWindowShape(float thickness);

    void setOwner(ButtonStrip* strip) override { owner = strip; }
    void setNewBounds(int x, int y, int width, int height) override { setBounds(x, y, width, height); }
    bool getItemSize(int height, bool narrow, int& size) override;
    void setNarrowVisibility(bool narrow) override { setVisible(visibleWhenNarrow || !narrow); }
    void onMouseIsOverGroupChanged(bool isOver) override;

    bool visibleWhenNarrow = true;

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    juce::Path getGlyphShape() const;

    bool fillVisible = false;
    bool mouseIsOverGroup = false;
    int shape;
    int glyph;
    // Transparent until set, so a button without colours shows neither fill nor outline.
    juce::Colour fillColour { juce::Colours::transparentBlack };
    juce::Colour outlineColour { juce::Colours::transparentBlack };
    ButtonStrip* owner = nullptr;
};

// A thin gradient line between groups of strip items; without its line it is only a gap.
class VerticalSeparator : public juce::Button, public ButtonStrip::IButtonStripItemComponent
{
public:
    explicit VerticalSeparator(bool lineVisible);

    void lookAndFeelChanged() override { repaint(); }

    void setOwner(ButtonStrip*) override {}
    void setNewBounds(int x, int y, int width, int height) override { setBounds(x, y, width, height); }
    bool getItemSize(int height, bool narrow, int& size) override;
    void setNarrowVisibility(bool narrow) override { setVisible(visibleWhenNarrow || !narrow); }
    void onMouseIsOverGroupChanged(bool) override {}

    bool visibleWhenNarrow = true;

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    bool lineVisible;
};

} // namespace oc
