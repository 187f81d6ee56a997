#pragma once

#include <functional>
#include <string>

namespace oc::platform
{

// What the route reader needs to know of a network interface.
struct InterfaceState
{
    bool exists = false;
    bool up = false;
    bool loopback = false;
};

using InterfaceLookup = std::function<InterfaceState(const std::string& name)>;

// Whether a route table in the text form of /proc/net/route (header line first) or /proc/net/ipv6_route
// holds a default route that is up, not a reject route, on an interface that is up and not loopback.
bool hasIPv4DefaultRoute(const std::string& routeTable, const InterfaceLookup& interfaces);
bool hasIPv6DefaultRoute(const std::string& ipv6RouteTable, const InterfaceLookup& interfaces);

// 1 when either table has such a default route, else 0.
int reachabilityStatusFromRouteTables(const std::string& routeTable, const std::string& ipv6RouteTable,
                                      const InterfaceLookup& interfaces);

// The interface's flags as the kernel reports them now; a name that is no interface does not exist.
InterfaceState kernelInterfaceState(const std::string& name);

// The status from the kernel's own tables; a table that cannot be read counts as empty.
int kernelReachabilityStatus();

} // namespace oc::platform
