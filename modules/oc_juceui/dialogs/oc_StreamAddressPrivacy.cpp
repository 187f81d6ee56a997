/*
 * Takes the host out of a stream address and judges from its text alone whether it is local; no
 * name is looked up. hostOf() strips everything around the host, and isPrivate() tests the result
 * first as a name, then as an IPv6 and then as an IPv4 literal. withoutUserInfo() stands apart and
 * leaves its work to HttpUtils.
 */
#include "oc_juceui/dialogs/oc_StreamAddressPrivacy.h"

#include "oc_basics/http/oc_HttpUtils.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>

namespace oc::StreamAddressPrivacy
{

namespace
{

// The authority starts after "scheme://", or at the start of an address without a scheme.
int authorityStartOf(const juce::String& address)
{
    const int scheme = address.indexOf("://");
    return scheme >= 0 ? scheme + 3 : 0;
}

int authorityEndOf(const juce::String& address, int start)
{
    int end = address.length();
    for (const char* stop : { "/", "?", "#" })
    {
        const int found = address.indexOf(start, stop);
        if (found >= 0 && found < end)
            end = found;
    }
    return end;
}

bool isPrivateIPv4(uint32_t hostOrder)
{
    const uint32_t a = hostOrder >> 24;
    const uint32_t b = (hostOrder >> 16) & 0xff;
    return a == 127 || a == 10 || a == 0 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168)
           || (a == 169 && b == 254);
}

bool isPrivateIPv6(const in6_addr& address)
{
    const uint8_t* bytes = address.s6_addr;
    if (IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address))
        return true;
    if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) // fe80::/10
        return true;
    if ((bytes[0] & 0xfe) == 0xfc) // fc00::/7
        return true;
    if (IN6_IS_ADDR_V4MAPPED(&address))
        return isPrivateIPv4((uint32_t(bytes[12]) << 24) | (uint32_t(bytes[13]) << 16) | (uint32_t(bytes[14]) << 8)
                             | uint32_t(bytes[15]));
    return false;
}

} // namespace

juce::String withoutUserInfo(const juce::String& address)
{
    return juce::String::fromUTF8(HttpUtils::RedactedUrl(address.toStdString()).c_str());
}

juce::String hostOf(const juce::String& address)
{
    const juce::String trimmed = address.trim();
    const int start = authorityStartOf(trimmed);
    juce::String authority = trimmed.substring(start, authorityEndOf(trimmed, start));
    // Cuts at the last "@", so one inside the password does no harm; without any, the text stays
    // whole.
    authority = authority.fromLastOccurrenceOf("@", false, false);
    juce::String host;
    // "[::1]:8000" gives "::1"; cutting at the first colon would leave only a bracket.
    if (authority.startsWithChar('['))
        host = authority.substring(1).upToFirstOccurrenceOf("]", false, false);
    else
        host = authority.upToFirstOccurrenceOf(":", false, false);
    host = host.toLowerCase();
    while (host.endsWithChar('.'))
        host = host.dropLastCharacters(1);
    return host;
}

bool isPrivate(const juce::String& address)
{
    const juce::String host = hostOf(address);
    if (host.isEmpty() || host == "localhost" || host.endsWith(".localhost") || host.endsWith(".local"))
        return true;
    // A colon is left only in a host that stood in brackets. One that does not parse as IPv6
    // counts as private.
    in6_addr v6 {};
    // A zone ("fe80::1%eth0") belongs to a link-local address anyway.
    if (host.containsChar(':'))
        return inet_pton(AF_INET6, host.upToFirstOccurrenceOf("%", false, false).toRawUTF8(), &v6) != 1
               || isPrivateIPv6(v6);
    // inet_aton also reads the short and numeric forms ("127.1", "0x7f000001") that the HTTP client accepts.
    in_addr v4 {};
    // The parsed address is in network order, so it is converted before the octets are taken
    // apart.
    if (inet_aton(host.toRawUTF8(), &v4) != 0)
        return isPrivateIPv4(ntohl(v4.s_addr));
    return !host.containsChar('.');
}

} // namespace oc::StreamAddressPrivacy
