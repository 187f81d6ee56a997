#pragma once

#include <atomic>
#include <cstdint>

namespace oc
{

// Busy-wait lock for sections of a few instructions (start-up singletons, small tables). Not re-entrant.
class SpinLock
{
public:
    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void lock() noexcept;
    void unlock() noexcept { word.store(0); }
    bool try_lock() noexcept;

private:
    std::atomic<int32_t> word { 0 };
};

} // namespace oc
