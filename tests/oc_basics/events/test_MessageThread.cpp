#include "oc_basics/events/oc_ChangeBroadcaster.h"
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/events/oc_OCAsyncUpdater.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/events/oc_Timer.h"
#include "oc_basics/memory/oc_DeletedAtShutdown.h"
#include "oc_basics/time/oc_Time.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

// Runs the message loop until the condition holds; the bound only keeps a broken test from hanging.
bool pumpUntil(const std::function<bool()>& done)
{
    auto* mm = juce::MessageManager::getInstance();
    for (int i = 0; i < 4000 && !done(); ++i)
        mm->runDispatchLoopUntil(5);
    return done();
}

void pumpBriefly()
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

bool onMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}

TEST(OCGuiCallQueue, RecordsFromAWorkerRunOnTheMessageThreadInOrder)
{
    OCGuiCallQueue gui;
    std::vector<int> order;
    std::atomic<bool> allOnMessageThread { true };
    std::thread producer(
        [&]
        {
            for (int i = 0; i < 100; ++i)
                gui.queuef(
                    [&, i]
                    {
                        allOnMessageThread = allOnMessageThread && onMessageThread();
                        order.push_back(i);
                    });
        });
    producer.join();
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 100; }));
    EXPECT_TRUE(allOnMessageThread);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    gui.close();
}

TEST(OCGuiCallQueue, FlushRunsEverythingIncludingRecordsQueuedByRecords)
{
    OCGuiCallQueue gui;
    std::vector<int> order;
    std::thread producer(
        [&]
        {
            gui.queuef(
                [&]
                {
                    order.push_back(1);
                    gui.queuef([&] { order.push_back(2); });
                });
        });
    producer.join();
    gui.flush();
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
    gui.close();
}

TEST(OCGuiCallQueue, ListenersRegisteredWithItAreCalledOnTheMessageThread)
{
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onValue(int v)
        {
            values.push_back(v);
            onMessage = onMessageThread();
        }
        std::vector<int> values;
        bool onMessage = false;
    } listener;
    OCGuiCallQueue gui;
    Listeners<Listener> listeners;
    listeners.add(&listener, gui);
    std::thread notifier([&] { listeners.queue(&Listener::onValue, 42); });
    notifier.join();
    ASSERT_TRUE(pumpUntil([&] { return !listener.values.empty(); }));
    EXPECT_TRUE(listener.onMessage);
    listeners.remove(&listener);
    gui.flush();
    gui.close();
}

class CountingUpdater : public OCAsyncUpdater
{
public:
    void handleAsyncUpdate() override
    {
        ++calls;
        onMessage = onMessageThread();
    }
    std::atomic<int> calls { 0 };
    bool onMessage = false;
};

TEST(OCAsyncUpdater, TriggersFromAnyThreadCoalesceIntoOneCallOnTheMessageThread)
{
    CountingUpdater updater;
    std::thread other(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                updater.triggerAsyncUpdate();
        });
    other.join();
    EXPECT_TRUE(updater.isUpdatePending());
    ASSERT_TRUE(pumpUntil([&] { return updater.calls > 0; }));
    pumpBriefly();
    EXPECT_EQ(updater.calls, 1);
    EXPECT_TRUE(updater.onMessage);
    EXPECT_FALSE(updater.isUpdatePending());
}

TEST(OCAsyncUpdater, CancelAndHandleNow)
{
    CountingUpdater updater;
    updater.triggerAsyncUpdate();
    updater.cancelPendingUpdate();
    pumpBriefly();
    EXPECT_EQ(updater.calls, 0);

    updater.triggerAsyncUpdate();
    updater.handleUpdateNowIfNeeded();
    EXPECT_EQ(updater.calls, 1);
    pumpBriefly();
    EXPECT_EQ(updater.calls, 1);

    { // destroyed with a message in the loop: the message does nothing
        CountingUpdater doomed;
        doomed.triggerAsyncUpdate();
    }
    pumpBriefly();
}

class CountingTimer : public Timer
{
public:
    std::function<void(CountingTimer&)> onTick;
    std::vector<uint32_t> ticks;
    bool allOnMessageThread = true;

