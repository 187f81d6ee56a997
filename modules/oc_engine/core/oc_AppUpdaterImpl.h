#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/http/oc_IOCHttpRequest.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_engine/core/oc_AppUpdater.h"

#include <memory>
#include <mutex>

namespace oc
{

class AppUpdaterImpl : public AppUpdater, private ThreadWithCallQueue::EntryPoints, private IOCHttpRequest::Listener
{
public:
    AppUpdaterImpl();
    ~AppUpdaterImpl() override;

    void addListener(IAppUpdater::Listener* listener, CallQueue& queue) override;
    void removeListener(IAppUpdater::Listener* listener) override;
    bool isAskUserPermitted() override;
    void checkForUpdate() override;
    void downloadAndValidateUpdate() override;
    void performUpdate() override;
    void stop() override;

    // More than a day between the last prompt and now; a last prompt of 0 means there was none.
    static bool isAskUserPermittedAt(Time lastPrompt, Time now);

    // The feed's address below the web service's origin.
    static std::string feedUrl();

    // Bounds of the two transfers: a server that drips or sends without end holds the worker no longer.
    struct TransferLimits
    {
        int64_t feedTimeoutMs = 30 * 1000;
        int64_t installerTimeoutMs = 60 * 60 * 1000;
        uint64_t installerBytes = 1024ull * 1024 * 1024;
    };
    // Before the first check or download.
    void setTransferLimits(const TransferLimits& limits) { transferLimits = limits; }

private:
    struct Status
    {
        State state = NotChecked;
        std::string version;
        File installer;
        std::string message;
    };

    // Makes the worker when there is none and queues the member call onto it, with the worker as argument.
    void queueOnWorker(void (AppUpdaterImpl::*member)(ThreadWithCallQueue*));
    void doCheckForUpdate(ThreadWithCallQueue* thread);
    void doDownloadAndValidateUpdate(ThreadWithCallQueue* thread);
    void doPerformUpdate(ThreadWithCallQueue* thread);

    void threadInit() override;
    void onIOCHttpRequestProgress(IOCHttpRequest* request, double downloadTotal, double downloaded, double uploadTotal,
                                  double uploaded) override;

    void setState(State state);
    void setState(State state, const std::string& message);
    void notifyStatus();
    bool validateUpdate(const File& installer) const;
    File updatesFolder() const;
    // State 10 for an unusable feed; forgetOffer drops the earlier feed's download as well.
    void failCheck(bool forgetOffer);

    SharedData<Status> status;
    Listeners<IAppUpdater::Listener> listeners;
    // Written and read on the worker only.
    std::string downloadAddress;
    std::string expectedDigest;
    TransferLimits transferLimits;

    std::mutex workerLock;
    std::unique_ptr<ThreadWithCallQueue> thread;
};

} // namespace oc
