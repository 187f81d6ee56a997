/*
 * Checks an analytics tracker that stores first and sends later. Page views and goals become query
 * strings in a table of a temporary database, and performBulkTrack posts them in batches as JSON
 * to a fake analytics server, deleting rows once they are accepted. The tests look at both ends:
 * an ActivityRepository on the same database shows what is stored, and the fake keeps the bodies
 * it received. A manual clock sets the timestamps, and the tracker must be initialized before use,
 * which the fixture does in its constructor.
 */
#include "oc_services/webservices/piwiktracker/oc_PiwikTracker.h"

#include "oc_basics/database/oc_SynchronizationDatabase.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_services/entities/oc_ActivityRepository.h"
#include "support/oc_FakeAnalytics.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ManualClock.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <map>
#include <string>
#include <vector>

namespace oc
{
namespace
{

const char* const kToken = "0123456789abcdef0123456789abcdef";
const char* const kAppUrl = "http://desktop.orvane.app/";

// The parameters of a stored request: its text after "?", split at "&" (values left encoded).
std::map<std::string, std::string> parameters(const std::string& data)
{
    std::map<std::string, std::string> out;
    // Position 0 is the leading "?".
    size_t begin = 1;
    while (begin <= data.size())
    {
        size_t end = data.find('&', begin);
        if (end == std::string::npos)
            end = data.size();
        const std::string part = data.substr(begin, end - begin);
        const size_t equals = part.find('=');
        // Splits at the first "=" only, and a name without one gets an empty value: "?a=1&b" gives
        // a as "1" and b as "". If a name occurs twice, the last value stays.
        out[part.substr(0, equals)] = equals == std::string::npos ? "" : part.substr(equals + 1);
        begin = end + 1;
    }
    return out;
}

std::vector<std::string> requestsOf(const std::string& body)
{
    rapidjson::Document document;
    document.Parse(body.c_str());
    std::vector<std::string> out;
    // A body that is not a JSON object with requests gives an empty list, so a test fails on the
    // count and does not trip over a missing member.
    if (!document.IsObject() || !document.HasMember("requests"))
        return out;
    for (const auto& request : document["requests"].GetArray())
        out.push_back(request.GetString());
    return out;
}

class PiwikTrackerTest : public ::testing::Test
{
protected:
    // The constructor body runs after all members are built, so the database, fake and tracker
    // declared further down are ready here.
    PiwikTrackerTest() { initialize(kToken); }

    // An empty url stands for the fake server. Calling this again changes token or address while
    // the stored rows stay, as the database is the same.
    void initialize(const std::string& token, const std::string& url = std::string())
    {
        tracker.initialize(database, url.empty() ? analytics.url() : url, 2, token, kAppUrl, "org.orvane.Orvane",
                           "2.5.1", "direct", "0123456789abcdef", Time(1600000000000LL), Time(1650000000000LL), 7);
    }

    // Reading does not remove rows. The limit of 1000 is well above the 250 that the largest test
    // queues.
    std::vector<Activity> stored() { return queue.get(1000); }

    // Queues count page views one second apart, oldest first.
    void queuePageViews(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            tracker.trackPageView("page" + std::to_string(i), "");
            // Moving the clock after each view gives every row its own timestamp, so the oldest
            // ones are clearly defined.
            clock.advance(1000);
        }
    }

