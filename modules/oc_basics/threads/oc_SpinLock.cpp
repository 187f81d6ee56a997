/*
 * Takes the lock by swapping its word from 0 to 1; lock() retries until that succeeds.
 */
#include "oc_basics/threads/oc_SpinLock.h"

#include "oc_basics/threads/oc_SpinWait.h"

namespace oc
{

bool SpinLock::try_lock() noexcept
{
    int32_t expected = 0;
    return word.compare_exchange_strong(expected, 1);
}

void SpinLock::lock() noexcept
{
    SpinWait spin;
    while (!try_lock())
        spin.pause();
}

} // namespace oc
