/*
 * Runs a list of clients from one worker loop, choosing the next by due time. Each pass of run
 * looks up the earliest due time, sleeps if it lies ahead, and otherwise lets callClient choose
 * and call a client, whose return value sets its next time or takes it off the list. The list and
 * clientBeingCalled are guarded by listLock, while callbackLock is held across a client's call;
 * where both are needed, callbackLock is taken first.
 */
#include "oc_basics/threads/oc_TimeSliceThread.h"

#include <algorithm>
#include <mutex>

namespace oc
{

namespace
{
constexpr int longestWaitMs = 500;
constexpr int stopTimeoutMs = 2000;
} // namespace

TimeSliceThread::TimeSliceThread(const std::string& name) : Thread(name) {}

TimeSliceThread::~TimeSliceThread()
{
    // Stopped here, as run still uses members of this class that are gone once the base destructor
    // begins.
    stopThread(stopTimeoutMs);
}

void TimeSliceThread::addTimeSliceClient(TimeSliceClient* client, int msBeforeFirstCall)
{
    if (client == nullptr)
        return;
    {
        std::lock_guard<RecursiveMutex> guard(listLock);
        client->nextCallTime = Time::getCurrentTime() + RelativeTime::milliseconds(msBeforeFirstCall);
        clients.addIfNotAlreadyThere(client);
    }
    // Called after the lock is released, so the woken thread need not block on it; without the
    // call a client due now could wait out a sleep of up to 500 ms.
    notify();
}

void TimeSliceThread::removeTimeSliceClient(TimeSliceClient* client)
{
    std::unique_lock<RecursiveMutex> guard(listLock);
    if (client == clientBeingCalled)
    {
        // Let its call end first; taking the locks in the thread's order (callback, then list).
        guard.unlock();
        std::lock_guard<RecursiveMutex> callbackGuard(callbackLock);
        guard.lock();
    }
    clients.removeFirstMatchingValue(client);
}

void TimeSliceThread::moveToFrontOfQueue(TimeSliceClient* client)
{
    {
        std::lock_guard<RecursiveMutex> guard(listLock);
        if (!clients.contains(client))
            return;
        // The list order stays as it is: clients overdue since an earlier time still go first.
        client->nextCallTime = Time::getCurrentTime();
    }
    notify();
}

int TimeSliceThread::getNumClients() const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return clients.size();
}

TimeSliceClient* TimeSliceThread::getClient(int index) const
{
    std::lock_guard<RecursiveMutex> guard(listLock);
    return index >= 0 && index < clients.size() ? clients.getUnchecked(index) : nullptr;
}

TimeSliceClient* TimeSliceThread::getNextClient(int index) const
{
    const int count = clients.size();
    TimeSliceClient* best = nullptr;
    // With 3 clients and index 1 the positions are visited as 0, 2, 1, and the strict comparison
    // lets 0 win a tie; as startIndex moves on each pass, ties go round.
    for (int i = index + count - 1; i >= index; --i)
    {
        TimeSliceClient* c = clients.getUnchecked(i % count);
        if (best == nullptr || c->nextCallTime < best->nextCallTime)
            best = c;
    }
    return best;
}

void TimeSliceThread::run()
{
    while (!threadShouldExit())
    {
        int index = 0;
        Time nextCall;
        bool haveNext = false;
        {
            std::lock_guard<RecursiveMutex> guard(listLock);
            const int count = clients.size();
            startIndex = count > 0 ? (startIndex + 1) % count : 0;
            index = startIndex;
            if (TimeSliceClient* next = count > 0 ? getNextClient(index) : nullptr)
            {
                nextCall = next->nextCallTime;
                haveNext = true;
            }
        }

        const Time now = Time::getCurrentTime();
        if (haveNext && nextCall > now)
        {
            wait(static_cast<int>(std::min<int64_t>(longestWaitMs, (nextCall - now).inMilliseconds())));
            continue;
        }
        callClient(index);
        if (index == 0)
            wait(1);
    }
}

void TimeSliceThread::callClient(int index)
{
    std::lock_guard<RecursiveMutex> callbackGuard(callbackLock);
    TimeSliceClient* client = nullptr;
    {
        std::lock_guard<RecursiveMutex> guard(listLock);
        // The list was unlocked since run picked the index, so it may be shorter now or empty.
        if (clients.size() > 0)
            client = getNextClient(std::min(index, clients.size() - 1));
        clientBeingCalled = client;
    }
    if (client == nullptr)
        return;

    const int msUntilNextCall = client->useTimeSlice();

    std::lock_guard<RecursiveMutex> guard(listLock);
    // The client may have removed itself while it was being called.
    if (clients.contains(client))
    {
        if (msUntilNextCall >= 0)
            client->nextCallTime = Time::getCurrentTime() + RelativeTime::milliseconds(msUntilNextCall);
        else
            clients.removeFirstMatchingValue(client);
    }
    clientBeingCalled = nullptr;
}

} // namespace oc
