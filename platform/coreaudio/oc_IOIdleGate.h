#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace oc::coreaudio
{

class IOThread;

// Holds an I/O thread while its procedure would render nothing but silence: the thread sleeps without
// waking until the owner withdraws the hint or the thread is stopped. Shared by the runner and its thread's
// body, which may outlive the runner.
class IOIdleGate
{
public:
    explicit IOIdleGate(bool idle) : idleFlag(idle) {}

    void setIdle(bool idle);
    bool isIdle() const noexcept { return idleFlag.load(std::memory_order_acquire); }

    // Requests the thread's stop and wakes it when it waits here; the caller then joins it.
    void requestStop(IOThread& thread);

    // On the I/O thread: returns at once while not idle (false); otherwise waits until the hint is withdrawn
    // or a stop was requested (true: the caller's clock starts again from now).
    bool waitWhileIdle(const std::atomic<bool>& stopRequested);

private:
    std::atomic<bool> idleFlag;
    std::mutex lock;
    std::condition_variable changed;
};

} // namespace oc::coreaudio
