/*
 * Checks a notification center and the reachability objects that post through it. A status source
 * tells a Reachability of its status, and while the notifier runs, the Reachability posts a notice
 * with itself as the sender. Observers are a bare pointer and a plain function, so Heard passes
 * itself as the pointer and counts what comes back. The center is shared between tests while the
 * observers are local to them, so each observer has to be removed before it goes.
 */
#include "systemconfiguration/oc_NotificationCenter.h"
#include "systemconfiguration/oc_Reachability.h"
#include "systemconfiguration/oc_RouteTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace oc::platform
{

namespace
{
struct Heard
{
    std::mutex mutex;
    std::vector<std::pair<std::string, const void*>> notices;

    static void callback(NotificationCenter*, void* observer, const std::string& name, const void* sender)
    {
        // The cast is unchecked: `observer` has to be the very Heard given to addObserver().
        auto* self = static_cast<Heard*>(observer);
        std::lock_guard<std::mutex> guard(self->mutex);
        self->notices.emplace_back(name, sender);
    }

    size_t count()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return notices.size();
    }
};

class ReachabilityTest : public ::testing::Test
{
protected:
    ReachabilityTest()
    {
        // The null sender stands for notices from every sender.
        NotificationCenter::getLocalCenter().addObserver(&heard, &Heard::callback,
                                                         kNetworkReachabilityChangedNotification, nullptr);
    }
    // Runs before `heard` is destroyed, so the center keeps no pointer to a dead object.
    ~ReachabilityTest() override { NotificationCenter::getLocalCenter().removeEveryObserver(&heard); }

    Heard heard;
};
} // namespace

TEST(NotificationCenter, DeliversByNameAndSenderUntilTheObserverIsRemoved)
{
    NotificationCenter& center = NotificationCenter::getLocalCenter();
    Heard any;
    Heard fromOne;
    // Only the addresses of these two matter; senders are told apart as pointers.
    int one = 0;
    int other = 0;
    center.addObserver(&any, &Heard::callback, "A", nullptr);
    center.addObserver(&fromOne, &Heard::callback, "A", &one);
    center.postNotification("A", &one);
    center.postNotification("A", &other);
    center.postNotification("B", &one);
    // `any` hears both posts of "A", `fromOne` just the one sent by &one, and "B" reaches neither.
    EXPECT_EQ(any.count(), 2u);
    ASSERT_EQ(fromOne.count(), 1u);
    EXPECT_EQ(fromOne.notices[0].second, &one);

    center.removeEveryObserver(&any);
    center.postNotification("A", &one);
    EXPECT_EQ(any.count(), 2u);
    // The third "A" raises this count from 1 to 2, while the removed observer stays at 2.
    EXPECT_EQ(fromOne.count(), 2u);
    center.removeEveryObserver(&fromOne);
}

TEST(NotificationCenter, AnObserverRemovedDuringADeliveryHearsNothingMore)
{
    NotificationCenter& center = NotificationCenter::getLocalCenter();
    struct Remover
    {
        Heard* victim;
        int calls = 0;
        static void callback(NotificationCenter* c, void* observer, const std::string&, const void*)
        {
            auto* self = static_cast<Remover*>(observer);
            ++self->calls;
            c->removeEveryObserver(self->victim);
            // Removes itself while its own callback is running. A removal that waited for this
            // callback would wait for itself and hang.
            c->removeEveryObserver(self);
        }
    };
    Heard victim;
    Remover remover { &victim };
    // Has to be added before the victim so that it is called first. The first post must then pass
    // over the victim, although it was registered when the post began.
    center.addObserver(&remover, &Remover::callback, "C", nullptr);
    center.addObserver(&victim, &Heard::callback, "C", nullptr);
    center.postNotification("C", nullptr);
    center.postNotification("C", nullptr);
    EXPECT_EQ(remover.calls, 1);
    EXPECT_EQ(victim.count(), 0u);
}

