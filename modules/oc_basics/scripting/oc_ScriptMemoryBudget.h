#pragma once

#include <cstddef>

namespace oc
{

// The allocator of one script heap: it counts the bytes the heap holds and refuses what would take it past
// its limit, so that a script cannot take the process's memory. The script engine then collects garbage,
// tries once more and raises an error in the script. Used on the heap's own thread only.
class ScriptMemoryBudget
{
public:
    explicit ScriptMemoryBudget(size_t limitBytes) : limit(limitBytes) {}

    // As malloc, realloc and free; null when the limit (or the system) refuses.
    void* allocate(size_t size);
    void* reallocate(void* block, size_t size);
    void release(void* block);

    size_t bytesInUse() const { return used; }
    size_t limitBytes() const { return limit; }
    // Whether a request was refused since the last reset.
    bool refusedSinceReset() const { return refused; }
    void resetRefused() { refused = false; }

private:
    const size_t limit;
    size_t used = 0;
    bool refused = false;

    bool fits(size_t more);
};

} // namespace oc
