#pragma once

#include <string>

namespace oc
{

// Recognises playlist documents from the URL, the content type and the first part of the body. M3U and PLS
// accept each other's header line: the playlist reader parses both with one parser.
class PlaylistFormat
{
public:
    enum PlaylistFormatType
    {
        Unknown = 0,
        M3U = 1,
        PLS = 2,
        ASX = 3,
        RAM = 4,
        XSPF = 5,
    };

    PlaylistFormat() = delete;

    static bool IsM3u(const std::string& url, const std::string& contentType, const std::string& body);
    static bool IsPls(const std::string& url, const std::string& contentType, const std::string& body);
    static bool IsXspf(const std::string& url, const std::string& contentType, const std::string& body);
    static bool IsAsf(const std::string& url, const std::string& contentType, const std::string& body);
    static bool IsRamPls(const std::string& url, const std::string& contentType, const std::string& body);
    static bool IsPlaylist(const std::string& url, const std::string& contentType, const std::string& body);

    // The format that the content type alone names.
    static PlaylistFormatType GetType(const std::string& contentType);
    static std::string GetFileExtension(PlaylistFormatType type);
};

} // namespace oc