TEST(NotificationCenter, ARemovalWaitsForADeliveryInProgress)
{
    NotificationCenter& center = NotificationCenter::getLocalCenter();
    struct Slow
    {
        std::atomic<bool> inside { false };
        std::atomic<bool> release { false };
        std::atomic<bool> finished { false };
        static void callback(NotificationCenter*, void* observer, const std::string&, const void*)
        {
            auto* self = static_cast<Slow*>(observer);
            self->inside = true;
            while (!self->release)
                std::this_thread::yield();
            self->finished = true;
        }
    };
    Slow slow;
    center.addObserver(&slow, &Slow::callback, "D", nullptr);
    std::thread poster([&] { center.postNotification("D", nullptr); });
    // Makes sure the callback is running before the removal starts; otherwise the removal could
    // simply win the race and prove nothing.
    while (!slow.inside)
        std::this_thread::yield();
    // The main thread is about to block in the removal, so another thread has to let the callback
    // go. The 20 ms give a removal that does not wait the time to return early and be caught.
    std::thread releaser(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            slow.release = true;
        });
    center.removeEveryObserver(&slow);
    // `slow` is a local, so a callback that outlived the removal could touch it after its end.
    EXPECT_TRUE(slow.finished) << "the removal returned while the callback still ran";
    poster.join();
    releaser.join();
}

TEST_F(ReachabilityTest, TheSettableSourcePostsTheNoticeWithTheReachabilityAsSender)
{
    auto source = std::make_shared<SettableReachabilityStatusSource>(0);
    auto reachability = Reachability::reachabilityWithStatusSource(source);
    EXPECT_EQ(reachability->currentReachabilityStatus(), Reachability::NotReachable);
    // The number is read from the source on demand: 0, 1 and 2 stand for not reachable, WiFi and
    // WWAN, with or without a running notifier.
    source->setStatus(1);
    EXPECT_EQ(heard.count(), 0u) << "no notice before the notifier runs";
    EXPECT_EQ(reachability->currentReachabilityStatus(), Reachability::ReachableViaWiFi);

    ASSERT_TRUE(reachability->startNotifier());
    source->setStatus(0);
    // The same status set again is posted again, so listeners must not take a notice as proof of a
    // change.
    source->setStatus(0);
    ASSERT_EQ(heard.count(), 2u);
    EXPECT_EQ(heard.notices[0].first, "kNetworkReachabilityChangedNotification");
    EXPECT_EQ(heard.notices[0].second, reachability.get());
    source->setStatus(2);
    EXPECT_EQ(reachability->currentReachabilityStatus(), Reachability::ReachableViaWWAN);
    // A number outside 0 to 2 reads as not reachable, and still gives a notice.
    source->setStatus(7);
    EXPECT_EQ(reachability->currentReachabilityStatus(), Reachability::NotReachable);

    reachability->stopNotifier();
    source->setStatus(1);
    // Two notices for the zeros, one for 2 and one for 7; the status set after stopNotifier() adds
    // none.
    EXPECT_EQ(heard.count(), 4u);
}

TEST_F(ReachabilityTest, ReleasingOneReachabilityLeavesTheNextOnesWatch)
{
    auto source = std::make_shared<SettableReachabilityStatusSource>(1);
    auto first = Reachability::reachabilityWithStatusSource(source);
    auto second = Reachability::reachabilityWithStatusSource(source);
    ASSERT_TRUE(second->startNotifier());
    // Both share one source, but only `second` watches it. Releasing the other must not clear the
    // watch on the source.
    first.reset();
    source->setStatus(0);
    ASSERT_EQ(heard.count(), 1u);
    EXPECT_EQ(heard.notices[0].second, second.get());
    second.reset();
    // The source outlives both and can still be set; a released Reachability must no longer be
    // called by it.
    source->setStatus(1);
    EXPECT_EQ(heard.count(), 1u);
}

TEST_F(ReachabilityTest, TheKernelWatchReportsTheRouteTablesAndStopsCleanly)
{
    auto reachability = Reachability::reachabilityForInternetConnection();
    EXPECT_EQ(static_cast<int>(reachability->currentReachabilityStatus()), kernelReachabilityStatus());
    // Starting can fail where the system gives no such socket, and the rest then has nothing to
    // test.
    if (!reachability->startNotifier())
        GTEST_SKIP() << "no rtnetlink socket here";
    reachability->stopNotifier();
    // The same object has to start again after a stop. It is then released while running, so its
    // destructor has to end the watch.
    ASSERT_TRUE(reachability->startNotifier());
    reachability.reset();
}

} // namespace oc::platform
