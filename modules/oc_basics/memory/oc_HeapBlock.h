#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace oc
{

// Raw storage for a number of elements on the C heap (malloc, realloc, free). It never constructs
// or destroys elements; the containers built on it do that.
template <typename T> class HeapBlock
{
public:
    HeapBlock() noexcept = default;
    ~HeapBlock() { std::free(data); }

    HeapBlock(const HeapBlock&) = delete;
    HeapBlock& operator=(const HeapBlock&) = delete;
    HeapBlock(HeapBlock&& other) noexcept : data(other.data) { other.data = nullptr; }
    HeapBlock& operator=(HeapBlock&& other) noexcept
    {
        std::swap(data, other.data);
        return *this;
    }

    // Resizes keeping the bytes; only for element types that may be moved bytewise.
    void reallocate(size_t numElements)
    {
        if (numElements == 0)
        {
            free();
            return;
        }
        void* moved = std::realloc(data, numElements * sizeof(T));
        if (moved == nullptr)
            throw std::bad_alloc();
        data = static_cast<T*>(moved);
    }

    // Fresh storage; the old block is handed back to the caller through swap or freed.
    void allocate(size_t numElements)
    {
        free();
        if (numElements == 0)
            return;
        data = static_cast<T*>(std::malloc(numElements * sizeof(T)));
        if (data == nullptr)
            throw std::bad_alloc();
    }

    void free() noexcept
    {
        std::free(data);
        data = nullptr;
    }

    T* get() const noexcept { return data; }
    T& operator[](size_t index) const noexcept { return data[index]; }

private:
    T* data = nullptr;
};

} // namespace oc
