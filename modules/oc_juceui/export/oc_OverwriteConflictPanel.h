#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_juceui/controls/buttons/oc_AttributedStringButton.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The question when an export's target exists: replace it, keep it, or keep both under a new name, for this
// track or for all that follow. Ends its dialog window with 1/2 (overwrite), 3/4 (keep existing), 5/6 (keep
// both; the even codes with "Always use the selected action") or 0 (cancel).
class OverwriteConflictPanel : public juce::Component, private juce::Button::Listener
{
public:
    OverwriteConflictPanel(const File& source, const File& target);

    const juce::AttributedString& getMessage() const { return message; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked(juce::Button* button) override;
    void prepareAnswer(AttributedStringButton& button, int focusOrder, const juce::String& caption);
    juce::TextLayout messageLayout() const;

    File source;
    File target;
    AttributedStringButton overwriteButton { "Overwrite" };
    AttributedStringButton keepExistingButton { "Keep Existing" };
    AttributedStringButton keepBothButton { "Keep Both" };
    OVTextButton cancelButton { "Cancel Button" };
    juce::ToggleButton alwaysToggle;
    juce::AttributedString message;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OverwriteConflictPanel)
};

} // namespace oc
