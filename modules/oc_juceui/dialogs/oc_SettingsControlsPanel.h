#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The "Controls" page: the three jump lengths in seconds. A valid value is written as it is typed and again
// when the page goes, so that a value typed before OK is in the settings when the window's close stores them.
class SettingsControlsPanel : public juce::Component, private juce::TextEditor::Listener
{
public:
    SettingsControlsPanel();
    ~SettingsControlsPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void textEditorTextChanged(juce::TextEditor& editor) override;
    void writeValues();
    void restyle();

    juce::Label header;
    juce::Label shortCaption;
    juce::TextEditor shortEditor;
    juce::Label mediumCaption;
    juce::TextEditor mediumEditor;
    juce::Label bigCaption;
    juce::TextEditor bigEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsControlsPanel)
};

} // namespace oc
