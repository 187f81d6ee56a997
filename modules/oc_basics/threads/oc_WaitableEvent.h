#pragma once

#include <pthread.h>

namespace oc
{

// An event threads sleep on until another thread signals it or a time-out runs out.
// Time-outs run on the monotonic clock, so changing the wall clock neither shortens nor stretches them.
class WaitableEvent
{
public:
    // An auto-reset event (the default) clears itself when it releases a waiter;
    // a manual-reset event stays triggered until reset().
    explicit WaitableEvent(bool manualReset = false);
    ~WaitableEvent();

    WaitableEvent(const WaitableEvent&) = delete;
    WaitableEvent& operator=(const WaitableEvent&) = delete;

    // True when the event was or became triggered, false when the time ran out.
    // A negative time-out waits without limit.
    bool wait(int timeoutMs = -1);
    void signal();
    void reset();

private:
    pthread_cond_t condition;
    pthread_mutex_t mutex;
    bool triggered = false;
    const bool manualReset;
};

} // namespace oc
