#pragma once

#include <string>

namespace juce
{
class String;
}

namespace oc
{

// The one door to user texts: every text shown to the user is an English key translated here.
// Placeholders ("{station}") are left alone; the caller fills them in the translated text.
class Resources
{
public:
    static std::string Translate(const std::string& key);
    static juce::String JuceTranslate(const juce::String& key);
    static juce::String JuceTranslate(const char* key);
    static juce::String JuceTranslate(const std::string& key);
};

} // namespace oc
