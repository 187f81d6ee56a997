#pragma once

#include "oc_basics/threads/oc_SpinWait.h"

#include <atomic>

namespace oc
{

struct LockFreeQueueDefaultTag
{
};

template <typename Tag = LockFreeQueueDefaultTag> struct LockFreeQueueNode
{
    std::atomic<LockFreeQueueNode*> next { nullptr };

    LockFreeQueueNode() noexcept = default;
    LockFreeQueueNode(const LockFreeQueueNode&) noexcept {}
    LockFreeQueueNode& operator=(const LockFreeQueueNode&) noexcept { return *this; }
};

enum class LockFreeQueuePop
{
    element,
    empty,
    busy // a producer has claimed its place but not linked its element yet
};

// Intrusive multi-producer, single-consumer queue with a stub node. Elements derive from the node of the
// queue's tag; the queue never owns them. Any thread may push; only one thread at a time may pop.
template <typename T, typename Tag = LockFreeQueueDefaultTag> class LockFreeQueue
{
public:
    using Node = LockFreeQueueNode<Tag>;

    LockFreeQueue() noexcept : head(&stub), tail(&stub) {}
    LockFreeQueue(const LockFreeQueue&) = delete;
    LockFreeQueue& operator=(const LockFreeQueue&) = delete;

    // True exactly when the queue was empty before this push (the consumer may need waking).
    bool push(T* element) noexcept { return pushNode(static_cast<Node*>(element)); }

    LockFreeQueuePop try_pop_front(T** out) noexcept
    {
        Node* t = tail;
        Node* n = t->next.load();
        if (t == &stub)
        {
            if (n == nullptr)
                return head.load() == &stub ? LockFreeQueuePop::empty : LockFreeQueuePop::busy;
            tail = n;
            t = n;
            n = n->next.load();
        }
        if (n != nullptr)
        {
            tail = n;
            return take(t, out);
        }
        if (t != head.load())
            return LockFreeQueuePop::busy;

        // t is the last element: put the stub behind it so that t can be handed out.
        pushNode(&stub);
        n = t->next.load();
        if (n == nullptr)
            return LockFreeQueuePop::busy;
        tail = n;
        return take(t, out);
    }

    // The next element, or null when the queue is empty; waits out half-finished pushes.
    T* pop_front() noexcept
    {
        SpinWait spin;
        for (;;)
        {
            T* element = nullptr;
            switch (try_pop_front(&element))
            {
            case LockFreeQueuePop::element:
                return element;
            case LockFreeQueuePop::empty:
                return nullptr;
            case LockFreeQueuePop::busy:
                spin.pause();
                break;
            }
        }
    }

private:
    bool pushNode(Node* n) noexcept
    {
        n->next.store(nullptr);
        Node* previous = head.exchange(n);
        previous->next.store(n);
        return previous == &stub;
    }

    static LockFreeQueuePop take(Node* n, T** out) noexcept
    {
        *out = static_cast<T*>(n);
        return LockFreeQueuePop::element;
    }

    std::atomic<Node*> head;
    Node* tail;
    Node stub;
};

} // namespace oc
