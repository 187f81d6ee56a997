#pragma once

#include "oc_juceui/controls/buttonstrip/oc_ButtonStrip.h"
#include "oc_juceui/general/oc_OVIcons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <string>

namespace oc
{

// The kit's icon button: up to eight drawings (normal, over, down, disabled, each also toggled on) as
// invisible children, of which the current one is shown; a state change fades from one to the next.
class AnimatedButton : public juce::Button, public juce::ChangeListener
{
public:
    explicit AnimatedButton(const juce::String& name);
    ~AnimatedButton() override;

    void setImages(const juce::Drawable* normal, const juce::Drawable* over, const juce::Drawable* down,
                   const juce::Drawable* disabled, const juce::Drawable* normalOn, const juce::Drawable* overOn,
                   const juce::Drawable* downOn, const juce::Drawable* disabledOn);
    void setImages(OVIcons::IconFunction icon, juce::Colour c1, juce::Colour c2, juce::Colour c3, juce::Colour c4,
                   juce::Colour c5, juce::Colour c6, juce::Colour c7, juce::Colour c8);
    void setStrokedImages(OVIcons::IconFunction icon, juce::Colour normal, juce::Colour over, juce::Colour down,
                          juce::Colour disabled);
    void setFilledImages(OVIcons::IconFunction icon, juce::Colour normal, juce::Colour over, juce::Colour down,
                         juce::Colour disabled);
    void setStrokedImages(OVIcons::IconFunction icon);
    void setFilledImages(OVIcons::IconFunction icon);

    void setEdgeIndent(int indent);
    int getEdgeIndent() const { return edgeIndent; }
    void setTransitionLength(int milliseconds) { transitionLength = milliseconds; }
    void setMouseIsOverGroup(bool) {}

    juce::Drawable* getNormalImage() const;
    juce::Drawable* getOverImage() const;
    juce::Drawable* getDownImage() const;
    juce::Drawable* getDisabledImage() const;
    juce::Drawable* getCurrentImage() const;
    // The drawing shown now (may lag the selection rules by nothing: they agree after every state change).
    juce::Drawable* getShownImage() const { return current; }
    // Whether the last icon function was drawn in its stroked form (the state colour in its first slot).
    bool usesStrokedForm() const { return strokedForm; }

    void resized() override;
    void buttonStateChanged() override;
    void enablementChanged() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

protected:
    void paintButton(juce::Graphics&, bool, bool) override {}

private:
    enum Slot
    {
        normalSlot,
        overSlot,
        downSlot,
        disabledSlot,
        normalOnSlot,
        overOnSlot,
        downOnSlot,
        disabledOnSlot,
        slotCount
    };

    juce::Drawable* slot(Slot s) const { return drawings[static_cast<size_t>(s)].get(); }
    void setFilledOrStroked(OVIcons::IconFunction icon, bool stroked, juce::Colour normal, juce::Colour over,
                            juce::Colour down, juce::Colour disabled);
    static void hide(juce::Drawable* drawing);

    std::array<std::unique_ptr<juce::Drawable>, slotCount> drawings;
    juce::Drawable* current = nullptr;
    int edgeIndent = 3;
    int transitionLength = 150;
    bool strokedForm = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AnimatedButton)
};

// An animated button that can stand in a button strip.
class ButtonStripAnimatedButton : public AnimatedButton, public ButtonStrip::IButtonStripItemComponent
{
public:
    explicit ButtonStripAnimatedButton(const juce::String& name);

    void setOwner(ButtonStrip* strip) override { owner = strip; }
    void setNewBounds(int x, int y, int width, int height) override { setBounds(x, y, width, height); }
    bool getItemSize(int height, bool narrow, int& size) override;
    void setNarrowVisibility(bool narrow) override { setVisible(visibleWhenNarrow || !narrow); }
    void onMouseIsOverGroupChanged(bool isOver) override;

    bool visibleWhenNarrow = true;

private:
    ButtonStrip* owner = nullptr;
    bool mouseIsOverGroup = false;
};

// A strip button drawn from one catalogue icon in the theme's title-bar button colours.
class TitlebarButton : public ButtonStripAnimatedButton
{
public:
    TitlebarButton(const juce::String& name, const std::string& iconName);
    TitlebarButton(const juce::String& name, OVIcons::IconFunction icon);

    void updateIcon();
    void lookAndFeelChanged() override { updateIcon(); }

private:
    std::string iconName;
    OVIcons::IconFunction iconFunction = nullptr;
};

} // namespace oc
