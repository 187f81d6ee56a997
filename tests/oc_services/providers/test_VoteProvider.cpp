/*
 * Tests how VoteProvider queues user activities and page views in a database and uploads them in
 * timed passes. The provider's worker sleeps on a stepped clock: a test moves the clock, waits
 * until the worker sleeps again, and then looks at what reached the fake web service and the fake
 * analytics or stayed in the tables. Network state comes from a settable source through a real
 * NetworkReachabilityProvider. The order matters throughout: the provider gets its reachability
 * service before it starts, and the clock must run free before the provider is stopped.
 */
#include "oc_services/providers/oc_VoteProvider.h"

#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_services/entities/oc_ActivityRepository.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeAnalytics.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_SteppedClock.h"
#include "support/oc_TempHome.h"

#include "systemconfiguration/oc_Reachability.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

constexpr int64_t kMinute = 60000;
const char* const kActivityPath = "/api/useractivity/log";

// A radio station with nothing but a server identifier, which decides whether an activity for it
// is kept.
class Station : public OVTrackSource
{
public:
    explicit Station(int64_t serverID) : OVTrackSource(NodeKind::radioStation, "Station", "", "")
    {
        setServerID(serverID);
    }
    // Leaves the caller's flags as they are; the override is there so that the class can be
    // instantiated.
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override {}
};

// Sets up a temporary home, the fakes and the clock, but no provider: make() creates one, and
// start() also brings it to its first sleep. Members are initialized in the order of declaration,
// which matters where one uses another, as begin reads the clock.
class VoteProviderTest : public ::testing::Test
{
protected:
    VoteProviderTest()
    {
        WebAPI::Init("org.orvane.Orvane", "2.5.1", "en");
        // The folder has to exist first, since SQLite creates a database file but not the folders
        // above it.
        std::filesystem::create_directories(home.dataHome() / "Orvane");
        Options::DatabaseFile(File((home.dataHome() / "Orvane" / "Orvane.db").string()));
        // Uploads are refused, so the activities stay queued and every pass shows at the fake.
        api.route(kActivityPath, [this](const test::WebAPICall&) {
            // Requests are handled on another thread than the test's, so the list is guarded here
            // and in passes().
            std::lock_guard<std::mutex> guard(lock);
            passTimes.push_back(clock.now());
            // The refusal is in the body, not in the HTTP status. A test that wants uploads
            // accepted replaces this route with a reply whose "s" is true.
            return test::WebAPIReply { 200, "application/json", R"({"s":false,"m":"later"})" };
        });
    }

    ~VoteProviderTest() override
    {
        clock.runFree();
        // Also runs after a test that has already called stop(), so stopping twice has to be
        // harmless.
        if (provider != nullptr)
            provider->Stop();
        // The provider is released before the reachability service it listens to is closed, and
        // the options are closed last, while the temporary home still exists.
        provider = nullptr;
        reachability->Close();
        Options::Close();
    }

    void make(const std::string& applicationID = "org.orvane.Orvane")
    {
        provider = new VoteProvider(applicationID, "2.5.1", "direct", "0123456789abcdef", Time(1600000000000LL),
                                    Time(1650000000000LL), 3, clock);
        provider->SetNetworkReachabilityService(reachability);
    }

    // Returns with the worker asleep at one second after begin, not at begin itself. Tests that
    // use clock.advance directly have to count that second.
    void start(const std::string& applicationID = "org.orvane.Orvane")
    {
        make(applicationID);
        reachability->Start();
        provider->Start();
        // The worker must be asleep before the clock moves. Otherwise the step could pass before
        // the worker had set its waiting time.
        ASSERT_TRUE(clock.waitUntilSleeping());
        step(1000); // the worker takes the reachability notice
    }

    // Moves the clock on and waits until the worker has caught up with it.
    void step(int64_t milliseconds)
    {
        clock.advance(milliseconds);
        // ASSERT_TRUE needs a function returning void, which is why the helpers do. A failure
        // leaves the helper, not the test that called it.
        ASSERT_TRUE(clock.waitUntilSleeping());
    }

    // Moves the clock to the given time after the start.
    void stepTo(int64_t millisecondsAfterStart)
    {
        // Works out the distance from the current time, so targets have to rise within a test.
        // After start(), stepTo(2 * kMinute) moves the clock by 119000 ms.
        step(begin.toMilliseconds() + millisecondsAfterStart - clock.now().toMilliseconds());
    }

