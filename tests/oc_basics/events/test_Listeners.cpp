#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/threads/oc_WaitableEvent.h"
#include "support/oc_EventLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace oc
{
namespace
{

class ProgressListener
{
public:
    virtual ~ProgressListener() = default;
    virtual void onProgress(int value, std::string label) {}
    virtual void onSelection(int index) {}
};

// Every call with the listener's name, into one shared log.
using Log = test::EventLog;

class NamedListener : public ProgressListener
{
public:
    NamedListener(std::string name, Log& log) : name(std::move(name)), log(log) {}
    void onProgress(int value, std::string label) override
    {
        log.add(name + ":" + std::to_string(value) + label);
        if (onCall)
            onCall();
    }
    void onSelection(int index) override { log.add(name + ":select" + std::to_string(index)); }

    std::string name;
    Log& log;
    std::function<void()> onCall;
};

using Lines = std::vector<std::string>;

TEST(Listeners, ListenerAddedAfterANotificationDoesNotGetIt)
{
    ManualCallQueue q("q");
    Log log;
    NamedListener a("a", log), late("late", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, q);
    listeners.queue(&ProgressListener::onProgress, 1, std::string("x"));
    listeners.add(&late, q);
    q.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "a:1x" }));

    listeners.queue(&ProgressListener::onProgress, 2, std::string("y"));
    q.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "a:1x", "a:2y", "late:2y" }));
}

TEST(Listeners, EachQueueGetsOneGroupRecordAndListenersRunInRegistrationOrder)
{
    ManualCallQueue q1("q1"), q2("q2");
    Log log;
    NamedListener a("a", log), b("b", log), c("c", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&b, q1);
    listeners.add(&c, q2);
    listeners.add(&a, q1);
    listeners.queue(&ProgressListener::onProgress, 5, std::string(""));

    q2.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "c:5" }));
    q1.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "c:5", "b:5", "a:5" }));
}

TEST(Listeners, NoticesKeepTheirPlaceAmongTheQueuesOtherCalls)
{
    ManualCallQueue q("q");
    Log log;
    NamedListener a("a", log), b("b", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, q);
    listeners.add(&b, q);
    listeners.queue(&ProgressListener::onProgress, 1, std::string(""));
    q.queuef([&] { log.add("direct"); });
    listeners.update(&ProgressListener::onProgress, 2, std::string(""));
    q.queuef([&] { log.add("after update"); });
    q.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "a:1", "b:1", "direct", "a:2", "b:2", "after update" }));
}

TEST(Listeners, RemovedListenersAreSkipped)
{
    ManualCallQueue q("q");
    Log log;
    NamedListener a("a", log), b("b", log), c("c", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, q);
    listeners.add(&b, q);
    listeners.add(&c, q);
    a.onCall = [&] { listeners.remove(&c); }; // removed by an earlier listener in the same drain
    listeners.queue(&ProgressListener::onProgress, 1, std::string(""));
    listeners.remove(&b); // removed before the group record runs
    q.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "a:1" }));
}

TEST(Listeners, CallOnTheListenersOwnThreadRunsBeforeReturning)
{
    ManualCallQueue mine("mine");
    mine.synchronize(); // this thread drains it
    ThreadWithCallQueue worker("Listener Worker");
    worker.start(nullptr);

    Log log;
    NamedListener here("here", log), there("there", log);
    WaitableEvent thereCalled;
    there.onCall = [&] { thereCalled.signal(); };
    Listeners<ProgressListener> listeners;
    listeners.add(&here, mine);
    listeners.add(&there, worker);

    listeners.call(&ProgressListener::onProgress, 3, std::string(""));
    // The worker may get there first; what counts is that this thread's listener has run by now.
    EXPECT_THAT(log.snapshot(), ::testing::Contains("here:3"));
    thereCalled.wait(-1);
    worker.stop(true);
    EXPECT_THAT(log.snapshot(), ::testing::UnorderedElementsAre("here:3", "there:3"));
}

TEST(Listeners, QueueNeverRunsAtOnceEvenOnTheListenersThread)
{
    ManualCallQueue mine("mine");
    mine.synchronize();
    Log log;
    NamedListener a("a", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, mine);
    listeners.queue(&ProgressListener::onProgress, 1, std::string(""));
    EXPECT_TRUE(log.snapshot().empty());
    mine.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "a:1" }));
}

TEST(Listeners, ListenerCallbackMayAddRemoveAndNotifyDuringACall)
{
    ManualCallQueue mine("mine");
    mine.synchronize();
    Log log;
    NamedListener a("a", log), b("b", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, mine);
    bool once = false;
    a.onCall = [&]
    {
        if (std::exchange(once, true))
            return;
        listeners.add(&b, mine);
        listeners.queue(&ProgressListener::onProgress, 2, std::string(""));
        listeners.remove(&a);
    };
    listeners.call(&ProgressListener::onProgress, 1, std::string(""));
    EXPECT_EQ(log.snapshot(), (Lines { "a:1", "b:2" }));
}

TEST(Listeners, ThreeUpdatesWhileBlockedDeliverOneCallWithTheLastArguments)
{
    ManualCallQueue q1("q1"), q2("q2");
    Log log;
    NamedListener a("a", log), b("b", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, q1);
    listeners.add(&b, q2);
    listeners.update(&ProgressListener::onProgress, 1, std::string("first"));
    listeners.update(&ProgressListener::onSelection, 7); // another operation: coalesced separately
    listeners.update(&ProgressListener::onProgress, 2, std::string("second"));
    listeners.update(&ProgressListener::onProgress, 3, std::string("third"));
    q1.synchronize();
    q2.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "a:3third", "a:select7", "b:3third", "b:select7" }));

    // Both queues are now drained by this thread: an update is delivered at once, like call().
    listeners.update(&ProgressListener::onProgress, 4, std::string("again"));
    const auto lines = log.snapshot();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()), (Lines { "a:4again", "b:4again" }));
}

