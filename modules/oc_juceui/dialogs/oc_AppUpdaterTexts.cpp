/*
 * Builds the texts the update dialog shows while a download runs and after it fails.
 */
#include "oc_juceui/dialogs/oc_AppUpdaterTexts.h"

#include "oc_basics/localisation/oc_Resources.h"

namespace oc::AppUpdaterTexts
{

juce::String progressText(int64_t done, int64_t total)
{
    int percent = 0;
    if (done > 0 && total > 0)
        percent = static_cast<int>(static_cast<float>(done) / static_cast<float>(total) * 100.0f);
    return Resources::JuceTranslate("Downloading Update") + " " + juce::String(percent) + "%";
}

juce::String failureText(const juce::String& notes)
{
    return notes.isNotEmpty() ? notes : Resources::JuceTranslate("Downloading the update failed");
}

} // namespace oc::AppUpdaterTexts
