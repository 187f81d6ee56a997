#pragma once

#include "oc_basics/files/oc_File.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc::ExportConflictText
{

// The heading, then the target's path relative to the export folder and the folder's full path.
juce::AttributedString message(const juce::String& heading, const File& target, const juce::Font& headingFont,
                               juce::Colour headingColour, juce::Colour textColour, const juce::Font& textFont);
// The target's path relative to the export folder.
juce::String relativeToExportFolder(const File& file);
// The message's layout at the width, with balanced line lengths.
juce::TextLayout layout(const juce::AttributedString& text, int width);
// Ends the enclosing dialog window's modal run (or the component's own) with the code.
void endDialog(juce::Component& component, int code);

} // namespace oc::ExportConflictText
