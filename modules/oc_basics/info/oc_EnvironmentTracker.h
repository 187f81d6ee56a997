/*
 * Turns notifications from the desktop into listener calls, with the current foreground status and
 * style kept in one State behind a lock. The two observer members subscribe the tracker to the
 * desktop for as long as it lives.
 */
#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/threads/oc_SharedData.h"

#include <memory>

namespace oc
{

class EnvironmentTracker : public IEnvironmentTracker
{
public:
    EnvironmentTracker();
    ~EnvironmentTracker() override;

    void addListener(Listener* listener, CallQueue* queue) override;
    void removeListener(Listener* listener) override;
    InterfaceStyle getInterfaceStyle() override;
    void setInterfaceStyle(InterfaceStyle style) override;

    // The application's activation notifications.
    void applicationDidBecomeActive();
    void applicationWillResignActive();

private:
    struct State
    {
        bool inForeground = true;
        InterfaceStyle interfaceStyle = InterfaceStyleLight;
    };

    class InterfaceStyleObserver;
    class ActivationObserver;

    void setForeground(bool inForeground);

    SharedData<State> state;
    Listeners<Listener> listeners;
    // Declared after state and listeners, because a notification uses both of them.
    std::unique_ptr<InterfaceStyleObserver> styleObserver;
    std::unique_ptr<ActivationObserver> activationObserver;
};

} // namespace oc
