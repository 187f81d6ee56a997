// The counting allocator and lock hooks of the test executable, and a check that they see what they should.
#include "oc_CallbackCounting.h"

#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>

namespace
{
thread_local oc::test::CountingScope* countingScope = nullptr;

void countAllocation() noexcept
{
    for (oc::test::CountingScope* scope = countingScope; scope != nullptr; scope = scope->outer)
        ++scope->counts.allocations;
}

void countLock() noexcept
{
    for (oc::test::CountingScope* scope = countingScope; scope != nullptr; scope = scope->outer)
        ++scope->counts.locks;
}

// The next definition of a function this executable interposes (the C library's, or a sanitizer's in
// front of it). Looked up without a static guard, which could itself lock.
template <typename Function> Function nextDefinition(std::atomic<Function>& cache, const char* name) noexcept
{
    Function function = cache.load(std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
        cache.store(function, std::memory_order_release);
    }
    return function;
}

using MutexCall = int (*)(pthread_mutex_t*);
using RwlockCall = int (*)(pthread_rwlock_t*);
std::atomic<MutexCall> nextMutexLock{ nullptr };
std::atomic<MutexCall> nextMutexTrylock{ nullptr };
std::atomic<RwlockCall> nextRdlock{ nullptr };
std::atomic<RwlockCall> nextWrlock{ nullptr };
} // namespace

namespace oc::test
{
CountingScope::CountingScope(CallCounts& counted) : counts(counted), outer(countingScope)
{
    countingScope = this;
}

CountingScope::~CountingScope()
{
    countingScope = outer;
}
} // namespace oc::test

void* operator new(std::size_t size)
{
    countAllocation();
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    countAllocation();
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
    if (memory != nullptr)
        countAllocation();
    std::free(memory);
}
void operator delete[](void* memory) noexcept
{
    operator delete(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    operator delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    operator delete(memory);
}

extern "C"
{
int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    countLock();
    return nextDefinition(nextMutexLock, "pthread_mutex_lock")(mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex)
{
    countLock();
    return nextDefinition(nextMutexTrylock, "pthread_mutex_trylock")(mutex);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock)
{
    countLock();
    return nextDefinition(nextRdlock, "pthread_rwlock_rdlock")(lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock)
{
    countLock();
    return nextDefinition(nextWrlock, "pthread_rwlock_wrlock")(lock);
}
}

namespace oc
{
namespace
{

// Without this the callback tests could pass only because the hooks never saw anything.
TEST(CallbackCounting, SeesAllocationsAndLocksOfItsOwnThreadOnly)
{
    std::mutex plain;
    RecursiveMutex recursive;
    std::shared_mutex shared;
    test::CallCounts outer;
    test::CallCounts inner;
    {
        test::CountingScope counting(outer);
        auto value = std::make_unique<int>(1);
        {
            test::CountingScope nested(inner);
            std::lock_guard<std::mutex> plainGuard(plain);
            std::lock_guard<RecursiveMutex> recursiveGuard(recursive);
            std::shared_lock<std::shared_mutex> sharedGuard(shared);
        }
        value.reset();
        std::thread other([] { auto elsewhere = std::make_unique<int>(2); });
        other.join();
    }
    EXPECT_EQ(inner.allocations, 0);
    EXPECT_EQ(inner.locks, 3);
    // The thread's own start allocates on this thread; what the other thread does is not counted.
    EXPECT_GE(outer.allocations, 2);
    EXPECT_GE(outer.locks, 3);

    test::CallCounts after;
    {
        auto unscoped = std::make_unique<int>(3);
        std::lock_guard<std::mutex> guard(plain);
    }
    EXPECT_TRUE(after.none());
}

} // namespace
} // namespace oc
