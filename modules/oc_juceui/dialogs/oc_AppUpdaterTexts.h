#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace oc::AppUpdaterTexts
{

// "Downloading Update n%", n the whole percent done; 0 while either figure is unknown.
juce::String progressText(int64_t done, int64_t total);

// The updater's failure text, or a general one when it gave none.
juce::String failureText(const juce::String& notes);

} // namespace oc::AppUpdaterTexts
