#pragma once

#include "oc_juceui/general/oc_OVColourIds.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A button that looks like a line of text: links, titles and clickable names.
class LabelButton : public juce::Button
{
public:
    enum ColourIds
    {
        textColourId = labelButtonTextColourId,
    };

    LabelButton(const juce::String& name, const juce::String& tooltip);

    void setFont(const juce::Font& font);
    const juce::Font& getFont() const { return font; }
    void setJustificationType(const juce::Justification& justification);
    juce::Justification getJustificationType() const { return justification; }
    void setBorderSize(juce::BorderSize<int> border);
    juce::BorderSize<int> getBorderSize() const { return border; }
    void setMinimumHorizontalScale(float scale);
    float getMinimumHorizontalScale() const { return minimumHorizontalScale; }

    // Cursor and look only: clicks reach the listeners either way.
    void setClickable(bool clickable);
    bool isClickable() const { return clickable; }

protected:
    void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    void colourChanged() override;

private:
    juce::Justification justification { juce::Justification::centredLeft };
    juce::BorderSize<int> border { 3, 5, 3, 5 };
    float minimumHorizontalScale = 0.7f;
    juce::Font font { 15.0f };
    bool clickable = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelButton)
};

// Label buttons that restyle themselves in the theme's primary or secondary text colour.
class PrimaryTextLabelButton : public LabelButton
{
public:
    PrimaryTextLabelButton(const juce::String& name, const juce::String& tooltip);
    void lookAndFeelChanged() override;
};

class SecondaryTextLabelButton : public LabelButton
{
public:
    SecondaryTextLabelButton(const juce::String& name, const juce::String& tooltip);
    void lookAndFeelChanged() override;
};

} // namespace oc
