/*
 * Picks the proxy for a URL from the environment variables for http, https and excluded hosts.
 * proxiesForUrl splits the URL, lets the exclusion list veto its host, then splits the setting for
 * the URL's scheme with the same parser. The result holds one entry at most. The environment is
 * read afresh on each call and nothing is kept between calls.
 */
#include "cfnetwork/oc_ProxySettings.h"

#include <cstdlib>
#include <cstring>

namespace oc::platform
{

namespace
{
constexpr int defaultProxyPort = 1080;

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string trimmed(const std::string& text)
{
    size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// The lower-case name wins, and a variable set to nothing counts as unset, so an empty http_proxy
// still lets HTTP_PROXY apply.
std::string environment(const char* lowerName, const char* upperName)
{
    const char* value = std::getenv(lowerName);
    if (value == nullptr || *value == '\0')
        value = std::getenv(upperName);
    return value != nullptr ? value : "";
}

struct UrlParts
{
    std::string scheme;
    std::string host;
    int port = 0;
};

// Scheme, host and port of "scheme://[user@]host[:port][/...]"; without "://" the text is taken as the authority.
bool parseUrl(const std::string& url, UrlParts& parts)
{
    std::string rest = url;
    size_t schemeEnd = url.find("://");
    if (schemeEnd != std::string::npos)
    {
        parts.scheme = lower(url.substr(0, schemeEnd));
        rest = url.substr(schemeEnd + 3);
    }
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // The last '@' ends the user part, so "user:p@ss@host" still gives "host".
    size_t at = rest.rfind('@');
    if (at != std::string::npos)
        rest = rest.substr(at + 1);
    // An IPv6 address has colons of its own, so its brackets are taken off before a port is looked
    // for: "[::1]:8080" gives host "::1" and port 8080.
    if (!rest.empty() && rest[0] == '[')
    {
        size_t close = rest.find(']');
        if (close == std::string::npos)
            return false;
        parts.host = rest.substr(1, close - 1);
        rest = rest.substr(close + 1);
        if (!rest.empty() && rest[0] == ':')
            parts.port = std::atoi(rest.c_str() + 1);
    }
    else
    {
        size_t colon = rest.rfind(':');
        parts.host = rest.substr(0, colon);
        if (colon != std::string::npos)
            parts.port = std::atoi(rest.c_str() + colon + 1);
    }
    parts.host = lower(parts.host);
    return !parts.host.empty();
}

bool hostMatchesNoProxy(const std::string& host, const std::string& noProxy)
{
    size_t pos = 0;
    while (pos <= noProxy.size())
    {
        size_t end = noProxy.find(',', pos);
        if (end == std::string::npos)
            end = noProxy.size();
        std::string entry = lower(trimmed(noProxy.substr(pos, end - pos)));
        pos = end + 1;
        if (entry.empty())
            continue;
        if (entry == "*")
            return true;
        if (entry[0] != '[')
            entry = entry.substr(0, entry.find(':'));
        else
            entry = entry.substr(1, entry.find(']') - 1);
        if (entry[0] == '.')
            entry = entry.substr(1);
        if (host == entry ||
            (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
             host[host.size() - entry.size() - 1] == '.'))
            return true;
    }
    return false;
}
} // namespace

std::vector<ProxyEntry> proxiesForUrl(const std::string& url)
{
    UrlParts target;
    if (!parseUrl(url, target) || (target.scheme != "http" && target.scheme != "https"))
        return {};
    if (hostMatchesNoProxy(target.host, environment("no_proxy", "NO_PROXY")))
        return {};

    bool secure = target.scheme == "https";
    std::string setting = secure ? environment("https_proxy", "HTTPS_PROXY") : environment("http_proxy", "HTTP_PROXY");
    UrlParts proxy;
    if (trimmed(setting).empty() || !parseUrl(trimmed(setting), proxy))
        return {};

    ProxyEntry entry;
    entry.type = secure ? ProxyEntry::Type::HTTPS : ProxyEntry::Type::HTTP;
    // A prefix test, so socks4, socks5 and socks5h all count as SOCKS, whichever variable named
    // them.
    if (proxy.scheme.rfind("socks", 0) == 0)
        entry.type = ProxyEntry::Type::SOCKS;
    entry.host = proxy.host;
    // A setting without a port leaves 0 here, as does text that atoi cannot read.
    entry.port = proxy.port > 0 ? proxy.port : defaultProxyPort;
    return { entry };
}

} // namespace oc::platform
