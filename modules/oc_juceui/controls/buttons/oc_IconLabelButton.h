#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

// An icon with its caption below it, each in the colour and drawable of the button's state.
class IconLabelButton : public juce::Button
{
public:
    IconLabelButton(const juce::String& name, const juce::String& tooltip);

    void setFont(const juce::Font& font);
    const juce::Font& getFont() const { return font; }
    void setColours(juce::Colour normal, juce::Colour over, juce::Colour down, juce::Colour disabled);
    // Keeps copies; the caller keeps its drawables.
    void setIcons(const juce::Drawable* normal, const juce::Drawable* over, const juce::Drawable* down,
                  const juce::Drawable* disabled);

    // The colour of the caption in a state; disabled wins over the others.
    juce::Colour getStateColour(bool isMouseOver, bool isButtonDown) const { return stateFor(isMouseOver, isButtonDown).colour; }

    static constexpr int iconSize = 30;
    static constexpr int captionGap = 4;

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    struct State
    {
        juce::Colour colour;
        std::unique_ptr<juce::Drawable> icon;
    };
    const State& stateFor(bool isMouseOver, bool isButtonDown) const;

    juce::Font font { 15.0f };
    State normalState, overState, downState, disabledState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(IconLabelButton)
};

} // namespace oc
