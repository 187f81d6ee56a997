/*
 * Compares the caller's id with one stored atomically; until ThisIsTheUIThread has run, IsUIThread
 * is false on every thread.
 */
#include "oc_basics/threads/oc_ThreadUtils.h"

#include <atomic>
#include <thread>

namespace oc
{

namespace
{
std::atomic<std::thread::id> uiThread {};
}

void ThreadUtils::ThisIsTheUIThread() noexcept
{
    uiThread.store(std::this_thread::get_id());
}

bool ThreadUtils::IsUIThread() noexcept
{
    return uiThread.load() == std::this_thread::get_id();
}

} // namespace oc
