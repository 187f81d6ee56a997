#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// A label whose editor can hide the caption: with hideTextIfEditing(true) the editor starts from the
// text typed last time, fully selected, and after the commit the caption shows again while the
// owner's listener has already seen the typed text.
class LabelOnDarkBackground : public juce::Label, private juce::Label::Listener
{
public:
    LabelOnDarkBackground(const juce::String& name, const juce::String& text);
    ~LabelOnDarkBackground() override;

    void hideTextIfEditing(bool shouldHide);

protected:
    void editorShown(juce::TextEditor* editor) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void editorAboutToBeHidden(juce::TextEditor* editor) override;

private:
    void labelTextChanged(juce::Label* label) override;

    bool hideTextWhileEditing = false;
    juce::String caption;
    juce::String editText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LabelOnDarkBackground)
};

// Labels that style themselves from the theme at construction and after every theme switch.
class PrimaryTitleLabel : public LabelOnDarkBackground
{
public:
    PrimaryTitleLabel(const juce::String& name, const juce::String& text);
    void lookAndFeelChanged() override;
};

class PrimaryTextLabel : public LabelOnDarkBackground
{
public:
    PrimaryTextLabel(const juce::String& name, const juce::String& text);
    void lookAndFeelChanged() override;
};

class SecondaryTextLabel : public LabelOnDarkBackground
{
public:
    SecondaryTextLabel(const juce::String& name, const juce::String& text);
    void lookAndFeelChanged() override;
};

class TableHeaderLabel : public LabelOnDarkBackground
{
public:
    TableHeaderLabel(const juce::String& name, const juce::String& text);
    void lookAndFeelChanged() override;
};

} // namespace oc
