/*
 * Puts a size header in front of each block, so that release and reallocate can correct the count
 * from the pointer alone. The count includes the headers, and pointers given out point just past
 * them.
 */
#include "oc_basics/scripting/oc_ScriptMemoryBudget.h"

#include <cstddef>
#include <cstdlib>

namespace oc
{

namespace
{
// Each block starts with its size; the header keeps the block aligned for any type.
constexpr size_t headerBytes = alignof(std::max_align_t);

size_t& sizeOf(void* header)
{
    return *static_cast<size_t*>(header);
}

void* headerOf(void* block)
{
    return static_cast<char*>(block) - headerBytes;
}

void* blockOf(void* header)
{
    return static_cast<char*>(header) + headerBytes;
}
} // namespace

bool ScriptMemoryBudget::fits(size_t more)
{
    // Subtracts instead of adding used and more, which could overflow. With limit 100 and used 70,
    // 30 more fits (70 <= 70) and 31 does not (70 <= 69 fails).
    if (more <= limit && used <= limit - more)
        return true;
    refused = true;
    return false;
}

void* ScriptMemoryBudget::allocate(size_t size)
{
    // The bare size is tested first, because adding the header to a huge size could wrap around to
    // a small sum.
    if (size > limit || !fits(size + headerBytes))
        return nullptr;
    void* header = std::malloc(size + headerBytes);
    if (header == nullptr)
        return nullptr;
    sizeOf(header) = size;
    used += size + headerBytes;
    return blockOf(header);
}

void* ScriptMemoryBudget::reallocate(void* block, size_t size)
{
    if (block == nullptr)
        return allocate(size);
    if (size == 0)
    {
        release(block);
        return nullptr;
    }
    void* header = headerOf(block);
    const size_t old = sizeOf(header);
    // Only growth is checked, and only by the difference, as the old bytes and the header are
    // already counted.
    if (size > old && (size > limit || !fits(size - old)))
        return nullptr;
    void* moved = std::realloc(header, size + headerBytes);
    if (moved == nullptr)
        return nullptr; // the old block stays as it was
    used = used - old + size;
    sizeOf(moved) = size;
    return blockOf(moved);
}

void ScriptMemoryBudget::release(void* block)
{
    if (block == nullptr)
        return;
    void* header = headerOf(block);
    used -= sizeOf(header) + headerBytes;
    std::free(header);
}

} // namespace oc
