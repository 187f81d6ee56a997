/*
 * Asks what to do about a failed export and reports the answer as the modal result of the
 * enclosing dialog. The constructor builds the message and the four buttons, resized() places the
 * buttons below the wrapped text and enlarges the panel if they don't fit, and paint() draws the
 * text at the same width. A click goes through buttonClicked to ExportConflictText::endDialog.
 */
#include "oc_juceui/export/oc_ErrorConflictPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/export/oc_ExportConflictText.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc
{

ErrorConflictPanel::ErrorConflictPanel(const File& source, const File& target) : source(source), target(target)
{
    // Fixed light-theme colours in both themes.
    OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    message = ExportConflictText::message(
        Resources::JuceTranslate("TrackExportErrorDesc"), target, theme.getThemeFont(ThemeFont::bigText),
        theme.getThemeColour(ThemeColour::lightThemePrimaryHeader),
        theme.getThemeColour(ThemeColour::lightThemePrimaryText), theme.getRegularTextFont());
    const std::pair<juce::TextButton*, const char*> buttons[] = {
        { &retryButton, "Retry" }, { &skipButton, "Skip" }, { &skipAllButton, "SkipAllErrorTracks" }, { &cancelButton, "Cancel" }
    };
    for (const auto& [button, key] : buttons)
    {
        button->setButtonText(Resources::JuceTranslate(key));
        button->setSize(80, 26);
        // Replaces the provisional width of 80 with one that suits the translated text and keeps
        // the height at 26.
        button->changeWidthToFitText(26);
        button->addListener(this);
        addAndMakeVisible(*button);
    }
}

void ErrorConflictPanel::paint(juce::Graphics& g)
{
    // Must use the same width as resized(), or the drawn text could wrap differently and run into
    // the buttons.
    const juce::TextLayout laidOut = ExportConflictText::layout(message, getWidth() - 32);
    laidOut.draw(g, juce::Rectangle<float>(16.0f, 16.0f, static_cast<float>(getWidth() - 32), laidOut.getHeight()));
}

void ErrorConflictPanel::resized()
{
    // The text starts at 16, so adding 40 leaves 24 pixels below it: a 60 pixel text ends at 76
    // and the buttons start at 100.
    const int y = juce::roundToInt(ExportConflictText::layout(message, getWidth() - 32).getHeight()) + 40;
    retryButton.setTopLeftPosition(16, y);
    skipButton.setTopLeftPosition(retryButton.getRight() + 16, y);
    skipAllButton.setTopLeftPosition(skipButton.getRight() + 16, y);
    cancelButton.setTopLeftPosition(skipAllButton.getRight() + 16, y);
    // The panel grows but never shrinks here. If Cancel ends at 380 in a panel 350 wide, the width
    // becomes 396. setSize() runs resized() again, and the size check ends that recursion once
    // everything fits.
    const int width = juce::jmax(getWidth(), cancelButton.getRight() + 16);
    const int height = juce::jmax(getHeight(), cancelButton.getBottom() + 16);
    if (width != getWidth() || height != getHeight())
        setSize(width, height);
}

void ErrorConflictPanel::buttonClicked(juce::Button* button)
{
    if (button == &retryButton)
        ExportConflictText::endDialog(*this, 1);
    else if (button == &skipButton)
        ExportConflictText::endDialog(*this, 2);
    else if (button == &skipAllButton)
        ExportConflictText::endDialog(*this, 3);
    else if (button == &cancelButton)
        ExportConflictText::endDialog(*this, 0);
}

} // namespace oc