TEST(Listeners, UpdatesFromSeveralThreadsLeaveExactlyOnePendingCall)
{
    ManualCallQueue q("q");
    std::atomic<int> calls { 0 };
    class Counter : public ProgressListener
    {
    public:
        explicit Counter(std::atomic<int>& calls) : calls(calls) {}
        void onSelection(int) override { ++calls; }
        std::atomic<int>& calls;
    } counter(calls);
    Listeners<ProgressListener> listeners;
    listeners.add(&counter, q);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 500; ++i)
                    listeners.update(&ProgressListener::onSelection, t * 1000 + i);
            });
    for (auto& t : threads)
        t.join();
    q.synchronize();
    EXPECT_EQ(calls, 1);
}

TEST(Listeners, UpdateWithoutListenersCreatesNothingAndTooLargeKeysAreRefused)
{
    Listeners<ProgressListener> listeners;
    listeners.update(&ProgressListener::onSelection, 1);
    EXPECT_TRUE(listeners.isEmpty());

    ManualCallQueue q("q");
    Log log;
    NamedListener a("a", log);
    listeners.add(&a, q);
    const unsigned char key[17] = {};
    EXPECT_THROW(
        {
            try
            {
                listeners.updatep(key, sizeof(key),
                                  Listeners<ProgressListener>::makeCall(&ProgressListener::onSelection, 1));
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "ListenersBase::Proxy: The proxy member is too large");
                throw;
            }
        },
        std::runtime_error);
    q.synchronize();
    EXPECT_TRUE(log.snapshot().empty());
}

TEST(Listeners, NotifyingOneListener)
{
    ManualCallQueue q1("q1"), q2("q2");
    Log log;
    NamedListener a("a", log), b("b", log), stranger("stranger", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, q1);
    listeners.add(&b, q2);
    listeners.queue1(&b, &ProgressListener::onSelection, 4);
    listeners.queue1(&stranger, &ProgressListener::onSelection, 5);
    q1.synchronize();
    q2.synchronize();
    EXPECT_EQ(log.snapshot(), (Lines { "b:select4" }));
}

TEST(Listeners, RemovingTheLastListenerOfAQueueRemovesItsGroup)
{
    ManualCallQueue q1("q1"), q2("q2");
    Log log;
    NamedListener a("a", log), b("b", log);
    Listeners<ProgressListener> listeners;
    listeners.add(&a, q1);
    listeners.add(&b, q2);
    listeners.remove(&a);
    listeners.add(&a, q1); // a new group, now behind q2's

    std::vector<std::string> order;
    class OrderQueue : public CallQueue
    {
    public:
        OrderQueue(const char* n, std::vector<std::string>& order) : CallQueue(n), order(order) {}
        std::vector<std::string>& order;

    protected:
        void signal() override { order.push_back(getName()); }
        void reset() override {}
    };
    OrderQueue o1("o1", order), o2("o2", order);
    Listeners<ProgressListener> ordered;
    ordered.add(&a, o1);
    ordered.add(&b, o2);
    ordered.remove(&a);
    ordered.add(&a, o1);
    ordered.queue(&ProgressListener::onSelection, 1);
    EXPECT_EQ(order, (std::vector<std::string> { "o2", "o1" }));
    o1.synchronize();
    o2.synchronize();
}

TEST(Listeners, ArgumentsStayAliveUntilTheLastDelivery)
{
    ManualCallQueue q1("q1"), q2("q2");
    class Holder : public ProgressListener
    {
    public:
        std::weak_ptr<int> seen;
        virtual void onValue(std::shared_ptr<int> value) { seen = value; }
    } h1, h2;
    Listeners<Holder> listeners;
    listeners.add(&h1, q1);
    listeners.add(&h2, q2);
    auto value = std::make_shared<int>(1);
    std::weak_ptr<int> watch = value;
    listeners.queue(&Holder::onValue, value);
    value.reset();
    q1.synchronize();
    EXPECT_FALSE(watch.expired());
    q2.synchronize();
    EXPECT_TRUE(watch.expired());
}

TEST(Listeners, ConcurrentNotifiersAndRegistrationsDeliverToStableListeners)
{
    ThreadWithCallQueue worker("Fan Worker");
    worker.start(nullptr);
    std::atomic<int> stableCalls { 0 };
    class Counter : public ProgressListener
    {
    public:
        explicit Counter(std::atomic<int>& calls) : calls(calls) {}
        void onSelection(int) override { ++calls; }
        std::atomic<int>& calls;
    } stable(stableCalls);
    std::atomic<int> churnCalls { 0 };
    Counter churn(churnCalls);
    Listeners<ProgressListener> listeners;
    listeners.add(&stable, worker);

    std::atomic<bool> stop { false };
    std::thread churner(
        [&]
        {
            while (!stop.load())
            {
                listeners.add(&churn, worker);
                listeners.remove(&churn);
            }
        });
    std::vector<std::thread> notifiers;
    for (int t = 0; t < 3; ++t)
        notifiers.emplace_back(
            [&]
            {
                for (int i = 0; i < 1000; ++i)
                    listeners.queue(&ProgressListener::onSelection, i);
            });
    for (auto& t : notifiers)
        t.join();
    stop = true;
    churner.join();
    WaitableEvent done;
    worker.queuef([&] { done.signal(); });
    done.wait(-1);
    worker.stop(true);
    EXPECT_EQ(stableCalls, 3000);
}

} // namespace
} // namespace oc
