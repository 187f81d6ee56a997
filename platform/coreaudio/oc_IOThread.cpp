/*
 * Runs a body on its own thread and ends it cooperatively: stopping sets a shared flag and joins,
 * so it lasts until the body sees the flag and returns.
 */
#include "coreaudio/oc_IOThread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace oc::coreaudio
{

IOThread::IOThread(std::string name, Body body)
{
    thread = std::thread(
        [flag = stopRequested, name = std::move(name), body = std::move(body)]
        {
            // Linux refuses names longer than 15 characters plus the terminator.
            pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
            raiseCurrentThreadPriority();
            try
            {
                body(*flag);
            }
            catch (...)
            {
                // The I/O of this procedure ends; the device reports it as not producing sound.
            }
        });
}

IOThread::~IOThread()
{
    requestStop();
    if (!thread.joinable())
        return;
    // A thread cannot join itself, and destroying a joinable std::thread would terminate the
    // process.
    if (isCurrentThread())
        thread.detach();
    else
        thread.join();
}

void IOThread::stop()
{
    requestStop();
    if (thread.joinable() && !isCurrentThread())
        thread.join();
}

bool IOThread::isCurrentThread() const noexcept
{
    return thread.get_id() == std::this_thread::get_id();
}

void IOThread::raiseCurrentThreadPriority() noexcept
{
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    const int current = ::getpriority(PRIO_PROCESS, tid);
    // Tries the best value first and keeps the first one permitted; if none is, the priority stays
    // as it was.
    for (int nice = -20; nice < current; ++nice)
        if (::setpriority(PRIO_PROCESS, tid, nice) == 0)
            return;
}

} // namespace oc::coreaudio
