#pragma once

#include <string>
#include <vector>

namespace oc::platform
{

struct ProxyEntry
{
    enum class Type
    {
        HTTP,  // a proxy for http URLs
        HTTPS, // an HTTP proxy for https URLs (tunnels with CONNECT)
        SOCKS
    };
    Type type = Type::HTTP;
    std::string host;
    int port = 0;
};

// The proxies that apply to the URL, in the order in which they should be tried; empty for a direct
// connection or a URL that cannot be parsed.
std::vector<ProxyEntry> proxiesForUrl(const std::string& url);

} // namespace oc::platform
