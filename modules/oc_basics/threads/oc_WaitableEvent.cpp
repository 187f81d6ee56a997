/*
 * Builds the event from a flag guarded by a mutex and a condition that waiters sleep on. wait goes
 * by the flag and not by the wake-up itself, so a signal sent before the wait counts and a
 * spurious wake-up does not.
 */
#include "oc_basics/threads/oc_WaitableEvent.h"

#include <cerrno>
#include <ctime>

namespace oc
{

namespace
{
constexpr long nanosPerSecond = 1000000000L;

timespec monotonicDeadline(int timeoutMs)
{
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += timeoutMs / 1000;
    deadline.tv_nsec += (timeoutMs % 1000) * 1000000L;
    // One carry is enough, as both parts are below a second: 0.7 s plus 2500 ms gives 2 s and
    // 1200000000 ns, hence 3 s and 200000000 ns.
    if (deadline.tv_nsec >= nanosPerSecond)
    {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= nanosPerSecond;
    }
    return deadline;
}
} // namespace

WaitableEvent::WaitableEvent(bool manualReset_) : manualReset(manualReset_)
{
    pthread_condattr_t conditionAttributes;
    pthread_condattr_init(&conditionAttributes);
    // Must be the clock monotonicDeadline reads, or the deadlines would be meaningless.
    pthread_condattr_setclock(&conditionAttributes, CLOCK_MONOTONIC);
    pthread_cond_init(&condition, &conditionAttributes);
    pthread_condattr_destroy(&conditionAttributes);

    pthread_mutexattr_t mutexAttributes;
    pthread_mutexattr_init(&mutexAttributes);
    pthread_mutexattr_setprotocol(&mutexAttributes, PTHREAD_PRIO_INHERIT);
    pthread_mutex_init(&mutex, &mutexAttributes);
    pthread_mutexattr_destroy(&mutexAttributes);
}

WaitableEvent::~WaitableEvent()
{
    pthread_cond_destroy(&condition);
    pthread_mutex_destroy(&mutex);
}

bool WaitableEvent::wait(int timeoutMs)
{
    pthread_mutex_lock(&mutex);

    if (timeoutMs < 0)
    {
        while (!triggered)
            pthread_cond_wait(&condition, &mutex);
    }
    else if (!triggered)
    {
        const timespec deadline = monotonicDeadline(timeoutMs);
        while (!triggered)
        {
            if (pthread_cond_timedwait(&condition, &mutex, &deadline) == ETIMEDOUT && !triggered)
            {
                pthread_mutex_unlock(&mutex);
                return false;
            }
        }
    }

    // The broadcast wakes all waiters, but the first to get the mutex clears the flag and the rest
    // sleep on.
    if (!manualReset)
        triggered = false;

    pthread_mutex_unlock(&mutex);
    return true;
}

void WaitableEvent::signal()
{
    pthread_mutex_lock(&mutex);
    if (!triggered)
    {
        triggered = true;
        pthread_cond_broadcast(&condition);
    }
    pthread_mutex_unlock(&mutex);
}

void WaitableEvent::reset()
{
    pthread_mutex_lock(&mutex);
    triggered = false;
    pthread_mutex_unlock(&mutex);
}

} // namespace oc
