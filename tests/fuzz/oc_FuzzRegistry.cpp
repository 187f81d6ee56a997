/*
 * Keeps the targets in a function-local static, built on first use, so registrations during static
 * initialisation always find a map.
 */
#include "oc_FuzzTarget.h"

namespace oc::fuzz
{

namespace
{
std::map<std::string, Entry>& fuzzRegistryTargets()
{
    static std::map<std::string, Entry> targets;
    return targets;
}
} // namespace

Registration::Registration(const char* name, Entry entry)
{
    fuzzRegistryTargets()[name] = entry;
}

const std::map<std::string, Entry>& registeredTargets()
{
    return fuzzRegistryTargets();
}

} // namespace oc::fuzz
