#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_CallQueue.h"

namespace oc
{

// Whether the application is in the foreground and whether the system appearance is light or dark,
// reported to listeners on their call queues. A new listener first hears the current state.
class IEnvironmentTracker : public ReferenceCountedObject
{
public:
    enum InterfaceStyle
    {
        InterfaceStyleLight = 0,
        InterfaceStyleDark = 1
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onForegroundStatusChanged(bool inForeground) {}
        virtual void onInterfaceStyleChanged(InterfaceStyle style) {}
    };

    static ReferenceCountedObjectPtr<IEnvironmentTracker> New();

    virtual void addListener(Listener* listener, CallQueue* queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
    virtual InterfaceStyle getInterfaceStyle() = 0;
    // Tells every listener, also when the style did not change.
    virtual void setInterfaceStyle(InterfaceStyle style) = 0;
};

} // namespace oc
