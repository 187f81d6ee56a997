#pragma once

#include "oc_FuzzCheck.h"

#include <set>
#include <string>
#include <vector>

namespace oc::fuzz
{

// What every playlist reader promises: no empty and no repeated address, and no more than the limit.
inline void checkPlaylistAddresses(const std::vector<std::string>& addresses, size_t limit)
{
    std::set<std::string> seen;
    for (const std::string& address : addresses)
    {
        OC_FUZZ_CHECK(!address.empty());
        OC_FUZZ_CHECK(seen.insert(address).second);
    }
    OC_FUZZ_CHECK(limit == 0 || addresses.size() <= limit);
}

} // namespace oc::fuzz
