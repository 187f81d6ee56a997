/*
 * Drives a NetworkReachabilityProvider with a settable status source and checks the pairs of
 * flags, WiFi first and cellular second, that its listeners hear and that GetReachability returns.
 * A status set on the source goes through the provider to a listener's call queue, and the
 * recorder holds it once that queue has been synchronized. The tests cover adding listeners before
 * and after Start, closing and restarting, and reads from a second thread. The last test takes the
 * platform's own provider and compares it with the kernel's default route.
 */
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"

#include "systemconfiguration/oc_Reachability.h"
#include "systemconfiguration/oc_RouteTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace oc
{

namespace
{
using Flags = std::pair<bool, bool>;

class FlagsRecorder : public INetworkReachabilityProvider::NetworkListener
{
public:
    void OnNetworkStatusChanged(bool viaWiFi, bool viaWWAN) override { heard.emplace_back(viaWiFi, viaWWAN); }
    std::vector<Flags> heard;
};

class ReachabilityProviderTest : public ::testing::Test
{
protected:
    ReachabilityProviderTest()
        : source(std::make_shared<platform::SettableReachabilityStatusSource>(1)),
          provider(new NetworkReachabilityProvider([s = source]
                                                   { return platform::Reachability::reachabilityWithStatusSource(s); }))
    {
    }

    // The queue and the recorder are declared after the provider and so destroyed before it.
    // Closing here ends the notices while both still exist.
    ~ReachabilityProviderTest() override { provider->Close(); }

    // Takes what was heard since the last drain and leaves the list empty, so a test can compare
    // one step at a time. The queue has to be synchronized first, because notices wait there until
    // then.
    std::vector<Flags> drain(FlagsRecorder& recorder, CallQueue& queue)
    {
        queue.synchronize();
        return std::exchange(recorder.heard, {});
    }

    Flags current()
    {
        // Both start as true, a pair no status gives, so an output that was left unwritten fails
        // the comparison.
        bool viaWiFi = true;
        bool viaWWAN = true;
        provider->GetReachability(viaWiFi, viaWWAN);
        return { viaWiFi, viaWWAN };
    }

    std::shared_ptr<platform::SettableReachabilityStatusSource> source;
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> provider;
    ManualCallQueue queue { "Network Listener" };
    FlagsRecorder recorder;
};
} // namespace

TEST_F(ReachabilityProviderTest, AListenerAddedBeforeStartHearsFalseAndThenTheRealState)
{
    provider->AddListener(&recorder, &queue);
    EXPECT_EQ(drain(recorder, queue), std::vector<Flags>({ { false, false } }));
    EXPECT_EQ(current(), Flags(false, false));
    provider->Start();
    EXPECT_EQ(drain(recorder, queue), std::vector<Flags>({ { true, false } }));
    EXPECT_EQ(current(), Flags(true, false));
}

TEST_F(ReachabilityProviderTest, UnpluggingAndPluggingInReachEveryListener)
{
    ManualCallQueue otherQueue("Other Network Listener");
    FlagsRecorder other;
    provider->AddListener(&recorder, &queue);
    provider->AddListener(&other, &otherQueue);
    provider->Start();
    drain(recorder, queue);
    drain(other, otherQueue);

    source->setStatus(0);
    EXPECT_EQ(drain(recorder, queue), std::vector<Flags>({ { false, false } }));
    EXPECT_EQ(drain(other, otherQueue), std::vector<Flags>({ { false, false } }));
    source->setStatus(1);
    EXPECT_EQ(drain(recorder, queue), std::vector<Flags>({ { true, false } }));
    EXPECT_EQ(drain(other, otherQueue), std::vector<Flags>({ { true, false } }));
    // This recorder and its queue are locals that end before the fixture closes the provider, so
    // the listener must go first.
    provider->RemoveListener(&other);
}

TEST_F(ReachabilityProviderTest, TwoNoticesWithoutChangeBothReachTheListeners)
{
    provider->AddListener(&recorder, &queue);
    provider->Start();
    drain(recorder, queue);
    // The status is 1 already. The provider passes on notices as they come and does not filter out
    // repeats, hence two equal pairs.
    source->setStatus(1);
    source->setStatus(1);
    EXPECT_EQ(drain(recorder, queue), std::vector<Flags>({ { true, false }, { true, false } }));
}

TEST_F(ReachabilityProviderTest, ACellularStatusSetsTheSecondFlag)
{
    provider->Start();
    source->setStatus(2);
    EXPECT_EQ(current(), Flags(false, true));
}

TEST_F(ReachabilityProviderTest, AClosedProviderKeepsItsFlagsAndCanStartAgain)
{
    provider->Start();
    provider->AddListener(&recorder, &queue);
    drain(recorder, queue);
    provider->Close();
    source->setStatus(0);
    EXPECT_TRUE(drain(recorder, queue).empty());
    EXPECT_EQ(current(), Flags(true, false));

    // A listener added while the provider is closed hears the kept flags, which are still those of
    // status 1 although the source is at 0 by now.
    FlagsRecorder late;
    provider->AddListener(&late, &queue);
    EXPECT_EQ(drain(late, queue), std::vector<Flags>({ { true, false } }));
    EXPECT_TRUE(drain(recorder, queue).empty()) << "only the new listener hears the flags";

    // Close left the first recorder registered. The restart reads the source anew, so the 0 set in
    // the meantime arrives now.
    provider->Start();
    EXPECT_EQ(drain(recorder, queue), std::vector<Flags>({ { false, false } }));
    provider->Stop();
    source->setStatus(1);
    EXPECT_TRUE(drain(recorder, queue).empty());
    provider->RemoveListener(&late);
}

TEST_F(ReachabilityProviderTest, ARemovedListenerHearsNothingMore)
{
    provider->AddListener(&recorder, &queue);
    provider->Start();
    drain(recorder, queue);
    provider->RemoveListener(&recorder);
    source->setStatus(0);
    EXPECT_TRUE(drain(recorder, queue).empty());
}

TEST_F(ReachabilityProviderTest, GetReachabilityFromAnotherThreadWhileNoticesArrive)
{
    provider->Start();
    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 };
    std::thread reader(
        [&]
        {
            while (!done)
            {
                bool viaWiFi = false;
                bool viaWWAN = false;
                provider->GetReachability(viaWiFi, viaWWAN);
                // Statuses 1 and 2 give (true, false) and (false, true). A read that mixed the old
                // first flag with the new second one would show (true, true).
                EXPECT_FALSE(viaWiFi && viaWWAN);
                ++reads;
            }
        });
    std::thread closer(
        [&]
        {
            for (int i = 0; i < 20; ++i)
            {
                provider->Close();
                provider->Start();
            }
        });
    // The remainder runs through 0, 1, 2, so the status goes from none to WiFi to cellular while
    // the other threads read and restart.
    for (int i = 0; i < 500; ++i)
        source->setStatus(i % 3);
    closer.join();
    // On a loaded machine the reader may not have run yet: let it read at least once.
    while (reads.load() == 0)
        std::this_thread::yield();
    done = true;
    reader.join();
}

TEST(ReachabilityProviderOfThePlatform, ReportsTheKernelsDefaultRoute)
{
    auto provider = INetworkReachabilityProvider::New();
    ManualCallQueue queue("Network Listener");
    FlagsRecorder recorder;
    provider->AddListener(&recorder, &queue);
    provider->Start();
    queue.synchronize();
    const bool reachable = platform::kernelReachabilityStatus() == 1;
    // One pair comes from AddListener and one from Start. The assertion also guards the index
    // below.
    ASSERT_EQ(recorder.heard.size(), 2u);
    EXPECT_EQ(recorder.heard[1], Flags(reachable, false));
    provider->Close();
    provider->RemoveListener(&recorder);
}

} // namespace oc
