#pragma once

#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/events/oc_OCAsyncUpdater.h"

namespace oc
{

class ChangeBroadcaster;

class ChangeListener
{
public:
    virtual ~ChangeListener() = default;
    virtual void changeListenerCallback(ChangeBroadcaster* source) = 0;
};

// Tells its listeners asynchronously, on the message thread, that it changed; several sends before the
// delivery give one callback. Listeners are added, removed and called on the message thread.
class ChangeBroadcaster
{
public:
    ChangeBroadcaster();
    virtual ~ChangeBroadcaster();

    ChangeBroadcaster(const ChangeBroadcaster&) = delete;
    ChangeBroadcaster& operator=(const ChangeBroadcaster&) = delete;

    // Ignores null and listeners already added.
    void addChangeListener(ChangeListener* listener);
    void removeChangeListener(ChangeListener* listener);
    void removeAllChangeListeners();

    void sendChangeMessage();
    // Cancels a pending message and calls the listeners now.
    void sendSynchronousChangeMessage();
    void dispatchPendingMessages();

private:
    class ChangeBroadcasterCallback : public OCAsyncUpdater
    {
    public:
        explicit ChangeBroadcasterCallback(ChangeBroadcaster& owner) : owner(owner) {}
        void handleAsyncUpdate() override { owner.callListeners(); }

    private:
        ChangeBroadcaster& owner;
    };

    void callListeners();

    Array<ChangeListener*> listeners;
    ChangeBroadcasterCallback callback;
};

} // namespace oc
