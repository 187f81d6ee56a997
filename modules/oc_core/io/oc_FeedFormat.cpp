/*
 * Sorts a content type string into a feed format and turns a format into its file extension or
 * name. The type lists back the three per-format tests, GetType runs those in turn, and its result
 * indexes the two text tables. Nothing here keeps state, so calls need no order.
 */
#include "oc_core/io/oc_FeedFormat.h"

#include "oc_core/io/oc_ContentTypeList.h"

#include <array>
#include <string_view>

namespace oc
{

namespace
{
constexpr std::array<std::string_view, 9> mpegTypes { "audio/mpeg",  "audio/x-mpeg", "audio/mp3",
                                                      "audio/x-mp3", "audio/mpeg3",  "audio/x-mpeg3",
                                                      "audio/mpg",   "audio/x-mpg",  "audio/x-mpegaudio" };
constexpr std::array<std::string_view, 2> aacTypes { "audio/aacp", "audio/aac" };
constexpr std::array<std::string_view, 2> oggTypes { "application/ogg", "audio/ogg" };

// Indexed by the enum's numeric value: both tables must follow the order of FeedFormatType, with
// the unknown entry first.
constexpr std::array<std::string_view, 4> extensions { ".unknown", ".mp3", ".aac", ".ogg" };
constexpr std::array<std::string_view, 4> names { "Unknown", "MP3", "AAC", "Ogg" };

template <size_t N> std::string textOf(const std::array<std::string_view, N>& texts, FeedFormat::FeedFormatType type)
{
    // A value outside the table falls back to entry 0: with four entries, -1 or 4 gives
    // ".unknown".
    size_t index = type >= 0 && static_cast<size_t>(type) < N ? static_cast<size_t>(type) : 0;
    return std::string(texts[index]);
}
} // namespace

bool FeedFormat::IsMpeg(const std::string& contentType)
{
    return isListedContentType(mpegTypes, contentType);
}

bool FeedFormat::IsAAC(const std::string& contentType)
{
    return isListedContentType(aacTypes, contentType);
}

bool FeedFormat::IsOgg(const std::string& contentType)
{
    return isListedContentType(oggTypes, contentType);
}

bool FeedFormat::IsAudio(const std::string& contentType)
{
    // An Ogg type gives false here, though GetType recognises it.
    return IsMpeg(contentType) || IsAAC(contentType);
}

FeedFormat::FeedFormatType FeedFormat::GetType(const std::string& contentType)
{
    // The lists share no entry, so the order of these tests does not affect the result.
    if (IsMpeg(contentType))
        return MP3;
    if (IsAAC(contentType))
        return AAC;
    if (IsOgg(contentType))
        return Ogg;
    // Also reached by an empty string or a type with parameters, such as "audio/mpeg; a=b".
    return Unknown;
}

std::string FeedFormat::GetFileExtension(FeedFormatType type)
{
    return textOf(extensions, type);
}

std::string FeedFormat::GetName(FeedFormatType type)
{
    return textOf(names, type);
}

} // namespace oc
