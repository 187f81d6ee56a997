/*
 * Keeps one current recycler per thread, set and restored by scopes, and deletes the records
 * collected.
 */
#include "oc_basics/threads/oc_CallRecycler.h"

namespace oc
{

namespace
{
thread_local CallRecycler* threadCallRecycler = nullptr;
}

// Remembers the outer scope's recycler, so nested scopes must close in reverse order.
CallRecycler::Scope::Scope(CallRecycler& recycler) noexcept : previous(threadCallRecycler)
{
    threadCallRecycler = &recycler;
}

CallRecycler::Scope::~Scope()
{
    threadCallRecycler = previous;
}

CallRecycler* CallRecycler::current() noexcept
{
    return threadCallRecycler;
}

void CallRecycler::deleteRecycled() noexcept
{
    while (CallQueue::Work* work = records.pop_front())
        delete work;
}

} // namespace oc
