/*
 * Reads the update feed from JSON text and derives from its download address whether it may be
 * fetched and under which local file name.
 */
#include "oc_engine/core/oc_UpdateFeed.h"

#include "oc_basics/files/oc_File.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <rapidjson/document.h>

namespace oc
{

bool UpdateFeed::parse(const std::string& text, const std::string& language, UpdateFeed& feed, ParseError& error)
{
    rapidjson::Document document;
    size_t offset = 0;
    if (!JsonUtils::ParseReply(document, text, error.text, &offset))
    {
        error.offset = offset;
        return false;
    }
    // Reached only after a successful parse, so a failed one leaves the caller's feed as it was.
    feed.downloadAddress = JsonUtils::GetStringMemberFromJson(document, "d", "");
    feed.digest = JsonUtils::GetStringMemberFromJson(document, "s", "");
    feed.version = JsonUtils::GetStringMemberFromJson(document, "v", "");
    // The language selects the member: "de" reads "r_de".
    std::string notesKey = "r_" + language;
    feed.releaseNotes = JsonUtils::GetStringMemberFromJson(document, notesKey.c_str(), "");
    return true;
}

bool UpdateFeed::isDownloadableAddress(const std::string& address)
{
    return StringUtils::StartsWithCi(address, "https://");
}

std::string UpdateFeed::installerFileName(const std::string& address)
{
    size_t schemeEnd = 0;
    if (StringUtils::StartsWithCi(address, "https://"))
        schemeEnd = 8;
    else if (StringUtils::StartsWithCi(address, "http://"))
        schemeEnd = 7;
    else
        return {};

    // The first delimiter after the host must be a slash; a query or fragment directly behind the
    // host means there is no path.
    size_t pathStart = address.find_first_of("/?#", schemeEnd);
    if (pathStart == std::string::npos || address[pathStart] != '/')
        return {};
    size_t pathEnd = address.find_first_of("?#", pathStart);
    std::string path =
        address.substr(pathStart, pathEnd == std::string::npos ? std::string::npos : pathEnd - pathStart);
    // The path starts with a slash, so rfind always finds one. A path of /a/setup.exe?x=1 gives
    // setup.exe, and one ending in a slash gives an empty segment.
    std::string name = File::createLegalFileName(path.substr(path.rfind('/') + 1));
    if (name.empty() || name == "." || name == "..")
        return {};
    return name;
}

} // namespace oc
