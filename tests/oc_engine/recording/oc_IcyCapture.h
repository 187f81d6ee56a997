#pragma once

// A listener's raw capture of an Icecast mount taken with "Icy-MetaData: 1": the audio bytes, as a listener
// without titles gets them, and where in those bytes each new title came.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

struct TitleChange
{
    // The audio byte before which the title came.
    int64_t byte = 0;
    std::string title;
};

struct IcyCapture
{
    std::string audio;
    std::vector<TitleChange> titles;
};

// The response's headers (as curl -D writes them) give the metadata interval; without one the body is
// all audio. A body cut short inside a metadata block keeps the audio before it.
IcyCapture splitIcyCapture(const std::string& headers, const std::string& body);

// The curl command that takes such a capture of a URL into two files.
std::vector<std::string> icyCaptureCommand(const std::string& url, const std::filesystem::path& body,
                                           const std::filesystem::path& headers);

} // namespace oc::test
