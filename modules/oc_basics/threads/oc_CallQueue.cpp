/*
 * Appends call records from any thread and runs them on whichever thread holds the draining flag.
 * Both synchronize and drainIfAssociated take that flag before they enter drain, which keeps
 * drains from overlapping or nesting. synchronize also makes its caller the associated thread, on
 * which callp may then drain at once.
 */
#include "oc_basics/threads/oc_CallQueue.h"

#include "oc_basics/threads/oc_CallRecycler.h"


namespace oc
{

namespace
{

// Clears the draining flag however the drain ends, exceptions included.
class DrainingFlag
{
public:
    // Build this only after tryTake succeeded, or its destructor would clear a flag that another
    // drain holds.
    explicit DrainingFlag(std::atomic<int32_t>& flag) : flag(flag) {}
    ~DrainingFlag() { flag.store(0); }

    static bool tryTake(std::atomic<int32_t>& flag) noexcept
    {
        int32_t expected = 0;
        return flag.compare_exchange_strong(expected, 1);
    }

private:
    std::atomic<int32_t>& flag;
};

// Deletes a record once it has run, however it ends, or hands it to the thread's recycler.
class FinishedRecord
{
public:
    explicit FinishedRecord(CallQueue::Work* work) noexcept : work(work) {}
    ~FinishedRecord()
    {
        if (CallRecycler* recycler = CallRecycler::current())
            recycler->recycle(work);
        else
            delete work;
    }
    FinishedRecord(const FinishedRecord&) = delete;
    FinishedRecord& operator=(const FinishedRecord&) = delete;

private:
    CallQueue::Work* const work;
};

} // namespace

CallQueue::CallQueue(const char* name) : name(name != nullptr ? name : "") {}

CallQueue::~CallQueue()
{
    deleteQueuedRecords();
}

void CallQueue::deleteQueuedRecords() noexcept
{
    // Records left at destruction are dropped without being run.
    while (Work* work = records.pop_front())
        delete work;
}

void CallQueue::queuep(Work* work)
{
    // Only the push into an empty queue signals; later ones rely on that wake-up.
    if (records.push(work))
        signal();
}

void CallQueue::callp(Work* work)
{
    // When a running record calls this, the flag is already taken, so the new record waits for the
    // loop in drain instead of running nested.
    queuep(work);
    drainIfAssociated();
}

void CallQueue::drainIfAssociated()
{
    if (isAssociatedWithCurrentThread() && DrainingFlag::tryTake(draining))
    {
        DrainingFlag flag(draining);
        drain();
    }
}

bool CallQueue::synchronize()
{
    if (!DrainingFlag::tryTake(draining))
        return false;
    DrainingFlag flag(draining);
    // Stored only with the flag held, so a refused caller does not change the association.
    associatedThread.store(std::this_thread::get_id());
    return drain();
}

bool CallQueue::isAssociatedWithCurrentThread() const noexcept
{
    return associatedThread.load() == std::this_thread::get_id();
}

bool CallQueue::drain()
{
    // Reset before the first pop: a signal sent while records are being taken then stays set for
    // the next drain.
    reset();
    bool ranAny = false;
    while (Work* next = records.pop_front())
    {
        // Set up before the call, so a record that throws is still disposed of; the exception ends
        // the drain and the remaining records stay queued.
        FinishedRecord finished(next);
        ranAny = true;
        (*next)();
    }
    return ranAny;
}

} // namespace oc
