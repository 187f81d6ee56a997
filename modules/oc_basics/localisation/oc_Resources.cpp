/*
 * Translates user texts through the process-wide table and finds files in the resource folder
 * beside the executable. The JUCE variants convert their argument to a UTF-8 std::string, share
 * the std::string path and convert the result back.
 */
#include "oc_basics/localisation/oc_Resources.h"

#include "oc_basics/files/oc_File.h"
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
    // fromUTF8 is needed because translated texts hold non-ASCII characters; the explicit size
    // avoids relying on a terminating NUL.
    return juce::String::fromUTF8(text.data(), static_cast<int>(text.size()));
}

File Resources::ResourcePathFromName(const std::string& name)
{
    if (name.empty())
        return File::nonexistent;
    const size_t slash = name.rfind('/');
    const std::string fileName = slash == std::string::npos ? name : name.substr(slash + 1);
    File folder = File::getSpecialLocation(File::executableFile).getParentDirectory().getChildFile("Resources");
    // "/icons/play.png" has its last slash at 6, so the folder "icons" is appended and the file is
    // Resources/icons/play.png. The relative "icons/play.png" loses its folder and gives
    // Resources/play.png.
    if (File::isAbsolutePath(name) && slash != std::string::npos && slash > 0)
        folder = folder.getChildFile(name.substr(1, slash - 1));
    const File resource = folder.getChildFile(fileName);
    return resource.existsAsFile() ? resource : File::nonexistent;
}

juce::File Resources::JuceResourcePathFromName(const juce::String& name)
{
    return JuceResourcePathFromName(name.toStdString());
}

juce::File Resources::JuceResourcePathFromName(const std::string& name)
{
    const File resource = ResourcePathFromName(name);
    return resource == File::nonexistent ? juce::File()
                                         : juce::File(juce::String::fromUTF8(resource.getFullPathName().c_str()));
}

} // namespace oc
