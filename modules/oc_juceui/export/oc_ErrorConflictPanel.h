#pragma once

#include "oc_basics/files/oc_File.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The question when a track failed to export: retry it (1), skip it (2), skip every failed track (3) or
// cancel the export (0).
class ErrorConflictPanel : public juce::Component, private juce::Button::Listener
{
public:
    ErrorConflictPanel(const File& source, const File& target);

    const juce::AttributedString& getMessage() const { return message; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked(juce::Button* button) override;

    File source;
    File target;
    juce::TextButton retryButton;
    juce::TextButton skipButton;
    juce::TextButton skipAllButton;
    juce::TextButton cancelButton;
    juce::AttributedString message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ErrorConflictPanel)
};

} // namespace oc
