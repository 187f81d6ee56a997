/*
 * Answers questions about the machine, the Linux distribution and the user's language from system
 * files and environment variables. The sources are read anew on each call and nothing is cached.
 * Missing files or variables show up as empty strings, which modelName and osName replace with a
 * default and parseVersion turns into zeros.
 */
#include "deviceinfo/oc_DeviceInfo.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace oc::platform::DeviceInfo
{

namespace
{

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string firstLineOf(const char* path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trimmed(line);
}

std::string unquoted(std::string value)
{
    // The length check leaves a lone quote character as it is. Escapes inside the quotes are not
    // resolved.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string osReleaseValue(const std::string& key)
{
    // The second file is also tried when the first exists but lacks the key. A key found with an
    // empty value ends the search.
    for (const char* path : { "/etc/os-release", "/usr/lib/os-release" })
    {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line))
            if (line.rfind(key + "=", 0) == 0)
                return unquoted(trimmed(line.substr(key.size() + 1)));
    }
    return {};
}

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string modelName()
{
    const std::string name = firstLineOf("/sys/class/dmi/id/product_name");
    return name.empty() ? "PC" : name;
}

std::string osName()
{
    const std::string name = osReleaseValue("NAME");
    return name.empty() ? "Linux" : name;
}

// Fills the parts from the left and stops at the first one without a leading number, leaving the
// rest 0. "22.04.3" gives 22, 4, 3, as base 10 reads "04" as 4; "12" gives 12, 0, 0, and "rolling"
// gives zeros.
OSVersion parseVersion(const std::string& text)
{
    OSVersion version;
    int* parts[] = { &version.major, &version.minor, &version.patch };
    std::istringstream in(text);
    std::string part;
    for (int* target : parts)
    {
        if (!std::getline(in, part, '.'))
            break;
        char* end = nullptr;
        const long value = std::strtol(part.c_str(), &end, 10);
        if (end == part.c_str())
            break;
        *target = static_cast<int>(value);
    }
    return version;
}

OSVersion osVersion()
{
    return parseVersion(osReleaseValue("VERSION_ID"));
}

std::string preferredLanguage()
{
    // LANGUAGE is a priority list ("de_AT:de:en").
    const std::string languages = environment("LANGUAGE");
    // Without a colon, find returns npos and the whole text is taken. A list that starts with a
    // colon gives an empty entry and falls through to the variables below.
    const std::string first = languages.substr(0, languages.find(':'));
    if (!first.empty())
        return first;
    for (const char* name : { "LC_ALL", "LC_MESSAGES", "LANG" })
    {
        // An empty variable counts as unset. The value is returned whole, encoding included;
        // localeLanguage cuts out the language.
        std::string value = environment(name);
        if (!value.empty())
            return value;
    }
    return {};
}

std::string localeLanguage(const std::string& locale)
{
    return locale.substr(0, locale.find_first_of("_-.@"));
}

std::string localeRegion(const std::string& locale)
{
    const auto start = locale.find_first_of("_-");
    if (start == std::string::npos)
        return {};
    const auto end = locale.find_first_of(".@", start);
    // In "de_AT.UTF-8" start is 2 and end is 5, so two characters from index 3 are taken. "en-US"
    // has no end mark, and the rest of the text is the region.
    return locale.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

} // namespace oc::platform::DeviceInfo
