#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <atomic>
#include <cstdint>

namespace oc
{

// Read/write lock that prefers writers: once a writer asks for access, arriving readers back off
// until it has left. Readers take no lock at all while no writer is around.
// A thread holding write access must not ask for read access (it would wait for itself).
class ReadWriteMutex
{
public:
    ReadWriteMutex() = default;
    ReadWriteMutex(const ReadWriteMutex&) = delete;
    ReadWriteMutex& operator=(const ReadWriteMutex&) = delete;

    void enterRead() noexcept;
    void exitRead() noexcept;

    // Re-entrant for the writing thread.
    void enterWrite() noexcept;
    void exitWrite() noexcept;

    // True while some thread holds or waits for write access.
    bool hasWriter() const noexcept { return writers.load() > 0; }

    // The standard shared-lock names, so std::shared_lock and std::unique_lock work.
    void lock() noexcept { enterWrite(); }
    void unlock() noexcept { exitWrite(); }
    void lock_shared() noexcept { enterRead(); }
    void unlock_shared() noexcept { exitRead(); }

private:
    RecursiveMutex writersLock;
    std::atomic<int32_t> writers { 0 };
    std::atomic<int32_t> readers { 0 };
};

} // namespace oc
