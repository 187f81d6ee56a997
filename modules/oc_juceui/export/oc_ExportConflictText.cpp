/*
 * Provides what the two conflict panels share: the message text, its layout and the way their
 * dialog ends. Both panels build the message once in their constructor, then call layout() with
 * their current width for placing controls and for painting. The export folder is read from the
 * options at each call.
 */
#include "oc_juceui/export/oc_ExportConflictText.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"

namespace oc::ExportConflictText
{

juce::String relativeToExportFolder(const File& file)
{
    return juce::String::fromUTF8(file.getRelativePathFrom(Options::ExportDirectory()).c_str());
}

juce::AttributedString message(const juce::String& heading, const File& target, const juce::Font& headingFont,
                               juce::Colour headingColour, juce::Colour textColour, const juce::Font& textFont)
{
    juce::AttributedString text;
    text.setJustification(juce::Justification::topLeft);
    // The colon and the blank line are added here, so the heading is passed without them.
    text.append(heading + ":\n\n", headingFont, headingColour);
    text.append(Resources::JuceTranslate("File") + ": " + relativeToExportFolder(target) + "\n", textFont, textColour);
    text.append(Resources::JuceTranslate("Folder") + ": " +
                    juce::String::fromUTF8(Options::ExportDirectory().getFullPathName().c_str()) + "\n",
                textFont, textColour);
    return text;
}

juce::TextLayout layout(const juce::AttributedString& text, int width)
{
    juce::TextLayout laidOut;
    // Callers pass their width less 32, which is negative for a panel without a size yet: 0 - 32 =
    // -32 becomes 1.
    laidOut.createLayoutWithBalancedLineLengths(text, static_cast<float>(juce::jmax(1, width)));
    return laidOut;
}

void endDialog(juce::Component& component, int code)
{
    if (auto* window = component.findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState(code);
    else
        component.exitModalState(code);
}

} // namespace oc::ExportConflictText