    void timerCallback() override
    {
        ticks.push_back(Time::getMillisecondCounter());
        allOnMessageThread = allOnMessageThread && onMessageThread();
        if (onTick)
            onTick(*this);
    }
};

TEST(Timer, FiresOnTheMessageThreadNoSoonerThanItsInterval)
{
    CountingTimer timer;
    const uint32_t started = Time::getMillisecondCounter();
    timer.startTimer(30);
    EXPECT_TRUE(timer.isTimerRunning());
    EXPECT_EQ(timer.getTimerInterval(), 30);
    ASSERT_TRUE(pumpUntil([&] { return timer.ticks.size() >= 3; }));
    timer.stopTimer();
    EXPECT_TRUE(timer.allOnMessageThread);
    // Countdowns run in whole milliseconds: allow a millisecond per period.
    EXPECT_GE(static_cast<int32_t>(timer.ticks[0] - started), 30 - 1);
    EXPECT_GE(static_cast<int32_t>(timer.ticks[2] - started), 3 * 30 - 3);
}

TEST(Timer, CallbackThatStopsItselfIsNotCalledAgain)
{
    CountingTimer timer;
    timer.onTick = [](CountingTimer& t) { t.stopTimer(); };
    CountingTimer witness;
    timer.startTimer(1);
    witness.startTimer(5);
    ASSERT_TRUE(pumpUntil([&] { return witness.ticks.size() >= 5; }));
    witness.stopTimer();
    EXPECT_EQ(timer.ticks.size(), 1u);
    EXPECT_FALSE(timer.isTimerRunning());
}

TEST(Timer, RestartingWithANewIntervalInTheCallback)
{
    CountingTimer timer;
    timer.onTick = [](CountingTimer& t)
    {
        if (t.ticks.size() == 1)
            t.startTimer(40);
    };
    timer.startTimer(1);
    ASSERT_TRUE(pumpUntil([&] { return timer.ticks.size() >= 2; }));
    timer.stopTimer();
    EXPECT_EQ(timer.getTimerInterval(), 0);
    EXPECT_GE(static_cast<int32_t>(timer.ticks[1] - timer.ticks[0]), 40 - 1);
}

// The timer thread sleeps until the first timer is due: a timer restarted earlier must wake it, whether it
// moves before the others or already is the first one.
TEST(Timer, ALongTimerRestartedShortFiresWithoutWaitingOutTheOldInterval)
{
    CountingTimer alone, other;
    alone.startTimer(600000);
    pumpBriefly(); // the thread settles into its long sleep
    alone.startTimer(10);
    EXPECT_TRUE(pumpUntil([&] { return !alone.ticks.empty(); }));
    alone.stopTimer();

    alone.ticks.clear();
    alone.startTimer(600000);
    other.startTimer(500000);
    pumpBriefly();
    alone.startTimer(10);
    EXPECT_TRUE(pumpUntil([&] { return !alone.ticks.empty(); }));
    alone.stopTimer();
    other.stopTimer();
    EXPECT_TRUE(other.ticks.empty());
}

TEST(Timer, TimersWithTheSameIntervalFireInStartOrder)
{
    std::vector<int> order;
    CountingTimer first, second;
    first.onTick = [&](CountingTimer& t)
    {
        order.push_back(1);
        t.stopTimer();
    };
    second.onTick = [&](CountingTimer& t)
    {
        order.push_back(2);
        t.stopTimer();
    };
    {
        // Start both within one countdown step so that they are due in the same pass.
        first.startTimer(20);
        second.startTimer(20);
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int> { 1, 2 }));
}

TEST(Timer, HertzAndZeroIntervals)
{
    CountingTimer timer;
    timer.startTimerHz(4);
    EXPECT_EQ(timer.getTimerInterval(), 250);
    timer.startTimerHz(0);
    EXPECT_FALSE(timer.isTimerRunning());
    timer.startTimer(0);
    EXPECT_EQ(timer.getTimerInterval(), 1);
    ASSERT_TRUE(pumpUntil([&] { return timer.ticks.size() >= 3; }));
    timer.stopTimer();

    CountingTimer copy(timer);
    EXPECT_FALSE(copy.isTimerRunning());
}

