#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class OVTextButton;

// The styling the station and feedback forms share.
namespace DialogForm
{

// Examples shown in empty station fields.
inline constexpr const char* exampleStationName = "Example Radio";
inline constexpr const char* exampleHomepage = "https://www.example.com";
inline constexpr const char* exampleStream = "https://stream.example.com/128.pls";

// A field caption: left-aligned, vertically centred, in the dialog's text colour.
void styleFieldLabel(juce::Component& form, juce::Label& label);
// A single-line field that leaves Escape and Return to the dialog; the placeholder is shown while it is empty.
void styleLineEditor(juce::Component& form, juce::TextEditor& editor, const juce::String& placeholder = {});
// A multi-line field with word wrap in which Return starts a new line.
void styleTextArea(juce::Component& form, juce::TextEditor& editor);
void styleButton(juce::Component& form, OVTextButton& button);
// The window around the form takes the dialog background again.
void restyleWindow(juce::Component& form);
// Ends the modal run of the dialog window around the component; false when there is none.
bool endDialog(juce::Component& content, int result);

} // namespace DialogForm

} // namespace oc
