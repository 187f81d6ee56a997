#pragma once

// Header only: it needs the engine root's interface, which the support library does not link.

#include "oc_basics/events/oc_Listeners.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "support/oc_EventLog.h"

namespace oc::test
{

// An engine root that only reports the library it is told to: reportLibraryLoaded posts
// onCoreLibraryLoaded to every listener on its queue. Records "addListener" and "removeListener".
class FakeOVCore : public IOVCore
{
public:
    void addListener(Listener* listener, CallQueue& queue) override
    {
        calls.add("addListener");
        listeners.add(listener, queue);
    }
    void removeListener(Listener* listener) override
    {
        calls.add("removeListener");
        listeners.remove(listener);
    }

    void reportLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library)
    {
        listeners.queue(&Listener::onCoreLibraryLoaded, library);
    }

    EventLog calls;

private:
    Listeners<Listener> listeners;
};

} // namespace oc::test
