/*
 * Checks how routing tables are turned into a reachability status, 1 for a usable default route
 * and 0 otherwise. The first test builds table texts in the layout of Linux's /proc/net/route and
 * /proc/net/ipv6_route and passes them in with lookup, which stands in for the kernel's interface
 * state, so the results do not depend on the machine. The second test asks the running kernel, and
 * so can only pin down what holds on any host.
 */
#include "systemconfiguration/oc_RouteTable.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace oc::platform
{

namespace
{
const std::string ipv4Header = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";

std::string ipv4Route(const std::string& iface, const std::string& destination, const std::string& flags,
                      const std::string& mask)
{
    return iface + "\t" + destination + "\t010200C0\t" + flags + "\t0\t0\t0\t" + mask + "\t0\t0\t0\n";
}

std::string ipv6Route(const std::string& destination, const std::string& prefix, const std::string& flags,
                      const std::string& iface)
{
    // IPv6 addresses are 32 hex digits in reading order, and the prefix length is hex too, so "40"
    // means /64.
    return destination + " " + prefix +
           " 00000000000000000000000000000000 00 fd000000000000000000000000000001 00000400 00000002 00000000 " + flags +
           "     " + iface + "\n";
}

const std::string zero128(32, '0');

// eth0 and wlan0 up, eth1 down, lo the loopback.
InterfaceState lookup(const std::string& name)
{
    static const std::map<std::string, InterfaceState> known = {
        { "eth0", { true, true, false } }, { "wlan0", { true, true, false } }, { "eth1", { true, false, false } },
        { "lo", { true, true, true } },    { "lo2", { true, true, true } },
    };
    const auto found = known.find(name);
    // A name that is not in the map gets a default state, which the ppp0 case relies on to mean a
    // vanished interface.
    return found != known.end() ? found->second : InterfaceState();
}

struct Case
{
    const char* name;
    std::string ipv4;
    std::string ipv6;
    int status;
};
} // namespace

TEST(RouteTable, StatusOfCannedRouteTables)
{
    const std::string localIpv4 = ipv4Route("eth0", "000200C0", "0001", "00FFFFFF");
    const std::string ipv6Local = ipv6Route("fe800000000000000000000000000000", "40", "00000001", "eth0");
    // Destination and prefix have the shape of a default route, but the flags carry the reject bit
    // 0200 and lack the up bit 0001, so it must not count.
    const std::string ipv6RejectOnLo = ipv6Route(zero128, "00", "00200200", "lo");
    // In the flags 0001 is up, 0002 is gateway and 0200 is reject: 0003 is a working gateway
    // route, 0002 is not up, and 0201 is up but refuses traffic.
    const Case cases[] = {
        { "a default route", ipv4Header + ipv4Route("eth0", "00000000", "0003", "00000000") + localIpv4, "", 1 },
        { "a default route on the second interface",
          ipv4Header + localIpv4 + ipv4Route("wlan0", "00000000", "0003", "00000000"), "", 1 },
        { "loopback only", ipv4Header + ipv4Route("lo", "00000000", "0001", "00000000"), ipv6RejectOnLo, 0 },
        { "a loopback interface by its flags", ipv4Header + ipv4Route("lo2", "00000000", "0001", "00000000"), "", 0 },
        { "the interface down", ipv4Header + ipv4Route("eth1", "00000000", "0003", "00000000"), "", 0 },
        { "an interface that is gone", ipv4Header + ipv4Route("ppp0", "00000000", "0003", "00000000"), "", 0 },
        { "the route not up", ipv4Header + ipv4Route("eth0", "00000000", "0002", "00000000"), "", 0 },
        { "a reject route", ipv4Header + ipv4Route("eth0", "00000000", "0201", "00000000"), "", 0 },
        { "no default route", ipv4Header + localIpv4, ipv6Local, 0 },
        { "IPv6 only", ipv4Header, ipv6Local + ipv6Route(zero128, "00", "00000003", "eth0") + ipv6RejectOnLo, 1 },
        { "an IPv6 reject route only", ipv4Header, ipv6RejectOnLo, 0 },
        { "an IPv6 default route on an interface that is down", ipv4Header,
          ipv6Route(zero128, "00", "00000003", "eth1"), 0 },
        { "an IPv6 prefix that is not the default", ipv4Header, ipv6Route(zero128, "40", "00000003", "eth0"), 0 },
        { "empty tables", "", "", 0 },
        { "a header line alone is no route", "eth0\t00000000\t0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n", "", 0 },
        { "unreadable lines", ipv4Header + "eth0 zz\n\n" + "eth0\t00000000\t0\tXYZ\t0\t0\t0\t00000000\n",
          "short line\n" + zero128 + " 00 x\n", 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(reachabilityStatusFromRouteTables(c.ipv4, c.ipv6, lookup), c.status) << c.name;
}

TEST(RouteTable, TheKernelKnowsItsLoopbackInterface)
{
    const InterfaceState lo = kernelInterfaceState("lo");
    EXPECT_TRUE(lo.exists);
    EXPECT_TRUE(lo.loopback);
    EXPECT_FALSE(kernelInterfaceState("no-such-if0").exists);
    EXPECT_FALSE(kernelInterfaceState("").exists);
    // Linux interface names hold at most 15 characters, so 40 must be reported as absent.
    EXPECT_FALSE(kernelInterfaceState(std::string(40, 'x')).exists);
    const int status = kernelReachabilityStatus();
    EXPECT_TRUE(status == 0 || status == 1);
}

} // namespace oc::platform
