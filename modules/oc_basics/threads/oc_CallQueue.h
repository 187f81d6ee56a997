#pragma once

#include "oc_basics/containers/oc_LockFreeQueue.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>

namespace oc
{

// A multi-producer queue of calls drained by one thread at a time. Producers append without a lock;
// the drainer runs the records in append order and deletes each right after it ran.
class CallQueue
{
public:
    // One queued call. Created on the heap by the producer, deleted by the drainer.
    class Work : public LockFreeQueueNode<>
    {
    public:
        Work() = default;
        Work(const Work&) = delete;
        Work& operator=(const Work&) = delete;
        virtual ~Work() = default;
        virtual void operator()() = 0;
    };

    // A record holding one function object; its result, if any, is discarded.
    template <typename Function> class CallType : public Work
    {
    public:
        explicit CallType(Function f) : function(std::move(f)) {}
        void operator()() override { function(); }

    private:
        Function function;
    };

    explicit CallQueue(const char* name);
    virtual ~CallQueue();

    CallQueue(const CallQueue&) = delete;
    CallQueue& operator=(const CallQueue&) = delete;

    // Appends a call of object->member(args...). The arguments are copied into the record; the object
    // pointer is held raw, so the owner must stop draining before the object dies.
    template <typename Member, typename Object, typename... Args>
    void queue(Member member, Object* object, Args&&... args)
    {
        queuep(makeWork(member, object, std::forward<Args>(args)...));
    }

    // Appends a ready function object.
    template <typename Function> void queuef(Function&& function)
    {
        queuep(makeWork(std::forward<Function>(function)));
    }

    // Appends the record (the queue takes ownership); signals when the queue was empty.
    void queuep(Work* work);

    // Appends like queuep; then, on the associated thread and outside a drain, drains at once.
    void callp(Work* work);

    // Drains on the calling thread unless a drain is under way; true when at least one record ran.
    bool synchronize();

    // Drains at once when the caller is the associated thread and no drain is under way (the second half
    // of callp, for callers that appended under a lock of their own).
    void drainIfAssociated();

    // A last drain on the calling thread. Later records are still accepted.
    void close() { synchronize(); }

    // True on the thread that drained last.
    bool isAssociatedWithCurrentThread() const noexcept;

    const std::string& getName() const noexcept { return name; }

    template <typename Function> static Work* makeWork(Function&& function)
    {
        return new CallType<std::decay_t<Function>>(std::forward<Function>(function));
    }

    template <typename Member, typename Object, typename... Args>
    static Work* makeWork(Member member, Object* object, Args&&... args)
    {
        return makeWork([member, object, ... copies = std::decay_t<Args>(std::forward<Args>(args))]() mutable
                        { std::invoke(member, object, copies...); });
    }

protected:
    // Wake the drainer: the queue has just become non-empty. Runs on the producer's thread.
    virtual void signal() = 0;
    // Called by the drainer at the start of each drain.
    virtual void reset() = 0;

private:
    bool drain();
    void deleteQueuedRecords() noexcept;

    const std::string name;
    LockFreeQueue<Work> records;
    std::atomic<std::thread::id> associatedThread {};
    std::atomic<int32_t> draining { 0 };
};

// A call queue drained by its owner whenever it wants; nothing wakes the owner.
class ManualCallQueue : public CallQueue
{
public:
    explicit ManualCallQueue(const char* name) : CallQueue(name) {}

protected:
    void signal() override {}
    void reset() override {}
};

} // namespace oc
