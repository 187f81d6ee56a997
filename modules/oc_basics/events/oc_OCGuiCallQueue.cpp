#include "oc_basics/events/oc_OCGuiCallQueue.h"

namespace oc
{

OCGuiCallQueue::OCGuiCallQueue() : CallQueue("OCGuiCallQueue"), wakeUpThread("OCGuiCallQueue")
{
    synchronize(); // makes the constructing (message) thread the draining thread
    wakeUpThread.start(this);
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
