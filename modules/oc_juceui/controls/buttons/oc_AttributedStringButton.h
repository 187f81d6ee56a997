#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A large button with a bold caption and up to three lines of description; it grows to fit them.
class AttributedStringButton : public juce::Button
{
public:
    explicit AttributedStringButton(const juce::String& name);

    void setCaption(const juce::String& text);
    void setDescription1(const juce::String& text);
    void setDescription2(const juce::String& text);
    void setDescription3(const juce::String& text);

    const juce::Label& getCaptionLabel() const { return caption; }
    const juce::Label& getDescription1Label() const { return description1; }
    const juce::Label& getDescription2Label() const { return description2; }
    const juce::Label& getDescription3Label() const { return description3; }

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;

private:
    void setText(juce::Label& label, const juce::String& text);
    void layout();
    static void place(juce::Label& label, int y);

    juce::Label caption;
    juce::Label description1;
    juce::Label description2;
    juce::Label description3;
};

} // namespace oc
