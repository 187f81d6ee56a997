#pragma once

#include <string>

namespace oc::platform
{

// What the system's error objects carry: a code within a domain and a text for the user.
struct Error
{
    int code = 0;
    std::string domain;
    std::string localizedDescription;
};

// The domain of the file errors below.
inline const char* const cocoaErrorDomain = "NSCocoaErrorDomain";
constexpr int fileNoSuchFileError = 4;
constexpr int fileReadNoPermissionError = 257;
constexpr int fileReadInvalidFileNameError = 258;
constexpr int fileReadCorruptFileError = 259;

} // namespace oc::platform
