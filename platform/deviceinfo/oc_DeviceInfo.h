#pragma once

#include <string>

namespace oc::platform::DeviceInfo
{

struct OSVersion
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

std::string modelName();
std::string osName();
OSVersion osVersion();

// Parses a VERSION_ID text such as "12" or "22.04.3".
OSVersion parseVersion(const std::string& text);

// The user's language setting from the environment, empty when none is set.
std::string preferredLanguage();
// "de_AT.UTF-8" -> "de" and "AT"; empty parts when absent.
std::string localeLanguage(const std::string& locale);
std::string localeRegion(const std::string& locale);

} // namespace oc::platform::DeviceInfo
