/*
 * Stacks a caption and three descriptions as child labels down the left of a button and raises the
 * button's height to hold them. Each text setter ends in setText, which lays out all the labels
 * again, so the setters can be called in any order. Only the height adapts, and it never shrinks
 * here; the width stays as the owner set it.
 */
#include "oc_juceui/controls/buttons/oc_AttributedStringButton.h"

#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

AttributedStringButton::AttributedStringButton(const juce::String& name) : juce::Button(name)
{
    // Null under any other look-and-feel; the labels then keep JUCE's own fonts and colours.
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel());
    for (juce::Label* label : { &caption, &description1, &description2, &description3 })
    {
        label->setBorderSize(juce::BorderSize<int>(0));
        label->setJustificationType(juce::Justification::centredLeft);
        label->setMinimumHorizontalScale(0.99f);
        // Lets clicks fall through to the button, which the labels would otherwise cover.
        label->setInterceptsMouseClicks(false, false);
        if (theme != nullptr)
        {
            label->setColour(juce::Label::textColourId, theme->getPrimaryTextColor());
            label->setFont(theme->getRegularTextFont());
        }
        addAndMakeVisible(label);
    }
    // Must follow the loop, which gives all four labels the regular font.
    if (theme != nullptr)
    {
        caption.setFont(theme->getBoldBigTextFont());
        description1.setFont(theme->getRegularTextFont().withPointHeight(10.0f));
    }
}

void AttributedStringButton::setCaption(const juce::String& text)
{
    setText(caption, text);
}
void AttributedStringButton::setDescription1(const juce::String& text)
{
    setText(description1, text);
}
void AttributedStringButton::setDescription2(const juce::String& text)
{
    setText(description2, text);
}
void AttributedStringButton::setDescription3(const juce::String& text)
{
    setText(description3, text);
}

void AttributedStringButton::setText(juce::Label& label, const juce::String& text)
{
    label.setText(text, juce::dontSendNotification);
    layout();
}

void AttributedStringButton::place(juce::Label& label, int y)
{
    const juce::Font font = label.getFont();
    const auto border = label.getBorderSize();
    // Rounded up with 4 pixels to spare: a text 50.3 wide with no border gets 55.
    const int width = juce::roundToInt(std::ceil(font.getStringWidthFloat(label.getText()))) + border.getLeft() +
                      border.getRight() + 4;
    label.setBounds(8, y, width, static_cast<int>(font.getHeight()));
}

void AttributedStringButton::layout()
{
    // With a caption 20 high, description1 sits at 32. If it has text and is 10 high, description2
    // goes to 46, otherwise to 36.
    place(caption, 8);
    int y = caption.getHeight() + 12;
    place(description1, y);
    if (description1.getText().isNotEmpty())
        y += description1.getHeight();
    y += 4;
    if (description2.getText().isNotEmpty())
        place(description2, y);
    y += description2.getHeight();
    place(description3, y);
    if (description3.getText().isNotEmpty())
        y += description3.getHeight();
    y += 8;
    if (getHeight() < y)
        setSize(getWidth(), y);
}

void AttributedStringButton::paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown)
{
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    theme.drawButtonBackground(g, *this, theme.getThemeColour(ThemeColour::lightThemeButtonBackground), isMouseOver,
                               isButtonDown);
}

} // namespace oc
