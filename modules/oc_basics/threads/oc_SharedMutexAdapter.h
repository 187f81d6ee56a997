#pragma once

namespace oc
{

// Gives a plain mutex the shared-lock interface: shared and exclusive access both take the one mutex.
template <typename Mutex> class SharedMutexAdapter
{
public:
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    bool try_lock() { return mutex.try_lock(); }

    void lock_shared() { mutex.lock(); }
    void unlock_shared() { mutex.unlock(); }
    bool try_lock_shared() { return mutex.try_lock(); }

private:
    Mutex mutex;
};

} // namespace oc
