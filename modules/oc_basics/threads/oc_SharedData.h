#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_SharedMutexAdapter.h"

#include <mutex>
#include <shared_mutex>
#include <utility>

namespace oc
{

// The state record of a service or entity, reachable only through scoped access objects:
//     SharedData<State>::ReadAccess state(shared);   // shared lock, const access
//     SharedData<State>::WriteAccess state(shared);  // exclusive lock, mutable access
// With the default lock both are re-entrant on the thread that already holds the lock.
template <typename T, typename Mutex = SharedMutexAdapter<RecursiveMutex>> class SharedData
{
public:
    template <typename... Args> explicit SharedData(Args&&... args) : data(std::forward<Args>(args)...) {}

    SharedData(const SharedData&) = delete;
    SharedData& operator=(const SharedData&) = delete;

    class ReadAccess
    {
    public:
        explicit ReadAccess(const SharedData& shared) : guard(shared.mutex), data(shared.data) {}
        ReadAccess(const ReadAccess&) = delete;
        ReadAccess& operator=(const ReadAccess&) = delete;

        const T& operator*() const noexcept { return data; }
        const T* operator->() const noexcept { return &data; }

    private:
        std::shared_lock<Mutex> guard;
        const T& data;
    };

    class WriteAccess
    {
    public:
        explicit WriteAccess(SharedData& shared) : guard(shared.mutex), data(shared.data) {}
        WriteAccess(const WriteAccess&) = delete;
        WriteAccess& operator=(const WriteAccess&) = delete;

        T& operator*() const noexcept { return data; }
        T* operator->() const noexcept { return &data; }

    private:
        std::unique_lock<Mutex> guard;
        T& data;
    };

private:
    T data;
    mutable Mutex mutex;
};

} // namespace oc
