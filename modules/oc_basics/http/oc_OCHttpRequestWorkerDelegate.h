#pragma once

#include "oc_basics/http/oc_IOCHttpRequest.h"

#include <atomic>
#include <functional>
#include <mutex>

namespace oc
{

class ThreadWithCallQueue;

// The abort hook of a request run on a worker: the transfer stops once the worker is stopped, an
// interrupt reaches it (new work was queued) or interrupt() is called. Once aborted it stays aborted.
class OCHttpRequestWorkerDelegate : public IOCHttpRequestDelegate
{
public:
    explicit OCHttpRequestWorkerDelegate(ThreadWithCallQueue* worker) : worker(worker) {}

    void interrupt() override;
    bool getShouldAbort() override;
    void setWakeUp(std::function<void()> wakeUp) override;

private:
    ThreadWithCallQueue* worker;
    std::atomic<bool> aborted { false };
    std::mutex wakeUpLock;
    std::function<void()> wakeUp;
};

} // namespace oc
