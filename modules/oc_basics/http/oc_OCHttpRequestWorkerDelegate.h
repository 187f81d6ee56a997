#pragma once

#include "oc_basics/http/oc_IOCHttpRequest.h"

#include <atomic>

namespace oc
{

class ThreadWithCallQueue;

// The abort hook of a request run on a worker: the transfer stops once the worker is stopped, an
// interrupt reaches it (new work was queued) or interrupt() is called. Once aborted it stays aborted.
class OCHttpRequestWorkerDelegate : public IOCHttpRequestDelegate
{
public:
    explicit OCHttpRequestWorkerDelegate(ThreadWithCallQueue* worker) : worker(worker) {}

    void interrupt() override { aborted = true; }
    bool getShouldAbort() override;

private:
    ThreadWithCallQueue* worker;
    std::atomic<bool> aborted { false };
};

} // namespace oc
