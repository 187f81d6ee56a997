#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The search field: a rounded fill that follows the focus and an accent outline that does not.
class HighlightedTextEditor : public juce::TextEditor
{
public:
    explicit HighlightedTextEditor(const juce::String& name = {}, juce::juce_wchar passwordCharacter = 0);

    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;
    void paintOverChildren(juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HighlightedTextEditor)
};

} // namespace oc
