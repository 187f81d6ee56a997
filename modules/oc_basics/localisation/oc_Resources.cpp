#include "oc_basics/localisation/oc_Resources.h"

#include "oc_basics/localisation/oc_LocalisedStrings.h"

#include <juce_core/juce_core.h>

namespace oc
{

std::string Resources::Translate(const std::string& key)
{
    return oc::translate(key);
}

juce::String Resources::JuceTranslate(const juce::String& key)
{
    return JuceTranslate(key.toStdString());
}

juce::String Resources::JuceTranslate(const char* key)
{
    return JuceTranslate(std::string(key ? key : ""));
}

juce::String Resources::JuceTranslate(const std::string& key)
{
    const std::string text = oc::translate(key);
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

} // namespace oc
