/*
 * Declares the worker-based folder size calculator, whose listeners and getters see one shared
 * Progress that the worker updates. Two locks are in play, workerLock for the thread pointer and
 * the one inside progress, and progress must not be taken while workerLock is held.
 */
#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_engine/core/oc_FolderSizeCalculator.h"

#include <memory>
#include <mutex>

namespace oc
{

class FolderSizeCalculatorImpl : public FolderSizeCalculator, private ThreadWithCallQueue::EntryPoints
{
public:
    explicit FolderSizeCalculatorImpl(std::vector<File> paths);
    ~FolderSizeCalculatorImpl() override;

    void addListener(IFolderSizeCalculator::Listener* listener, CallQueue& queue) override;
    void removeListener(IFolderSizeCalculator::Listener* listener) override;
    void calculateAsync() override;
    void stop() override;
    State getState() override;
    std::string getMessage() override;
    int64_t getCalculatedBytes() override;

    // A folder's sum grows by more than this between two progress notices.
    static constexpr int64_t progressStepBytes = 26214400;

private:
    struct Progress
    {
        State state = NotStarted;
        int64_t bytes = 0;
        std::string message;
        bool started = false; // a calculation was queued
    };

    void threadInit() override;
    void doCalculate(ThreadWithCallQueue* worker);
    void addFolder(const File& folder);
    void addFile(const File& file);
    void notifyProgress();
    // Sends a message and total that need not be stored yet, together with the stored state;
    // addFolder reports its unfinished sum this way.
    void notifyProgress(const std::string& message, int64_t bytes);

    // Never changes after construction, so the worker reads it without a lock.
    const std::vector<File> paths;
    SharedData<Progress> progress;
    Listeners<IFolderSizeCalculator::Listener> listeners;

    std::mutex workerLock;
    // Null before the first calculation and again after stop.
    std::unique_ptr<ThreadWithCallQueue> thread;
};

} // namespace oc
