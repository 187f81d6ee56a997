/*
 * Sums the sizes of the given paths on a worker thread that is made on first use. calculateAsync
 * queues doCalculate, which resets the progress, takes one path after another through addFolder or
 * addFile, and closes with Finished or Interrupted. Worker and callers share the progress under
 * its own lock, and notices are queued while it is held, so the state in a notice is the one in
 * force at that moment.
 */
#include "oc_engine/core/oc_FolderSizeCalculatorImpl.h"

#include "foundation/oc_DirectoryEnumerator.h"
#include "oc_basics/threads/oc_ThreadRules.h"

#include <algorithm>

namespace oc
{

ReferenceCountedObjectPtr<IFolderSizeCalculator> FolderSizeCalculator::New(std::vector<File> paths)
{
    return new FolderSizeCalculatorImpl(std::move(paths));
}

FolderSizeCalculatorImpl::FolderSizeCalculatorImpl(std::vector<File> paths) : paths(std::move(paths)) {}

FolderSizeCalculatorImpl::~FolderSizeCalculatorImpl()
{
    // The worker runs methods of this object, so it has to end before the fields go.
    stop();
}

void FolderSizeCalculatorImpl::addListener(IFolderSizeCalculator::Listener* listener, CallQueue& queue)
{
    // Held from registration to the first notice, so no notice from the worker can slip in between
    // and reach the listener ahead of this snapshot.
    SharedData<Progress>::WriteAccess current(progress);
    listeners.add(listener, queue);
    if (current->started)
        listeners.queue1(listener, &IFolderSizeCalculator::Listener::onFolderSizeCalculatorProgressChanged,
                         current->state, current->message, current->bytes);
}

void FolderSizeCalculatorImpl::removeListener(IFolderSizeCalculator::Listener* listener)
{
    listeners.remove(listener);
}

void FolderSizeCalculatorImpl::calculateAsync()
{
    // Not under the worker lock: a progress notice may be delivered while its holder has the progress.
    {
        SharedData<Progress>::WriteAccess current(progress);
        current->started = true;
    }
    std::lock_guard<std::mutex> guard(workerLock);
    if (!thread)
    {
        thread = std::make_unique<ThreadWithCallQueue>("Folder Size Calculator Updater");
        thread->start(this);
    }
    thread->queue(&FolderSizeCalculatorImpl::doCalculate, this, thread.get());
}

void FolderSizeCalculatorImpl::stop()
{
    // The worker is taken out under the lock but ended outside it, so workerLock stays free while
    // the worker winds down. A second stop finds none and returns at once; a later calculateAsync
    // makes a new one.
    std::unique_ptr<ThreadWithCallQueue> ending;
    {
        std::lock_guard<std::mutex> guard(workerLock);
        ending = std::move(thread);
    }
    if (ending)
        ending->stop(true);
}

IFolderSizeCalculator::State FolderSizeCalculatorImpl::getState()
{
    return SharedData<Progress>::ReadAccess(progress)->state;
}

std::string FolderSizeCalculatorImpl::getMessage()
{
    return SharedData<Progress>::ReadAccess(progress)->message;
}

int64_t FolderSizeCalculatorImpl::getCalculatedBytes()
{
    return SharedData<Progress>::ReadAccess(progress)->bytes;
}

void FolderSizeCalculatorImpl::threadInit()
{
    // Queuing the first call interrupted the new worker; that is no reason to stop a calculation.
    InterruptibleThread::getCurrentThread()->interruptionPoint();
}

void FolderSizeCalculatorImpl::doCalculate(ThreadWithCallQueue* worker)
{
    OC_ASSERT_ON_QUEUE(*worker);
    // A pending interrupt from before this call began is not a request to stop it.
    worker->interruptionPoint();
    {
        // Every calculation counts afresh, so a second run gives the same total.
        SharedData<Progress>::WriteAccess current(progress);
        current->state = Calculating;
        current->bytes = 0;
        current->message.clear();
        notifyProgress();
    }

    bool interrupted = false;
    // Without any paths the loop is skipped and the calculation finishes with 0 bytes.
    for (const File& path : paths)
    {
        if (path.isDirectory())
            addFolder(path);
        else
            addFile(path);
        // Only between paths: a call queued meanwhile (stop, another calculation) ends this one.
        if (worker->interruptionPoint())
        {
            // Also reached when the interrupt comes after the last path: the total is then
            // complete, yet the state is Interrupted.
            interrupted = true;
            break;
        }
    }

    SharedData<Progress>::WriteAccess current(progress);
    current->state = interrupted ? Interrupted : Finished;
    notifyProgress();
}

void FolderSizeCalculatorImpl::addFolder(const File& folder)
{
    // This access ends with the statement, so the walk does not hold the progress and the getters
    // stay usable.
    int64_t totalBefore = SharedData<Progress>::ReadAccess(progress)->bytes;
    int64_t sum = 0;
    int64_t reported = 0;
    // The walk ends at the first error; what was summed until then counts.
    platform::DirectoryEnumerator enumerator(folder.getFullPathName());
    platform::EnumeratedItem item;
    while (enumerator.nextObject(item))
    {
        if (!item.isRegularFile)
            continue;
        // A negative total size falls back to the allocated size, and a negative one of those
        // counts as 0: -1 and 4096 give 4096, -1 and -1 give 0.
        sum += item.totalAllocatedSize >= 0 ? item.totalAllocatedSize : std::max<int64_t>(item.allocatedSize, 0);
        // With files of 20,000,000 bytes the first stays below the step, the second brings the sum
        // to 40,000,000 and sends a notice, and the next one follows at 80,000,000. The stored
        // total changes only after the walk, so getCalculatedBytes lags behind these notices.
        if (sum - reported > progressStepBytes)
        {
            reported = sum;
            notifyProgress(folder.getFullPathName(), totalBefore + sum);
        }
    }

    SharedData<Progress>::WriteAccess current(progress);
    current->message = folder.getFullPathName();
    current->bytes += sum;
    notifyProgress();
}

// Leaves the message alone, so it still names the last folder counted, or is empty if there was
// none.
void FolderSizeCalculatorImpl::addFile(const File& file)
{
    SharedData<Progress>::WriteAccess current(progress);
    current->bytes += file.getSize();
    notifyProgress();
}

void FolderSizeCalculatorImpl::notifyProgress()
{
    // Callers may already hold write access on this thread, so SharedData has to allow nested
    // access.
    SharedData<Progress>::ReadAccess current(progress);
    notifyProgress(current->message, current->bytes);
}

void FolderSizeCalculatorImpl::notifyProgress(const std::string& message, int64_t bytes)
{
    SharedData<Progress>::ReadAccess current(progress);
    listeners.queue(&IFolderSizeCalculator::Listener::onFolderSizeCalculatorProgressChanged, current->state, message,
                    bytes);
}

} // namespace oc
