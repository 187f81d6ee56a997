#include "coreaudio/oc_IOIdleGate.h"

#include "coreaudio/oc_IOThread.h"

namespace oc::coreaudio
{

void IOIdleGate::setIdle(bool idle)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        idleFlag.store(idle, std::memory_order_release);
    }
    if (!idle)
        changed.notify_all();
}

void IOIdleGate::requestStop(IOThread& thread)
{
    {
        // Under the lock, so that a thread between its check and its wait cannot miss the stop.
        std::lock_guard<std::mutex> guard(lock);
        thread.requestStop();
    }
    changed.notify_all();
}

bool IOIdleGate::waitWhileIdle(const std::atomic<bool>& stopRequested)
{
    if (!isIdle())
        return false;
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return !idleFlag.load(std::memory_order_relaxed) || stopRequested.load(); });
    return true;
}

} // namespace oc::coreaudio
