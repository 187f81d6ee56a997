/*
 * Reads the processor's features once into a CpuInfo that the getters share, so later calls cost
 * only a lookup. Language and region are derived anew from the preferred language at each call.
 * raiseOpenFileLimit() stands apart: it changes a limit of the whole process.
 */
#include "oc_basics/info/oc_SystemStats.h"

#include "deviceinfo/oc_DeviceInfo.h"

#include <sys/resource.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace oc
{

namespace
{

struct CpuInfo
{
    int numCpus = 1;
    bool mmx = false, sse = false, sse2 = false, sse3 = false, has3DNow = false, ssse3 = false, avx = false;
};

CpuInfo readCpuInfo()
{
    CpuInfo info;
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf() returns -1 when it cannot tell; one processor is then assumed.
    info.numCpus = online > 0 ? static_cast<int>(online) : 1;
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid() returns 0 if the processor lacks the leaf, and the flags then keep their false
    // defaults, as they do on other architectures.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx))
    {
        info.mmx = (edx & (1u << 23)) != 0;
        info.sse = (edx & (1u << 25)) != 0;
        info.sse2 = (edx & (1u << 26)) != 0;
        info.sse3 = (ecx & (1u << 0)) != 0;
        info.ssse3 = (ecx & (1u << 9)) != 0;
        info.avx = (ecx & (1u << 28)) != 0;
    }
    // 3DNow! is bit 31 of EDX in the extended leaf.
    if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx))
        info.has3DNow = (edx & (1u << 31)) != 0;
#endif
    return info;
}

const CpuInfo& cpuInfo()
{
    static const CpuInfo info = readCpuInfo(); // once, also when threads race
    return info;
}

} // namespace

int SystemStats::getNumCpus()
{
    return cpuInfo().numCpus;
}

bool SystemStats::hasMMX()
{
    return cpuInfo().mmx;
}

bool SystemStats::hasSSE()
{
    return cpuInfo().sse;
}

bool SystemStats::hasSSE2()
{
    return cpuInfo().sse2;
}

bool SystemStats::hasSSE3()
{
    return cpuInfo().sse3;
}

bool SystemStats::hasSSSE3()
{
    return cpuInfo().ssse3;
}

bool SystemStats::hasAVX()
{
    return cpuInfo().avx;
}

bool SystemStats::has3DNow()
{
    return cpuInfo().has3DNow;
}

std::string SystemStats::getUserLanguage()
{
    return platform::DeviceInfo::localeLanguage(platform::DeviceInfo::preferredLanguage());
}

std::string SystemStats::getUserRegion()
{
    return platform::DeviceInfo::localeRegion(platform::DeviceInfo::preferredLanguage());
}

void SystemStats::raiseOpenFileLimit()
{
    rlimit unlimited { RLIM_INFINITY, RLIM_INFINITY };
    if (setrlimit(RLIMIT_NOFILE, &unlimited) == 0)
        return;
    // Linux refuses unlimited; the soft limit can still go up to the hard one.
    rlimit current {};
    // A process may raise its soft limit up to the hard one without privileges: 1024 of 4096
    // becomes 4096. With equal limits there is nothing to gain, and if the call fails the old
    // limit stays.
    if (getrlimit(RLIMIT_NOFILE, &current) == 0 && current.rlim_cur < current.rlim_max)
    {
        current.rlim_cur = current.rlim_max;
        setrlimit(RLIMIT_NOFILE, &current);
    }
}

} // namespace oc
