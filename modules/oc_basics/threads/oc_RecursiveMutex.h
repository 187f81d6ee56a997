#pragma once

#include <pthread.h>

namespace oc
{

// The recursive lock of shared state and listener lists. Priority inheritance keeps a worker at low
// priority from stalling an audio thread that waits for the same lock.
// Meets the standard Lockable requirements, so std::lock_guard and std::unique_lock work with it.
class RecursiveMutex
{
public:
    RecursiveMutex();
    ~RecursiveMutex();

    RecursiveMutex(const RecursiveMutex&) = delete;
    RecursiveMutex& operator=(const RecursiveMutex&) = delete;

    void lock();
    void unlock();
    bool try_lock();

private:
    pthread_mutex_t mutex;
};

} // namespace oc