    std::vector<Time> passes()
    {
        std::lock_guard<std::mutex> guard(lock);
        return passTimes;
    }

    // The worker may sleep on the clock: let it run through to the end.
    void stop()
    {
        clock.runFree();
        provider->Stop();
    }

    void expectTracking(const std::string& applicationID, size_t bulks);
    void expectSentWithout(const std::string& unsetVariable, size_t activityCalls);

    std::filesystem::path syncFile() const { return home.dataHome() / "Orvane" / "Sync.db"; }

    // Counts through a connection of its own, beside the one the provider may have open. It gives
    // -1 if the table is missing or cannot be read, so a result of 0 proves that the table exists
    // and is empty.
    int64_t rowCount(const std::string& table)
    {
        sqlite3* db = nullptr;
        sqlite3_open(syncFile().c_str(), &db);
        sqlite3_stmt* statement = nullptr;
        int64_t count = -1;
        // The table name is joined into the text because SQL parameters can stand for values but
        // not for names.
        if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }

    // Changes the provider's database behind its back, to bring about a failure in the middle of a
    // pass.
    void execute(const std::string& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(syncFile().c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    // Declared first and so destroyed last: the files stay in place until the other members are
    // gone.
    test::TempHome home;
    test::FakeWebAPI api;
    test::FakeAnalytics analytics { api.loopback() };
    test::SteppedClock clock { Time(1720181049000LL) };
    // The zero point for stepTo and for the expected pass times, taken before the clock is first
    // moved.
    const Time begin = clock.now();
    std::shared_ptr<platform::SettableReachabilityStatusSource> source =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability {
        new NetworkReachabilityProvider([s = source] { return platform::Reachability::reachabilityWithStatusSource(s); })
    };
    ReferenceCountedObjectPtr<VoteProvider> provider;
    std::mutex lock;
    std::vector<Time> passTimes;
};

TEST_F(VoteProviderTest, TheFirstPassComesTwoMinutesAfterStartThenEveryThirtyMinutes)
{
    start();
    // One activity is enough for the whole test: it is refused each time, stays queued and so
    // makes the next pass visible too.
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(42)));
    stepTo(2 * kMinute - 1000);
    EXPECT_TRUE(passes().empty());
    stepTo(2 * kMinute);
    ASSERT_EQ(passes().size(), 1u);
    EXPECT_EQ(passes()[0], begin + RelativeTime::milliseconds(2 * kMinute));
    // One second before the due time there must still be no new pass. Together with the check at
    // the due time this pins the moment to within a second.
    stepTo(32 * kMinute - 1000);
    EXPECT_EQ(passes().size(), 1u);
    stepTo(32 * kMinute);
    ASSERT_EQ(passes().size(), 2u);
    EXPECT_EQ(passes()[1], begin + RelativeTime::milliseconds(32 * kMinute));
    stepTo(62 * kMinute);
    ASSERT_EQ(passes().size(), 3u);
    EXPECT_EQ(passes()[2], begin + RelativeTime::milliseconds(62 * kMinute));
}

TEST_F(VoteProviderTest, OnlyStationsWithAServerIdentifierGiveActivities)
{
    api.reply(kActivityPath, R"({"s":true,"m":""})");
    start();
    // An identifier of 0 and an empty pointer are both dropped, so the third call becomes entry 0
    // of the upload and there is no entry 1.
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(0)));
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr());
    provider->LogActivity(UserActivityType::FavoriteRemoved, VoteProvider::StationPtr(new Station(42)));
    stepTo(2 * kMinute);
    const std::vector<test::WebAPICall> calls = api.calls(kActivityPath);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].field("feedID[0]"), "42");
    EXPECT_EQ(calls[0].field("activitytypeID[0]"), "5");
    EXPECT_EQ(calls[0].fields.count("feedID[1]"), 0u);
    stop();
    // The accepted activity has been deleted from the table. Had it been refused, the row would
    // still be there.
    EXPECT_EQ(rowCount("UserActivity"), 0);
}