    test::HttpTestEnvironment environment;
    test::TempDir dir;
    test::ManualClock clock { Time(1720181049000LL) };
    ReferenceCountedObjectPtr<Database> database {
        ReferenceCountedObjectPtr<Database>(SynchronizationDatabase::Init((dir / "Sync.db").string()).get())
    };
    ActivityRepository queue { database };
    test::LoopbackServer server;
    test::FakeAnalytics analytics { server };
    PiwikTracker tracker { clock };
};

TEST_F(PiwikTrackerTest, APageViewWithoutActionNameIsAViewOfTheApplicationUrlAndPath)
{
    tracker.setScreenSize(1440, 900);
    tracker.trackPageView("home", "");
    const std::vector<Activity> rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].getTimestamp(), clock.now());
    const std::string& data = rows[0].getData();
    // An empty action name is stored as "view".
    EXPECT_NE(data.find("action_name=view"), std::string::npos) << data;
    auto params = parameters(data);
    // The path is appended to the application URL and the whole is percent-encoded; parameters()
    // does not decode it.
    EXPECT_EQ(params["url"], "http%3A%2F%2Fdesktop.orvane.app%2Fhome");
    EXPECT_EQ(params["rec"], "1");
    EXPECT_EQ(params["apiv"], "1");
    EXPECT_EQ(params["idsite"], "2");
    EXPECT_EQ(params["_id"], "0123456789abcdef");
    EXPECT_EQ(params["cid"], "0123456789abcdef");
    // The times were given in milliseconds and are sent in whole seconds: 1600000000000 becomes
    // 1600000000.
    EXPECT_EQ(params["_idts"], "1600000000");
    EXPECT_EQ(params["_viewts"], "1650000000");
    EXPECT_EQ(params["_idvc"], "7");
    EXPECT_EQ(params["res"], "1440x900");
    EXPECT_EQ(params["lang"], SystemInfo::getLanguage());
    // Expected values are taken from the same clock object, so the test does not depend on the
    // time zone of the machine.
    EXPECT_EQ(params["h"], std::to_string(clock.now().getHours()));
    EXPECT_EQ(params["m"], std::to_string(clock.now().getMinutes()));
    EXPECT_EQ(params["s"], std::to_string(clock.now().getSeconds()));
    // This value is random for each request, so only its range can be checked: 0 up to but not
    // including 50000.
    const int random = std::stoi(params["rand"]);
    EXPECT_GE(random, 0);
    EXPECT_LT(random, 50000);

    tracker.trackPageView("stations", "Browse");
    // The clock has not moved between the two views, so this expects rows with equal timestamps to
    // come back in the order they were stored.
    EXPECT_EQ(parameters(stored()[1].getData())["action_name"], "Browse");
}

TEST_F(PiwikTrackerTest, GoalsCarryARevenueOnlyWhenItIsPositive)
{
    struct Case
    {
        double revenue;
        const char* expected; // nullptr: no "revenue"
    };
    // Zero counts as no revenue, just like a negative value. Amounts are written with six
    // significant digits, so 12.3456789 becomes 12.3457.
    const Case cases[] = { { -1, nullptr }, { 0, nullptr }, { 9.99, "9.99" }, { 12.3456789, "12.3457" } };
    for (const Case& c : cases)
    {
        // Empties the table so that row 0 is the goal of this case.
        tracker.clearTrackingQueue();
        tracker.trackGoal(4, c.revenue);
        const std::vector<Activity> rows = stored();
        ASSERT_EQ(rows.size(), 1u);
        auto params = parameters(rows[0].getData());
        EXPECT_EQ(params["idgoal"], "4");
        EXPECT_EQ(params["url"], "http%3A%2F%2Fdesktop.orvane.app%2Fgoal");
        EXPECT_EQ(params.count("action_name"), 0u);
        if (c.expected == nullptr)
        {
            EXPECT_EQ(params.count("revenue"), 0u) << c.revenue;
        }
        else
        {
            EXPECT_EQ(params["revenue"], c.expected);
        }
    }
    tracker.clearTrackingQueue();
    tracker.trackGoal(1);
    EXPECT_EQ(parameters(stored()[0].getData()).count("revenue"), 0u);
}

TEST_F(PiwikTrackerTest, StoredDataIsAQueryInByteOrderOfNamesWithFiveCustomVariables)
{
    tracker.trackPageView("home", "");
    const std::string data = stored()[0].getData();
    ASSERT_EQ(data.front(), '?');
    std::vector<std::string> names;
    // parameters() returns a sorted map, so these names are in byte order and free of duplicates
    // whatever the text looks like.
    for (const auto& [name, value] : parameters(data))
        names.push_back(name);
    // The text lists them in the order of the sorted map, so parse the names in text order too.
    std::vector<std::string> inText;
    size_t begin = 1;
    while (begin < data.size())
    {
        const size_t equals = data.find('=', begin);
        inText.push_back(data.substr(begin, equals - begin));
        const size_t amp = data.find('&', equals);
        begin = amp == std::string::npos ? data.size() : amp + 1;
    }
    // Equal lists mean that the stored text itself is sorted and names no parameter twice.
    EXPECT_EQ(inText, names);
    ASSERT_GE(inText.size(), 3u);
    // An underscore comes before the lower-case letters in byte order, which puts these names at
    // the front.
    EXPECT_EQ(inText[0], "_cvar");
    EXPECT_EQ(inText[1], "_id");

    const std::string cvar = test::FakeWebAPI::percentDecode(parameters(data)["_cvar"]);
    const std::string expected = "{\"1\":[\"Device\",\"" + SystemInfo::getDeviceModel() + "\"],\"2\":[\"OS\",\"" +
                                 SystemInfo::getDeviceOS() +
                                 "\"],\"3\":[\"App Version\",\"2.5.1\"],\"4\":[\"App\",\"org.orvane.Orvane\"],"
                                 "\"5\":[\"Distribution\",\"direct\"]}";
    EXPECT_EQ(cvar, expected);
}

