#include "oc_basics/threads/oc_ReadWriteMutex.h"

#include "oc_basics/threads/oc_SpinWait.h"

namespace oc
{

void ReadWriteMutex::enterRead() noexcept
{
    for (;;)
    {
        readers.fetch_add(1);
        if (writers.load() <= 0)
            return;

        // A writer holds or wants the lock: step back and sleep until the current writer leaves.
        readers.fetch_sub(1);
        writersLock.lock();
        writersLock.unlock();
    }
}

void ReadWriteMutex::exitRead() noexcept
{
    readers.fetch_sub(1);
}

void ReadWriteMutex::enterWrite() noexcept
{
    writers.fetch_add(1);
    writersLock.lock();
    SpinWait spin;
    while (readers.load() > 0)
        spin.pause();
}

void ReadWriteMutex::exitWrite() noexcept
{
    writersLock.unlock();
    writers.fetch_sub(1);
}

} // namespace oc
