#include "oc_basics/events/oc_OCGuiCallQueue.h"

namespace oc
{

OCGuiCallQueue::OCGuiCallQueue() : CallQueue("OCGuiCallQueue"), wakeUpThread("OCGuiCallQueue")
{
    synchronize(); // makes the constructing (message) thread the draining thread
    // Its own hooks, not this object's: the thread starts before a derived queue (the core view) is
    // constructed, so it must not dispatch through this object's virtual table.
    wakeUpThread.start(nullptr);
}

OCGuiCallQueue::~OCGuiCallQueue()
{
    wakeUpThread.stop(true);
    cancelPendingUpdate();
}

void OCGuiCallQueue::signal()
{
    wakeUpThread.callp(makeWork([this] { triggerAsyncUpdate(); }));
}

void OCGuiCallQueue::handleAsyncUpdate()
{
    synchronize();
}

void OCGuiCallQueue::flush()
{
    handleUpdateNowIfNeeded();
    while (synchronize())
    {
    }
}

void OCGuiCallQueue::close()
{
    wakeUpThread.stop(true);
    CallQueue::close();
}

} // namespace oc
