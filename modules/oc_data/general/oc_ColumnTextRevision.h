#pragma once

#include <atomic>
#include <cstdint>

namespace oc
{

// Counts the changes of the texts a track list is ordered by (titles, artist and album names, the track of a
// reference): an order kept under an older count is made again.
class ColumnTextRevision
{
public:
    static uint64_t current() { return counter().load(std::memory_order_acquire); }
    static void changed() { counter().fetch_add(1, std::memory_order_acq_rel); }

private:
    static std::atomic<uint64_t>& counter()
    {
        static std::atomic<uint64_t> value { 0 };
        return value;
    }
};

} // namespace oc
