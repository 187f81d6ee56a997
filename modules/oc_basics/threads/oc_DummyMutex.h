#pragma once

namespace oc
{

// A lock whose operations do nothing: the lock parameter of containers that need no locking.
struct DummyMutex
{
    void lock() noexcept {}
    void unlock() noexcept {}
    bool try_lock() noexcept { return true; }
    void lock_shared() noexcept {}
    void unlock_shared() noexcept {}
    bool try_lock_shared() noexcept { return true; }
};

} // namespace oc
