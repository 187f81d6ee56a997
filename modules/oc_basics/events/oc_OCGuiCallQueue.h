#pragma once

#include "oc_basics/events/oc_OCAsyncUpdater.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"

namespace oc
{

// The call queue drained on the JUCE message thread; every user-interface listener registers with it.
// Construct it on the message thread. Producers only wake a small helper thread, which posts one
// message to the message loop; the message drains everything queued so far in one batch.
class OCGuiCallQueue : public CallQueue, public OCAsyncUpdater
{
public:
    OCGuiCallQueue();
    ~OCGuiCallQueue() override;

    // On the message thread: handles a pending wake-up now, then drains until a drain runs nothing.
    // Panels call it when they close, after removing their listeners.
    void flush();

    // Stops the wake-up thread, then a last drain on the calling thread.
    void close();

    void handleAsyncUpdate() override;

protected:
    void signal() override;
    void reset() override {}

private:
    ThreadWithCallQueue wakeUpThread;
};

} // namespace oc