// Tracking follows the product word in the application identifier; activities are uploaded either way.
void VoteProviderTest::expectTracking(const std::string& applicationID, size_t bulks)
{
    start(applicationID);
    provider->setTrackingInfo(0, 0);
    provider->trackPageView("home", "");
    provider->LogActivity(UserActivityType::StationUnavailable, VoteProvider::StationPtr(new Station(7)));
    stepTo(2 * kMinute);
    // The upload shows that the pass ran, so a count of 0 analytics bodies below means no tracking
    // and not just a pass that never came.
    EXPECT_EQ(passes().size(), 1u);
    EXPECT_EQ(analytics.bodies().size(), bulks);
    stop();
    // Empty in both cases: with the product word the page view was sent and removed, without it
    // none was stored.
    EXPECT_EQ(rowCount("Activity"), 0);
}

TEST_F(VoteProviderTest, WithoutTheProductWordNoPageViewsAreQueuedButActivitiesAreUploaded)
{
    expectTracking("com.example.player", 0);
}

TEST_F(VoteProviderTest, TheProductWordCountsInAnyCase)
{
    expectTracking("org.ORVANE.Desktop", 1);
}

// Analytics goes out only where the deployment set its token and address, and nothing at all without a
// web service; no page view is kept for an analytics that is not there.
void VoteProviderTest::expectSentWithout(const std::string& unsetVariable, size_t activityCalls)
{
    api.reply(kActivityPath, R"({"s":true,"m":""})");
    // Has to come before start(), so that the provider never sees the variable. It lasts until the
    // function returns, after the worker has been stopped.
    test::ScopedEnvironment unset(unsetVariable, std::nullopt);
    start();
    provider->setTrackingInfo(0, 0);
    provider->trackPageView("home", "");
    provider->LogActivity(UserActivityType::StationUnavailable, VoteProvider::StationPtr(new Station(7)));
    stepTo(2 * kMinute);
    stop();
    EXPECT_EQ(api.calls(kActivityPath).size(), activityCalls);
    EXPECT_TRUE(analytics.bodies().empty());
    EXPECT_EQ(rowCount("Activity"), 0);
}

TEST_F(VoteProviderTest, WithoutAnAnalyticsTokenNothingIsTracked)
{
    expectSentWithout("ORVANE_ANALYTICS_TOKEN", 1);
}

TEST_F(VoteProviderTest, WithoutAnAnalyticsAddressNothingIsTracked)
{
    expectSentWithout("ORVANE_ANALYTICS_APP_URL", 1);
}

TEST_F(VoteProviderTest, WithoutAWebServiceNothingIsSent)
{
    // Here even the activity upload is missing, unlike in the two tests above, where one call
    // still goes out.
    expectSentWithout("ORVANE_SERVICE_ORIGIN", 0);
}

TEST_F(VoteProviderTest, AnActivityLoggedDuringAnUploadAbortsItAndThePassRunsAgainAtOnce)
{
    // The server's handler may still be returning when the test ends: its state lives as long as the handler.
    struct Gate
    {
        std::mutex gate;
        std::condition_variable changed;
        bool uploading = false;
        bool released = false;
        int calls = 0;
    };
    auto shared = std::make_shared<Gate>();
    std::mutex& gate = shared->gate;
    std::condition_variable& changed = shared->changed;
    bool& uploading = shared->uploading;
    bool& released = shared->released;
    int& calls = shared->calls;
    api.route(kActivityPath, [shared](const test::WebAPICall&) {
        std::mutex& gate = shared->gate;
        std::condition_variable& changed = shared->changed;
        bool& uploading = shared->uploading;
        bool& released = shared->released;
        int& calls = shared->calls;
        std::unique_lock<std::mutex> guard(gate);
        // The first upload is held open until the test releases it, and later ones are answered at
        // once. The time limit keeps a failed test from blocking the server for good.
        if (++calls == 1)
        {
            uploading = true;
            changed.notify_all();
            changed.wait_for(guard, std::chrono::seconds(60), [&] { return released; });
        }
        changed.notify_all();
        return test::WebAPIReply { 200, "application/json", R"({"s":true,"m":""})" };
    });
    start();
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(1)));
    // Not step(): the worker will be held in the upload and not asleep, so waiting for its sleep
    // would fail.
    clock.advance(2 * kMinute);
    {
        std::unique_lock<std::mutex> guard(gate);
        // The second activity may be logged only when the upload is surely running. Logged
        // earlier, it would simply join the first upload and nothing would be aborted.
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(60), [&] { return uploading; }));
    }
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(2)));
    {
        std::unique_lock<std::mutex> guard(gate);
        // The second call has to arrive while the first is still held, because released is set
        // afterwards. That shows the upload was given up and not waited for.
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::seconds(60), [&] { return calls >= 2; }));
        released = true;
        changed.notify_all();
    }
    ASSERT_TRUE(clock.waitUntilSleeping());
    const std::vector<test::WebAPICall> uploads = api.calls(kActivityPath);
    // The aborted upload counts as one of the two. Its activity was never confirmed, so the second
    // upload carries it again, ahead of the newer one.
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[1].field("feedID[0]"), "1");
    EXPECT_EQ(uploads[1].field("feedID[1]"), "2");
    // The repeated pass ran without the clock moving on.
    EXPECT_EQ(clock.now(), begin + RelativeTime::milliseconds(2 * kMinute + 1000));
    stop();
    EXPECT_EQ(rowCount("UserActivity"), 0);
}

