/*
 * Keeps the desktop's light or dark appearance and passes changes of appearance and activation on
 * to registered observers. All of it lives in one State, created on first use and guarded by a
 * recursive mutex that stays locked during callbacks. That makes removeObserver wait for a
 * callback running on another thread, while a callback may still call getAppearance.
 */
#include "deviceinfo/oc_DesktopState.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace oc::platform::DesktopState
{

namespace
{

Appearance initialAppearance()
{
    // GTK_THEME=Adwaita:dark asks GTK programs for the dark variant.
    const char* theme = std::getenv("GTK_THEME");
    std::string text = theme != nullptr ? theme : "";
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string suffix = ":dark";
    // The length check comes first because the subtraction would wrap around for a shorter text.
    // "Adwaita:dark" gives dark, "Adwaita-dark" light.
    const bool dark =
        text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
    return dark ? Appearance::dark : Appearance::light;
}

struct State
{
    std::recursive_mutex mutex; // held while observers are called
    std::vector<Observer*> observers;
    Appearance appearance = initialAppearance();
};

State& state()
{
    static State* s = new State(); // never destroyed: observers may go during static destruction
    return *s;
}

template <typename Call> void tellObservers(Call call)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    // Adding or removing an observer from a callback would invalidate this loop's iterators; the
    // recursive mutex does not prevent it.
    for (Observer* observer : s.observers)
        call(*observer);
}

} // namespace

void addObserver(Observer* observer)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    // A second registration is ignored, so an observer is called once per event and one removal is
    // enough.
    if (std::find(s.observers.begin(), s.observers.end(), observer) == s.observers.end())
        s.observers.push_back(observer);
}

void removeObserver(Observer* observer)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    s.observers.erase(std::remove(s.observers.begin(), s.observers.end(), observer), s.observers.end());
}

Appearance getAppearance()
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    return s.appearance;
}

void setAppearance(Appearance appearance)
{
    State& s = state();
    std::lock_guard<std::recursive_mutex> guard(s.mutex);
    s.appearance = appearance;
    // Still under the lock, which tellObservers takes a second time, so changes from two threads
    // reach the observers in the order they were stored.
    tellObservers([&](Observer& o) { o.appearanceChanged(appearance); });
}

void postDidBecomeActive()
{
    tellObservers([](Observer& o) { o.applicationDidBecomeActive(); });
}

void postWillResignActive()
{
    tellObservers([](Observer& o) { o.applicationWillResignActive(); });
}

} // namespace oc::platform::DesktopState
