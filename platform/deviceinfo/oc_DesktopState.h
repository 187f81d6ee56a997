#pragma once

namespace oc::platform::DesktopState
{

enum class Appearance
{
    light,
    dark
};

// Called on the thread that makes the change; an observer may not add or remove observers from a callback.
class Observer
{
public:
    virtual ~Observer() = default;
    virtual void appearanceChanged(Appearance appearance) {}
    virtual void applicationDidBecomeActive() {}
    virtual void applicationWillResignActive() {}
};

void addObserver(Observer* observer);
// Returns after any call to the observer that runs at that moment has ended.
void removeObserver(Observer* observer);

Appearance getAppearance();
// Tells every observer, also when the appearance did not change.
void setAppearance(Appearance appearance);

void postDidBecomeActive();
void postWillResignActive();

} // namespace oc::platform::DesktopState
