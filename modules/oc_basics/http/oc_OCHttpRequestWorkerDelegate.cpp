#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"

#include "oc_basics/threads/oc_ThreadWithCallQueue.h"

namespace oc
{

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
