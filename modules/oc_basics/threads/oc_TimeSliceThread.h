#pragma once

#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_Thread.h"
#include "oc_basics/time/oc_Time.h"

namespace oc
{

class TimeSliceThread;

// A client sharing a TimeSliceThread with others.
class TimeSliceClient
{
public:
    virtual ~TimeSliceClient() = default;

    // Does a slice of work; returns the milliseconds until it wants to be called again, or a negative
    // value to leave the thread.
    virtual int useTimeSlice() = 0;

private:
    friend class TimeSliceThread;
    Time nextCallTime;
};

// One thread shared by several clients, each called again after the delay it asks for.
// Started and stopped as a Thread.
class TimeSliceThread : public Thread
{
public:
    explicit TimeSliceThread(const std::string& name);
    ~TimeSliceThread() override;

    // A client already listed only gets its next call time changed.
    void addTimeSliceClient(TimeSliceClient* client, int msBeforeFirstCall = 0);
    // Waits for a call of the client that runs at that moment; a client may remove itself from its call.
    void removeTimeSliceClient(TimeSliceClient* client);
    void moveToFrontOfQueue(TimeSliceClient* client);

    int getNumClients() const;
    TimeSliceClient* getClient(int index) const;

protected:
    void run() override;

private:
    // Under listLock: the client with the earliest next call time, the latest position first on ties.
    TimeSliceClient* getNextClient(int index) const;
    void callClient(int index);

    Array<TimeSliceClient*> clients;
    TimeSliceClient* clientBeingCalled = nullptr; // under listLock
    mutable RecursiveMutex listLock;
    RecursiveMutex callbackLock;
    int startIndex = 0;
};

} // namespace oc
