#pragma once

#include "oc_basics/containers/oc_LockFreeQueue.h"
#include "oc_basics/threads/oc_CallQueue.h"

namespace oc
{

// Takes the records a thread that must not free memory (the audio I/O thread) has run: while a scope is
// open on a thread, every call queue it drains hands each finished record here instead of deleting it,
// and another thread deletes them later, with the values they hold.
class CallRecycler
{
public:
    CallRecycler() = default;
    ~CallRecycler() { deleteRecycled(); }
    CallRecycler(const CallRecycler&) = delete;
    CallRecycler& operator=(const CallRecycler&) = delete;

    class Scope
    {
    public:
        explicit Scope(CallRecycler& recycler) noexcept;
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CallRecycler* const previous;
    };

    // The recycler of the calling thread's open scope, or null.
    static CallRecycler* current() noexcept;

    // Any thread.
    void recycle(CallQueue::Work* work) noexcept { records.push(work); }
    // One thread at a time: deletes what was recycled so far.
    void deleteRecycled() noexcept;

private:
    LockFreeQueue<CallQueue::Work> records;
};

} // namespace oc
