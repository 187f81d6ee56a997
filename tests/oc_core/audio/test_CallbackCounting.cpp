// The counting allocator and lock hooks of the test executable, and a check that they see what they should.
#include "oc_CallbackCounting.h"

#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <shared_mutex>
#include <thread>

// The allocator's entry points run before the sanitizer's runtime is set up (the dynamic loader allocates):
// they must not be instrumented themselves.
#if defined(__has_attribute)
#if __has_attribute(disable_sanitizer_instrumentation)
#define OC_UNINSTRUMENTED __attribute__((disable_sanitizer_instrumentation))
#endif
#endif
#ifndef OC_UNINSTRUMENTED
#define OC_UNINSTRUMENTED
#endif

namespace
{
thread_local oc::test::CountingScope* countingScope = nullptr;

OC_UNINSTRUMENTED void countAllocation() noexcept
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

// The C allocator's entry points, counted, then handed to the sanitizer's allocator when one is linked (its
// interceptors are what these definitions replace) and to the C library's otherwise. Libraries' own buffers
// (libswresample's, the sample buffers' memory) are counted too, and operator new and delete are counted
// through them.
extern "C"
{
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* memory);

void* __interceptor_malloc(std::size_t size) __attribute__((weak));
void* __interceptor_calloc(std::size_t count, std::size_t size) __attribute__((weak));
void* __interceptor_realloc(void* memory, std::size_t size) __attribute__((weak));
void* __interceptor_memalign(std::size_t alignment, std::size_t size) __attribute__((weak));
void* __interceptor_aligned_alloc(std::size_t alignment, std::size_t size) __attribute__((weak));
int __interceptor_posix_memalign(void** memory, std::size_t alignment, std::size_t size) __attribute__((weak));
void __interceptor_free(void* memory) __attribute__((weak));

OC_UNINSTRUMENTED void* malloc(std::size_t size)
{
    countAllocation();
    return __interceptor_malloc != nullptr ? __interceptor_malloc(size) : __libc_malloc(size);
}

OC_UNINSTRUMENTED void* calloc(std::size_t count, std::size_t size)
{
    countAllocation();
    return __interceptor_calloc != nullptr ? __interceptor_calloc(count, size) : __libc_calloc(count, size);
}

OC_UNINSTRUMENTED void* realloc(void* memory, std::size_t size)
{
    countAllocation();
    return __interceptor_realloc != nullptr ? __interceptor_realloc(memory, size) : __libc_realloc(memory, size);
}

OC_UNINSTRUMENTED void* memalign(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __interceptor_memalign != nullptr ? __interceptor_memalign(alignment, size)
                                             : __libc_memalign(alignment, size);
}

OC_UNINSTRUMENTED void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    countAllocation();
    return __interceptor_aligned_alloc != nullptr ? __interceptor_aligned_alloc(alignment, size)
                                                  : __libc_memalign(alignment, size);
}

OC_UNINSTRUMENTED int posix_memalign(void** memory, std::size_t alignment, std::size_t size)
{
    countAllocation();
    if (__interceptor_posix_memalign != nullptr)
        return __interceptor_posix_memalign(memory, alignment, size);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0)
        return EINVAL;
    void* allocated = __libc_memalign(alignment, size);
    if (allocated == nullptr)
        return ENOMEM;
    *memory = allocated;
    return 0;
}

OC_UNINSTRUMENTED void free(void* memory)
{
    if (memory != nullptr)
        countAllocation();
    if (__interceptor_free != nullptr)
        __interceptor_free(memory);
    else
        __libc_free(memory);
}
}

void* operator new(std::size_t size)
{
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
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}
void operator delete(void* memory) noexcept
{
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

    // The C allocator's calls, as the libraries make them, count as well: two allocations and two frees.
    test::CallCounts fromC;
    {
        void* (*volatile allocate)(std::size_t) = &std::malloc;
        void (*volatile release)(void*) = &std::free;
        test::CountingScope counting(fromC);
        void* plainMemory = allocate(64);
        void* aligned = nullptr;
        EXPECT_EQ(posix_memalign(&aligned, 64, 256), 0);
        release(aligned);
        release(plainMemory);
    }
    EXPECT_EQ(fromC.allocations, 4);

    test::CallCounts after;
    {
        auto unscoped = std::make_unique<int>(3);
        std::lock_guard<std::mutex> guard(plain);
    }
    EXPECT_TRUE(after.none());
}

} // namespace
} // namespace oc
