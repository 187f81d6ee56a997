#pragma once

#include <cstddef>
#include <string>

namespace oc
{

// The update feed: one JSON object of strings. A member that is missing or not a string reads as "".
struct UpdateFeed
{
    std::string downloadAddress; // "d"
    std::string digest;          // "s", MD5 of the installer in lower-case hex
    std::string version;         // "v"
    std::string releaseNotes;    // "r_" + language

    struct ParseError
    {
        std::string text;
        size_t offset = 0;
    };

    // False, with the parser's message and offset, when the text is not JSON.
    static bool parse(const std::string& text, const std::string& language, UpdateFeed& feed, ParseError& error);

    // Only an https address may be downloaded: the installer's digest comes with the feed, so whoever could
    // change the one could change the other.
    static bool isDownloadableAddress(const std::string& address);

    // The installer's local file name: the last segment of the address's path (no query or fragment) as a
    // legal file name. Empty when the address is not http(s) or the name would be empty, "." or "..",
    // so that a feed can never name a folder.
    static std::string installerFileName(const std::string& address);
};

} // namespace oc
