/*
 * Checks what listeners of the environment tracker hear about foreground state and appearance, and
 * in which order. The tests change the state through DesktopState or the tracker itself, and the
 * notifications go to a ManualCallQueue that is run with synchronize() before the recorded events
 * are compared. The desktop state is shared by the tests of the process, so those that change the
 * appearance hold a guard that puts it back. Listeners are removed before they go out of scope,
 * except where the tracker is destroyed first.
 */
#include "oc_basics/info/oc_EnvironmentTracker.h"

#include "deviceinfo/oc_DesktopState.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

class RecordingListener : public IEnvironmentTracker::Listener
{
public:
    void onForegroundStatusChanged(bool inForeground) override
    {
        events.push_back(inForeground ? "foreground" : "background");
    }
    void onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle style) override
    {
        events.push_back(style == IEnvironmentTracker::InterfaceStyleDark ? "dark" : "light");
    }
    // Both kinds of notification go into one list, so a test can compare their order as well as
    // their content.
    std::vector<std::string> events;
};

using Events = std::vector<std::string>;

// Restores the desktop's appearance after a test.
class AppearanceGuard
{
public:
    // Declared as the first local in the tests that use it, so it is destroyed last and the
    // appearance is restored after the tracker has gone.
    AppearanceGuard() : saved(platform::DesktopState::getAppearance()) {}
    ~AppearanceGuard() { platform::DesktopState::setAppearance(saved); }

private:
    platform::DesktopState::Appearance saved;
};

TEST(EnvironmentTracker, NewListenerHearsTheCurrentStateFirst)
{
    AppearanceGuard guard;
    platform::DesktopState::setAppearance(platform::DesktopState::Appearance::dark);
    auto tracker = IEnvironmentTracker::New();
    EXPECT_EQ(tracker->getInterfaceStyle(), IEnvironmentTracker::InterfaceStyleDark);

    ManualCallQueue q("q");
    RecordingListener early, late;
    tracker->addListener(&early, &q);
    q.synchronize();
    // Registering alone produces two events, the foreground state and then the style.
    EXPECT_EQ(early.events, (Events { "foreground", "dark" }));

    platform::DesktopState::setAppearance(platform::DesktopState::Appearance::light);
    tracker->addListener(&late, &q); // replayed the new state only; the change before it is not repeated
    q.synchronize();
    EXPECT_EQ(early.events, (Events { "foreground", "dark", "light" }));
    EXPECT_EQ(late.events, (Events { "foreground", "light" }));
    tracker->removeListener(&early);
    tracker->removeListener(&late);
}

TEST(EnvironmentTracker, AppearanceNotificationsAreDeliveredEvenWithoutAChange)
{
    AppearanceGuard guard;
    platform::DesktopState::setAppearance(platform::DesktopState::Appearance::light);
    auto tracker = IEnvironmentTracker::New();
    ManualCallQueue q("q");
    RecordingListener listener;
    tracker->addListener(&listener, &q);
    platform::DesktopState::setAppearance(platform::DesktopState::Appearance::dark);
    // Setting the same appearance again still gives a second "dark", so a listener must cope with
    // repeated styles.
    platform::DesktopState::setAppearance(platform::DesktopState::Appearance::dark);
    q.synchronize();
    EXPECT_EQ(listener.events, (Events { "foreground", "light", "dark", "dark" }));
    tracker->removeListener(&listener);
}

TEST(EnvironmentTracker, ForegroundChangesOnlyWhenTheStateChanges)
{
    auto tracker = IEnvironmentTracker::New();
    ManualCallQueue q("q");
    RecordingListener listener;
    tracker->addListener(&listener, &q);
    q.synchronize();
    // Drops the two replayed events, leaving only what the posts below cause.
    listener.events.clear();

    platform::DesktopState::postDidBecomeActive(); // already in the foreground
    // Of the four posts only this one and the last change the state. The first finds it in the
    // foreground already and the third repeats the second, so two events remain.
    platform::DesktopState::postWillResignActive();
    platform::DesktopState::postWillResignActive();
    platform::DesktopState::postDidBecomeActive();
    q.synchronize();
    EXPECT_EQ(listener.events, (Events { "background", "foreground" }));
    tracker->removeListener(&listener);
}

TEST(EnvironmentTracker, DestroyedTrackerNoLongerObserves)
{
    AppearanceGuard guard;
    ManualCallQueue q("q");
    RecordingListener listener;
    {
        auto tracker = IEnvironmentTracker::New();
        tracker->addListener(&listener, &q);
        q.synchronize();
    }
    platform::DesktopState::setAppearance(platform::DesktopState::Appearance::dark);
    q.synchronize();
    // The two events are the replay from before the tracker was destroyed; the later change to
    // dark adds none.
    EXPECT_EQ(listener.events.size(), 2u);
}

TEST(EnvironmentTracker, ReplayAndChangesFromAnotherThreadStayConsistent)
{
    AppearanceGuard guard;
    auto tracker = IEnvironmentTracker::New();
    ManualCallQueue q("q");
    std::thread changer(
        [&]
        {
            // The last round has i = 199, which is odd, so the final style is light whatever the
            // timing of the threads.
            for (int i = 0; i < 200; ++i)
                tracker->setInterfaceStyle(i % 2 == 0 ? IEnvironmentTracker::InterfaceStyleDark
                                                      : IEnvironmentTracker::InterfaceStyleLight);
        });
    // The vector gets its full size up front because the tracker holds the addresses of its
    // elements; growing it later would move them.
    std::vector<RecordingListener> listeners(20);
    for (auto& l : listeners)
        tracker->addListener(&l, &q);
    // The changes must all have been made before the queue is run, or the last event of a listener
    // might not be the final state.
    changer.join();
    q.synchronize();
    // Whatever a listener heard, its last word is the tracker's final state.
    for (auto& l : listeners)
    {
        ASSERT_FALSE(l.events.empty());
        EXPECT_EQ(l.events.back(), "light");
        tracker->removeListener(&l);
    }
}

} // namespace
} // namespace oc
