/*
 * Ends a transfer on request and wakes its loop, which may be waiting for data.
 */
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"

#include "oc_basics/threads/oc_ThreadWithCallQueue.h"

namespace oc
{

void OCHttpRequestWorkerDelegate::interrupt()
{
    aborted = true;
    std::lock_guard<std::mutex> guard(wakeUpLock);
    if (wakeUp)
        wakeUp();
}

void OCHttpRequestWorkerDelegate::setWakeUp(std::function<void()> wakeUp)
{
    // interrupt() calls the function under this lock, so once setWakeUp({}) has returned the old
    // one is not running.
    std::lock_guard<std::mutex> guard(wakeUpLock);
    this->wakeUp = std::move(wakeUp);
}

bool OCHttpRequestWorkerDelegate::getShouldAbort()
{
    if (aborted)
        return true;
    if (worker == nullptr)
        return false;
    if (worker->interruptionPoint())
    {
        aborted = true;
        return true;
    }
    aborted = worker->isStopped();
    return aborted;
}

} // namespace oc