TEST_F(PiwikTrackerTest, ABulkSendsTheHundredOldestAsCompactJsonAndDeletesThemAfterSuccess)
{
    queuePageViews(250);
    // Taken before sending, because the rows are gone afterwards and the bodies are compared with
    // them.
    const std::vector<Activity> all = stored();
    ASSERT_EQ(all.size(), 250u);

    // The result is false here although all rows are sent, and it is false after a failure too, so
    // success has to be read from the bodies and the table.
    EXPECT_FALSE(tracker.performBulkTrack(nullptr));

    const std::vector<std::string> bodies = analytics.bodies();
    ASSERT_EQ(bodies.size(), 3u);
    for (size_t b = 0; b < bodies.size(); ++b)
    {
        const std::vector<std::string> sent = requestsOf(bodies[b]);
        // 250 rows make batches of 100, 100 and 50. The last entry, b = 2 and i = 49, is row 249.
        ASSERT_EQ(sent.size(), b < 2 ? 100u : 50u);
        for (size_t i = 0; i < sent.size(); ++i)
            EXPECT_EQ(sent[i], all[b * 100 + i].getData());
    }
    EXPECT_EQ(bodies[0].rfind("{\"requests\":[\"?", 0), 0u);
    EXPECT_NE(bodies[0].find("],\"token_auth\":\"" + std::string(kToken) + "\"}"), std::string::npos);
    EXPECT_EQ(bodies[0].find_first_of(" \n"), std::string::npos);
    EXPECT_EQ(analytics.contentTypesReceived()[0], "application/json");
    EXPECT_TRUE(stored().empty());
}

TEST_F(PiwikTrackerTest, AFailedBulkDeletesNothing)
{
    queuePageViews(3);
    analytics.setStatus(500);
    EXPECT_FALSE(tracker.performBulkTrack(nullptr));
    // One body shows that sending stops at the first failure and does not retry within the call.
    EXPECT_EQ(analytics.bodies().size(), 1u);
    EXPECT_EQ(stored().size(), 3u);

    // Nothing listens on port 1 of the loopback address: the connection is refused.
    initialize(kToken, "http://127.0.0.1:1/pa/piwik.php");
    EXPECT_FALSE(tracker.performBulkTrack(nullptr));
    EXPECT_EQ(stored().size(), 3u);
}

TEST_F(PiwikTrackerTest, WithTrackingOffNothingIsStoredButEarlierRequestsAreSent)
{
    queuePageViews(2);
    tracker.setTrackingIsActive(false);
    EXPECT_FALSE(tracker.getTrackingIsActive());
    tracker.trackPageView("home", "");
    tracker.trackGoal(1, 5.0);
    // Switching tracking off blocks new rows only: the two earlier ones remain and are still sent
    // below.
    EXPECT_EQ(stored().size(), 2u);
    tracker.performBulkTrack(nullptr);
    ASSERT_EQ(analytics.bodies().size(), 1u);
    EXPECT_EQ(requestsOf(analytics.bodies()[0]).size(), 2u);
    EXPECT_TRUE(stored().empty());
}

TEST_F(PiwikTrackerTest, TheTokenTravelsOnlyInTheBulkBody)
{
    // The second round repeats the checks with an empty token, on the same tracker and database.
    for (const std::string& token : { std::string(kToken), std::string() })
    {
        SCOPED_TRACE(token);
        initialize(token);
        tracker.trackPageView("home", "");
        tracker.trackGoal(2, 1.5);
        EXPECT_EQ(tracker.getCommonParams().count("token_auth"), 0u);
        for (const Activity& row : stored())
        {
            EXPECT_EQ(row.getData().find("token_auth"), std::string::npos);
            // Searching for an empty text succeeds at position 0 of any string, so this check
            // makes sense only for a real token.
            if (!token.empty())
            {
                EXPECT_EQ(row.getData().find(token), std::string::npos);
            }
        }
        // The fake keeps the bodies of both rounds, so the new one is counted from here.
        const size_t before = analytics.bodies().size();
        tracker.performBulkTrack(nullptr);
        ASSERT_EQ(analytics.bodies().size(), before + 1);
        rapidjson::Document body;
        body.Parse(analytics.bodies().back().c_str());
        ASSERT_TRUE(body.IsObject());
        ASSERT_TRUE(body.HasMember("token_auth"));
        // Even an empty token is sent as a member of the body and not left out.
        EXPECT_EQ(std::string(body["token_auth"].GetString()), token);
    }
}

} // namespace
} // namespace oc
