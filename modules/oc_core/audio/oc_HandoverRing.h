#pragma once

#include "oc_basics/containers/oc_AbstractFifo.h"

#include <array>
#include <utility>

namespace oc
{

// A fixed number of values handed from one thread to one other without a lock or an allocation: the audio
// I/O thread gives away what must not end on it (the last reference to a source or stream) this way.
template <typename T, int Capacity> class HandoverRing
{
public:
    // Writer: false when full (the value stays the caller's).
    bool push(T& value)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite(1, start1, size1, start2, size2);
        if (size1 + size2 == 0)
            return false;
        std::swap(slots[static_cast<size_t>(size1 > 0 ? start1 : start2)], value);
        fifo.finishedWrite(1);
        return true;
    }

    // Reader: false when empty.
    bool pop(T& value)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead(1, start1, size1, start2, size2);
        if (size1 + size2 == 0)
            return false;
        value = std::move(slots[static_cast<size_t>(size1 > 0 ? start1 : start2)]);
        slots[static_cast<size_t>(size1 > 0 ? start1 : start2)] = T();
        fifo.finishedRead(1);
        return true;
    }

private:
    AbstractFifo fifo { Capacity + 1 };
    std::array<T, Capacity + 1> slots {};
};

} // namespace oc