TEST(Timer, ThrowingCallbackDoesNotStopOtherTimers)
{
    CountingTimer thrower, other;
    thrower.onTick = [](CountingTimer&) { throw std::runtime_error("bad tick"); };
    thrower.startTimer(1);
    other.startTimer(1);
    ASSERT_TRUE(pumpUntil([&] { return other.ticks.size() >= 3 && thrower.ticks.size() >= 3; }));
}

TEST(Timer, DueTimersCanBeCalledSynchronously)
{
    // The timer thread starts from the message loop: let it run first.
    CountingTimer starter;
    starter.startTimer(1);
    ASSERT_TRUE(pumpUntil([&] { return !starter.ticks.empty(); }));
    starter.stopTimer();

    CountingTimer timer;
    timer.startTimer(0);
    // Without the message loop turning, only the synchronous call can deliver.
    for (int i = 0; i < 1000000 && timer.ticks.empty(); ++i)
    {
        Timer::callPendingTimersSynchronously();
        std::this_thread::yield();
    }
    timer.stopTimer();
    EXPECT_FALSE(timer.ticks.empty());
    pumpBriefly();
}

TEST(Timer, TimerThreadEndsAtShutdownAndComesBackForTheNextTimer)
{
    CountingTimer timer;
    timer.startTimer(1);
    ASSERT_TRUE(pumpUntil([&] { return !timer.ticks.empty(); }));
    timer.stopTimer();
    DeletedAtShutdown::deleteAll();

    CountingTimer later;
    later.startTimer(1);
    ASSERT_TRUE(pumpUntil([&] { return !later.ticks.empty(); }));
    later.stopTimer();
    DeletedAtShutdown::deleteAll();
}

class RecordingChangeListener : public ChangeListener
{
public:
    std::function<void()> onChange;
    int calls = 0;
    ChangeBroadcaster* lastSource = nullptr;
    void changeListenerCallback(ChangeBroadcaster* source) override
    {
        ++calls;
        lastSource = source;
        if (onChange)
            onChange();
    }
};

TEST(ChangeBroadcaster, SeveralSendsGiveOneCallback)
{
    ChangeBroadcaster broadcaster;
    RecordingChangeListener listener;
    broadcaster.addChangeListener(&listener);
    broadcaster.addChangeListener(&listener);
    broadcaster.addChangeListener(nullptr);
    for (int i = 0; i < 3; ++i)
        broadcaster.sendChangeMessage();
    ASSERT_TRUE(pumpUntil([&] { return listener.calls > 0; }));
    pumpBriefly();
    EXPECT_EQ(listener.calls, 1);
    EXPECT_EQ(listener.lastSource, &broadcaster);
}

TEST(ChangeBroadcaster, SendWithoutListenersPostsNothingAndSynchronousSendCallsNow)
{
    ChangeBroadcaster broadcaster;
    RecordingChangeListener listener;
    broadcaster.sendChangeMessage();
    broadcaster.addChangeListener(&listener);
    pumpBriefly();
    EXPECT_EQ(listener.calls, 0);

    broadcaster.sendChangeMessage();
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ(listener.calls, 1);
    pumpBriefly();
    EXPECT_EQ(listener.calls, 1);

    broadcaster.sendChangeMessage();
    broadcaster.dispatchPendingMessages();
    EXPECT_EQ(listener.calls, 2);
}

TEST(ChangeBroadcaster, ListenerRemovingItselfDoesNotStopTheOthers)
{
    ChangeBroadcaster broadcaster;
    RecordingChangeListener first, second, third;
    broadcaster.addChangeListener(&first);
    broadcaster.addChangeListener(&second);
    broadcaster.addChangeListener(&third);
    // Called last to first: third, second (removes itself), first.
    second.onChange = [&] { broadcaster.removeChangeListener(&second); };
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(first.calls, 1);

    third.onChange = [&] { broadcaster.removeAllChangeListeners(); };
    broadcaster.sendSynchronousChangeMessage();
    EXPECT_EQ(third.calls, 2);
    EXPECT_EQ(first.calls, 1);
}

} // namespace
} // namespace oc