TEST_F(VoteProviderTest, NoPassRunsAfterClose)
{
    start();
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(42)));
    provider->Close();
    clock.advance(1000); // the worker takes the queued calls
    // Three hours would have covered the first pass and several of the half-hourly ones.
    clock.advance(3 * 60 * kMinute);
    stop();
    EXPECT_TRUE(passes().empty());
    // The activity logged before Close was still stored. It is kept in the table, though no pass
    // sends it.
    EXPECT_EQ(rowCount("UserActivity"), 1);
}

TEST_F(VoteProviderTest, ADuePassWithoutNetworkIsSkippedAndReachabilityStartsNoPass)
{
    // Set before start(), so the provider's first real notice already says that there is no
    // network.
    source->setStatus(0);
    start();
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(42)));
    stepTo(2 * kMinute);
    EXPECT_TRUE(passes().empty());
    stepTo(7 * kMinute);
    // The network is back five minutes after the skipped pass. The schedule does not move: the
    // next pass stays at 32 minutes, 30 after the one that was skipped.
    source->setStatus(1);
    step(1000);
    stepTo(32 * kMinute - 1000);
    EXPECT_TRUE(passes().empty());
    stepTo(32 * kMinute);
    ASSERT_EQ(passes().size(), 1u);
    EXPECT_EQ(passes()[0], begin + RelativeTime::milliseconds(32 * kMinute));
}

TEST_F(VoteProviderTest, AfterAnExceptionTheNextTryWaitsForThePause)
{
    start();
    provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(42)));
    // Gives the worker time to take the logged activity before the table is dropped.
    step(1000);
    // The analytics part of the pass then fails in the database layer.
    execute("DROP TABLE Activity");
    stepTo(2 * kMinute);
    // The activity upload comes before the analytics part, so the pass is seen at the fake
    // although it then fails.
    ASSERT_EQ(passes().size(), 1u);
    stepTo(3 * kMinute - 1000);
    EXPECT_EQ(passes().size(), 1u);
    // The retry comes one minute after the failure and not at the regular 32 minutes.
    stepTo(3 * kMinute);
    ASSERT_EQ(passes().size(), 2u);
    EXPECT_EQ(passes()[1], begin + RelativeTime::milliseconds(3 * kMinute));
}

TEST_F(VoteProviderTest, PublicCallsFromTwoThreads)
{
    api.reply(kActivityPath, R"({"s":true,"m":""})");
    // make() and not start(): the clock stands still while the threads call, and it first runs in
    // stop().
    make();
    reachability->Start();
    provider->Start();
    // Both threads mix the public calls, with and without a station or a value, so 240 calls and
    // two SyncVotes meet the worker at once.
    auto calls = [&](int64_t serverID) {
        for (int i = 0; i < 20; ++i)
        {
            provider->LogActivity(UserActivityType::FavoriteAdded, VoteProvider::StationPtr(new Station(serverID)));
            provider->LogActivity(UserActivityType::FavoriteRemoved);
            provider->trackPageView("home", "");
            provider->trackGoal(1);
            provider->trackGoal(2, 1.5);
            provider->setTrackingInfo(800, 600);
        }
        provider->SyncVotes();
    };
    std::thread first(calls, 1);
    std::thread second(calls, 2);
    first.join();
    second.join();
    provider->SyncVotes();
    provider->Close();
    stop();
    // Queued calls may cut a pass short, so what is left over varies; the database stays readable.
    EXPECT_GE(rowCount("UserActivity"), 0);
    EXPECT_GE(rowCount("Activity"), 0);
}

} // namespace
} // namespace oc
