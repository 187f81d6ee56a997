#pragma once

#include <string>

namespace oc
{

// What a stream's HTTP content type delivers. Only MP3 and AAC count as audio: they are the formats the
// system can decode and record. Content types match a list entry only when they are exactly equal.
class FeedFormat
{
public:
    enum FeedFormatType : int
    {
        Unknown = 0,
        MP3 = 1,
        AAC = 2,
        Ogg = 3,
    };

    FeedFormat() = delete;

    static bool IsMpeg(const std::string& contentType);
    static bool IsAAC(const std::string& contentType);
    static bool IsOgg(const std::string& contentType);
    static bool IsAudio(const std::string& contentType);
    static FeedFormatType GetType(const std::string& contentType);

    // ".mp3", ".aac", ".ogg"; ".unknown" for anything else.
    static std::string GetFileExtension(FeedFormatType type);
    // "MP3", "AAC", "Ogg"; "Unknown" for anything else.
    static std::string GetName(FeedFormatType type);
};

} // namespace oc
