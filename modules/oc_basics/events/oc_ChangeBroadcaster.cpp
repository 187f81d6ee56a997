/*
 * Passes change notices to a list of listeners, either later through the callback's async update
 * or at once. Both ways end in callListeners, which tolerates changes to the list during the
 * calls.
 */
#include "oc_basics/events/oc_ChangeBroadcaster.h"

namespace oc
{

ChangeBroadcaster::ChangeBroadcaster() : callback(*this) {}

ChangeBroadcaster::~ChangeBroadcaster() = default;

void ChangeBroadcaster::addChangeListener(ChangeListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere(listener);
}

void ChangeBroadcaster::removeChangeListener(ChangeListener* listener)
{
    listeners.removeFirstMatchingValue(listener);
}

void ChangeBroadcaster::removeAllChangeListeners()
{
    listeners.clear();
}

void ChangeBroadcaster::sendChangeMessage()
{
    if (!listeners.isEmpty())
        callback.triggerAsyncUpdate();
}

void ChangeBroadcaster::sendSynchronousChangeMessage()
{
    // Cancelled first, so that the listeners are not called a second time for the same change.
    callback.cancelPendingUpdate();
    callListeners();
}

void ChangeBroadcaster::dispatchPendingMessages()
{
    callback.handleUpdateNowIfNeeded();
}

void ChangeBroadcaster::callListeners()
{
    // Last to first; a listener may remove itself or others while being called.
    for (int i = listeners.size(); i > 0; --i)
    {
        // If a callback shrinks the list to 2 while i steps to 5, the loop resumes at 2.
        if (i > listeners.size())
            i = listeners.size();
        if (i == 0)
            break;
        listeners.getUnchecked(i - 1)->changeListenerCallback(this);
    }
}

} // namespace oc
