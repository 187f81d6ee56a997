/*
 * Desktop notifications arrive through two small observers and become changes of one locked State,
 * which are passed to the listeners on their own call queues. Each change is queued while the
 * state lock is still held, so listeners are told of changes in the order the state took them. The
 * observers live from the constructor to the destructor and hold a plain reference to the tracker.
 */
#include "oc_basics/info/oc_EnvironmentTracker.h"

#include "deviceinfo/oc_DesktopState.h"

namespace oc
{

namespace
{

// An appearance other than dark counts as light.
IEnvironmentTracker::InterfaceStyle styleOf(platform::DesktopState::Appearance appearance)
{
    return appearance == platform::DesktopState::Appearance::dark ? IEnvironmentTracker::InterfaceStyleDark
                                                                  : IEnvironmentTracker::InterfaceStyleLight;
}

} // namespace

// Follows the desktop's appearance and hands each change to the tracker.
class EnvironmentTracker::InterfaceStyleObserver : public platform::DesktopState::Observer
{
public:
    explicit InterfaceStyleObserver(EnvironmentTracker& tracker)
        : tracker(tracker), lastStyle(styleOf(platform::DesktopState::getAppearance()))
    {
        platform::DesktopState::addObserver(this);
    }

    ~InterfaceStyleObserver() override { platform::DesktopState::removeObserver(this); }

    InterfaceStyle getStyle() const { return lastStyle; }

    void appearanceChanged(platform::DesktopState::Appearance appearance) override
    {
        lastStyle = styleOf(appearance);
        tracker.setInterfaceStyle(lastStyle);
    }

private:
    EnvironmentTracker& tracker;
    InterfaceStyle lastStyle;
};

// Passes the application's activation changes on to the tracker, which drops repeats.
class EnvironmentTracker::ActivationObserver : public platform::DesktopState::Observer
{
public:
    explicit ActivationObserver(EnvironmentTracker& tracker) : tracker(tracker)
    {
        platform::DesktopState::addObserver(this);
    }

    ~ActivationObserver() override { platform::DesktopState::removeObserver(this); }

    void applicationDidBecomeActive() override { tracker.applicationDidBecomeActive(); }
    void applicationWillResignActive() override { tracker.applicationWillResignActive(); }

private:
    EnvironmentTracker& tracker;
};

ReferenceCountedObjectPtr<IEnvironmentTracker> IEnvironmentTracker::New()
{
    return ReferenceCountedObjectPtr<IEnvironmentTracker>(new EnvironmentTracker());
}

EnvironmentTracker::EnvironmentTracker()
{
    styleObserver = std::make_unique<InterfaceStyleObserver>(*this);
    // Written straight into the state, as no listener can be registered yet.
    SharedData<State>::WriteAccess(state)->interfaceStyle = styleObserver->getStyle();
    activationObserver = std::make_unique<ActivationObserver>(*this);
}

EnvironmentTracker::~EnvironmentTracker()
{
    // Observers first, so that no notification reaches a tracker that is going.
    styleObserver.reset();
    activationObserver.reset();
}

// A null listener or queue is ignored. The listener has to be added before queue1(), which is
// given no queue and so relies on the registered one.
void EnvironmentTracker::addListener(Listener* listener, CallQueue* queue)
{
    if (listener == nullptr || queue == nullptr)
        return;
    // Under the state lock, so that no change can fall between the replay and the registration.
    SharedData<State>::WriteAccess current(state);
    listeners.add(listener, *queue);
    listeners.queue1(listener, &Listener::onForegroundStatusChanged, current->inForeground);
    listeners.queue1(listener, &Listener::onInterfaceStyleChanged, current->interfaceStyle);
}

void EnvironmentTracker::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

IEnvironmentTracker::InterfaceStyle EnvironmentTracker::getInterfaceStyle()
{
    // The lock is held only for this expression; the style may have changed by the time the caller
    // uses it.
    return SharedData<State>::ReadAccess(state)->interfaceStyle;
}

// A style set from elsewhere lasts until the next appearance change, which overwrites it.
void EnvironmentTracker::setInterfaceStyle(InterfaceStyle style)
{
    SharedData<State>::WriteAccess current(state);
    current->interfaceStyle = style;
    listeners.queue(&Listener::onInterfaceStyleChanged, style);
}

void EnvironmentTracker::applicationDidBecomeActive()
{
    setForeground(true);
}

void EnvironmentTracker::applicationWillResignActive()
{
    setForeground(false);
}

void EnvironmentTracker::setForeground(bool inForeground)
{
    SharedData<State>::WriteAccess current(state);
    // Repeated notifications end here. The state starts as true, so an activation right after the
    // start tells listeners nothing, while the first resign queues false.
    if (current->inForeground == inForeground)
        return;
    current->inForeground = inForeground;
    listeners.queue(&Listener::onForegroundStatusChanged, inForeground);
}

} // namespace oc
