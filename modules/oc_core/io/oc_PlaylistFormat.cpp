/*
 * Tells playlists from other responses by three kinds of sign: a content type from fixed lists,
 * the ending of the URL, and marks in the body. One sign is enough for a format test to say yes.
 * IsPlaylist joins the tests, while GetType runs them with an empty URL and body, so that the
 * content type alone decides.
 */
#include "oc_core/io/oc_PlaylistFormat.h"

#include "oc_basics/string/oc_StringUtils.h"
#include "oc_core/io/oc_ContentTypeList.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace oc
{

namespace
{
// The array sizes are written out: a new entry needs a larger number, and too large a number would
// leave empty entries in the list.
constexpr std::array<std::string_view, 4> m3uTypes { "audio/mpegurl", "audio/mpeg-url", "audio/x-mpegurl",
                                                     "audio/x-mpequrl" };
constexpr std::array<std::string_view, 4> plsTypes { "audio/x-scpls", "audio/scpls", "application/pls",
                                                     "audio/x-shoutcast-stream" };
constexpr std::array<std::string_view, 1> xspfTypes { "application/xspf+xml" };
constexpr std::array<std::string_view, 2> asxTypes { "video/x-ms-asf", "video/x-ms-asx" };
constexpr std::array<std::string_view, 1> ramTypes { "audio/x-pn-realaudio" };

// Lines of a body without a playlist header that are looked at to take it for a plain list of addresses.
constexpr size_t examinedLines = 5;

bool hasListHeader(const std::string& body)
{
    return StringUtils::StartsWithCi(body, "[playlist]") || StringUtils::StartsWithCi(body, "#extm3u");
}

bool isWebAddress(const std::string& text)
{
    return StringUtils::StartsWithCi(text, "http://") || StringUtils::StartsWithCi(text, "https://");
}

// An empty line, an address, or a "FileN=address" entry.
bool isAddressLine(std::string line)
{
    // The line is taken by value, so trimming it leaves the caller's copy alone.
    StringUtils::Trim(line);
    if (line.empty() || isWebAddress(line))
        return true;
    if (!StringUtils::StartsWithCi(line, "file"))
        return false;
    size_t equals = line.find('=');
    // Only what follows the first equals sign is tested, and it must be a web address:
    // "File1=song.mp3" is refused. The number after "file" is not checked.
    return equals != std::string::npos && isWebAddress(line.substr(equals + 1));
}

bool isListOfAddresses(const std::string& body)
{
    std::vector<std::string> lines;
    StringUtils::SplitIntoLines(body, lines);
    // std::all_of is true for an empty range, so without this test a body with no lines would pass
    // as a list.
    if (lines.empty())
        return false;
    // A body of three lines has all three examined; in one of twenty, the last fifteen have no
    // say.
    size_t count = std::min(lines.size(), examinedLines);
    return std::all_of(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(count), isAddressLine);
}
} // namespace

bool PlaylistFormat::IsM3u(const std::string& url, const std::string& contentType, const std::string& body)
{
    // The body is split into lines only when the cheaper signs have failed.
    if (isListedContentType(m3uTypes, contentType) || hasListHeader(body) || StringUtils::EndsWithCi(url, ".m3u"))
        return true;
    return isListOfAddresses(body);
}

bool PlaylistFormat::IsPls(const std::string& url, const std::string& contentType, const std::string& body)
{
    // There is no fallback to a plain list here: "FileN=" entries without a header are taken by
    // IsM3u instead.
    return isListedContentType(plsTypes, contentType) || hasListHeader(body) || StringUtils::EndsWithCi(url, ".pls");
}

bool PlaylistFormat::IsXspf(const std::string& url, const std::string& contentType, const std::string& body)
{
    // XSPF is known by its closing tag, so a body cut off before its end needs the content type or
    // the URL to be recognised.
    return isListedContentType(xspfTypes, contentType) || StringUtils::EndsWithCi(url, ".xspf") ||
           StringUtils::EndsWithCi(body, "</playlist>");
}

bool PlaylistFormat::IsAsf(const std::string& url, const std::string& contentType, const std::string& body)
{
    return isListedContentType(asxTypes, contentType) || StringUtils::StartsWithCi(body, "<asx") ||
           StringUtils::EndsWithCi(url, ".asx");
}

bool PlaylistFormat::IsRamPls(const std::string& url, const std::string& contentType, const std::string& body)
{
    // The body is not consulted for this format.
    return isListedContentType(ramTypes, contentType) || StringUtils::EndsWithCi(url, ".ram");
}

bool PlaylistFormat::IsPlaylist(const std::string& url, const std::string& contentType, const std::string& body)
{
    return IsM3u(url, contentType, body) || IsPls(url, contentType, body) || IsXspf(url, contentType, body) ||
           IsAsf(url, contentType, body) || IsRamPls(url, contentType, body);
}

PlaylistFormat::PlaylistFormatType PlaylistFormat::GetType(const std::string& contentType)
{
    const std::string none;
    // The first match wins. No type stands in two lists at present; one added to a second list
    // would still be reported as the earlier format.
    if (IsM3u(none, contentType, none))
        return M3U;
    if (IsPls(none, contentType, none))
        return PLS;
    if (IsXspf(none, contentType, none))
        return XSPF;
    if (IsAsf(none, contentType, none))
        return ASX;
    if (IsRamPls(none, contentType, none))
        return RAM;
    return Unknown;
}

std::string PlaylistFormat::GetFileExtension(PlaylistFormatType type)
{
    switch (type)
    {
    case M3U:
        return ".m3u";
    case PLS:
        return ".pls";
    case ASX:
        return ".asx";
    case RAM:
        return ".ram";
    case XSPF:
        return ".xspf";
    // Unknown and values outside the enumeration end here, so the result is never empty.
    default:
        return ".unknown";
    }
}

} // namespace oc
