#pragma once

#include <string>

namespace juce
{
class File;
class String;
} // namespace juce

namespace oc
{

class File;

// The one door to user texts: every text shown to the user is an English key translated here.
// Placeholders ("{station}") are left alone; the caller fills them in the translated text.
class Resources
{
public:
    static std::string Translate(const std::string& key);
    static juce::String JuceTranslate(const juce::String& key);
    static juce::String JuceTranslate(const char* key);
    static juce::String JuceTranslate(const std::string& key);

    // A file of the program's resource folder ("Resources" beside the executable): the name's base name
    // and extension, inside the name's parent folder when the name is absolute. Empty when there is none.
    static File ResourcePathFromName(const std::string& name);
    static juce::File JuceResourcePathFromName(const juce::String& name);
    static juce::File JuceResourcePathFromName(const std::string& name);
};

} // namespace oc
