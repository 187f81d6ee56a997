/*
 * Decides whether the machine is reachable by searching the kernel's route tables, given as text,
 * for a usable default route. Each line is split into fields, its destination and mask or prefix
 * length must be zero, and then its flags and interface are tested; the first match settles the
 * answer. Table text and interface lookup are passed in, so the parsing needs no kernel, and
 * kernelReachabilityStatus supplies the real ones. The result is 0 or 1; the cellular status 2
 * does not come from here.
 */
#include "oc_RouteTable.h"

#include <fstream>
#include <sstream>
#include <vector>

#include <net/if.h>
#include <net/route.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace oc::platform
{

namespace
{
constexpr unsigned long routeUp = RTF_UP;
constexpr unsigned long routeReject = RTF_REJECT;

std::vector<std::string> fields(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> parts;
    std::string part;
    while (in >> part)
        parts.push_back(part);
    return parts;
}

bool parseHex(const std::string& text, unsigned long long& value)
{
    // Sixteen hex digits fill 64 bits, so longer text is refused.
    if (text.empty() || text.size() > 16)
        return false;
    try
    {
        size_t used = 0;
        value = std::stoull(text, &used, 16);
        // stoull stops quietly at the first character it cannot use: for "00g1" it reads 2 of 4
        // characters, and the comparison rejects the text.
        return used == text.size();
    }
    catch (...)
    {
        return false;
    }
}

bool isZeroHex(const std::string& text)
{
    // Works on the characters, not on a number, so a 32-digit IPv6 address can be tested although
    // parseHex would refuse its length. Empty text is not zero.
    return !text.empty() && text.find_first_not_of('0') == std::string::npos;
}

bool usableRoute(unsigned long long flags, const std::string& interfaceName, const InterfaceLookup& interfaces)
{
    // The flags come first, so the interface lookup is spared for routes already ruled out. Flags
    // 0003, up and gateway, pass this test.
    if ((flags & routeUp) == 0 || (flags & routeReject) != 0)
        return false;
    const InterfaceState state = interfaces(interfaceName);
    return state.exists && state.up && !state.loopback && interfaceName != "lo";
}

std::string readWholeFile(const char* path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

bool hasIPv4DefaultRoute(const std::string& routeTable, const InterfaceLookup& interfaces)
{
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    std::istringstream in(routeTable);
    std::string line;
    std::getline(in, line); // the header
    while (std::getline(in, line))
    {
        const auto parts = fields(line);
        unsigned long long flags = 0;
        if (parts.size() < 8 || !isZeroHex(parts[1]) || !isZeroHex(parts[7]) || !parseHex(parts[3], flags))
            continue;
        if (usableRoute(flags, parts[0], interfaces))
            return true;
    }
    return false;
}

bool hasIPv6DefaultRoute(const std::string& ipv6RouteTable, const InterfaceLookup& interfaces)
{
    // destination, prefix length, source, source prefix length, next hop, metric, refcount, use, flags, device
    std::istringstream in(ipv6RouteTable);
    std::string line;
    while (std::getline(in, line))
    {
        const auto parts = fields(line);
        unsigned long long flags = 0;
        // A prefix length of 00 in parts[1] marks the default route; a route to ::/3 shows 03
        // there and is passed over.
        if (parts.size() < 10 || parts[0].size() != 32 || !isZeroHex(parts[0]) || !isZeroHex(parts[1]) ||
            !parseHex(parts[8], flags))
            continue;
        if (usableRoute(flags, parts[9], interfaces))
            return true;
    }
    return false;
}

int reachabilityStatusFromRouteTables(const std::string& routeTable, const std::string& ipv6RouteTable,
                                      const InterfaceLookup& interfaces)
{
    return hasIPv4DefaultRoute(routeTable, interfaces) || hasIPv6DefaultRoute(ipv6RouteTable, interfaces) ? 1 : 0;
}

InterfaceState kernelInterfaceState(const std::string& name)
{
    InterfaceState state;
    if (name.empty() || name.size() >= IFNAMSIZ)
        return state;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return state;
    ifreq request {};
    // copy adds no terminator; the zero-filled request supplies it, since the length check leaves
    // at least one byte over.
    name.copy(request.ifr_name, IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFFLAGS, &request) == 0)
    {
        state.exists = true;
        state.up = (request.ifr_flags & IFF_UP) != 0;
        state.loopback = (request.ifr_flags & IFF_LOOPBACK) != 0;
    }
    close(fd);
    return state;
}

int kernelReachabilityStatus()
{
    return reachabilityStatusFromRouteTables(readWholeFile("/proc/net/route"), readWholeFile("/proc/net/ipv6_route"),
                                             kernelInterfaceState);
}

} // namespace oc::platform
