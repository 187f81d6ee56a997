#pragma once

// Counts heap allocations, frees and mutex locks made on one thread while a counting scope is open there.
// The replaced allocator entry points (the C allocator's, with operator new/delete on top of them) and the lock
// interposers live in test_CallbackCounting.cpp, once for the whole test executable.

#include <cstdint>

namespace oc::test
{

struct CallCounts
{
    int64_t allocations = 0; // malloc, calloc, realloc, the aligned ones and free (operator new and delete too)
    int64_t locks = 0;       // pthread mutex and rwlock acquisitions, blocking or not

    bool none() const { return allocations == 0 && locks == 0; }
};

// Counts on the constructing thread until destroyed. Scopes nest: an inner scope's calls count in the
// outer one too.
class CountingScope
{
public:
    explicit CountingScope(CallCounts& counts);
    ~CountingScope();
    CountingScope(const CountingScope&) = delete;
    CountingScope& operator=(const CountingScope&) = delete;

    CallCounts& counts;
    CountingScope* const outer;
};

} // namespace oc::test
