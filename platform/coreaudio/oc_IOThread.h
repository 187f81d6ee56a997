#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace oc::coreaudio
{

// The thread of one started I/O procedure, at the best priority the normal scheduler allows (never real
// time). The body runs until asked to stop; an exception ends the body, never the process.
class IOThread
{
public:
    using Body = std::function<void(const std::atomic<bool>& stopRequested)>;

    IOThread(std::string name, Body body);
    // Stops and joins; on the thread itself the thread is left to end by itself, so the body must own
    // (through its captures) everything it uses.
    ~IOThread();

    IOThread(const IOThread&) = delete;
    IOThread& operator=(const IOThread&) = delete;

    void requestStop() noexcept { stopRequested->store(true); }
    // Requests the stop and waits for the body to return; on the thread itself it only requests it.
    void stop();
    bool isCurrentThread() const noexcept;

    // Lowers the calling thread's nice value as far as it is allowed to.
    static void raiseCurrentThreadPriority() noexcept;

private:
    // Shared with the body, which may outlive this object when it stops itself.
    std::shared_ptr<std::atomic<bool>> stopRequested = std::make_shared<std::atomic<bool>>(false);
    std::thread thread;
};

} // namespace oc::coreaudio
