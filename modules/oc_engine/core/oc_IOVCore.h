#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

class CallQueue;

// The engine root: it opens the library service and reports it to its listeners.
class IOVCore
{
public:
    // Callbacks, each called on the call queue the listener registered with.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The engine root has opened the library service.
        virtual void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) {}
    };

    virtual ~IOVCore() = default;

    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

} // namespace oc
