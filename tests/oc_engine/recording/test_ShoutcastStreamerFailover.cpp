// The feed thread against the loopback server: streams dropped and kept, reconnection, the passes that
// find nothing, the back-off after short connections, a stop during the wait, the stream refresh from the
// station's playlists and from the web API, and a failing hook.
#include "oc_FeedTestLibrary.h"
#include "oc_FeedTestSupport.h"
#include "oc_RecorderStorage.h"
#include "oc_engine/core/oc_NoticeQueue.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"
#include "oc_engine/recording/oc_ShoutcastStreamer.h"
#include "oc_services/webservices/oc_WebAPI.h"
#include "support/oc_FakeWebAPI.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_SteppedClock.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <set>

namespace oc
{

namespace
{
using test::TimedRoutes;
using Reply = TimedRoutes::Reply;

// Drives the feed thread with scripted HTTP replies and checks which stream it asks for next, how
// long it waits before that, and what it tells its listener and the library. Most tests hand one
// logging clock to both the routes and the feed, so the gaps between requests can be compared as
// exact milliseconds. A test sets up the replies and the station's streams first, then starts the
// feed, waits on the event log, the library's calls or the request counts, and checks the results.
// Most stop the feed before checking, so that the media of the last connection is finished too.
const char* const kStreamsPath = "/api/streams/getbystationid";

RadioStream streamAt(const std::string& url)
{
    RadioStream stream;
    stream.Url(url);
    return stream;
}

std::vector<std::string> urlsOf(const std::vector<RadioStream>& streams)
{
    std::vector<std::string> urls;
    for (const RadioStream& stream : streams)
        urls.push_back(stream.Url());
    return urls;
}

// A reply that streamed for the time a reconnection at once needs.
Reply longConnection()
{
    Reply reply;
    reply.advanceMs = 10000;
    return reply;
}

// A request whose writes fail the way a full disk makes them fail, for its first connections.
class DiskFullRequest : public OCHttpShoutcast
{
public:
    explicit DiskFullRequest(bool full) : full(full) {}

protected:
    void ParsedStartingImpl() override {}
    bool ParsedConnectedImpl() override { return true; }
    bool ParsedWriteImpl(const char*, size_t) override
    {
        if (!full)
            return true;
        // Noted before the write is refused, so that the feed can tell a failure on this side from
        // a stream that broke off.
        // AConnectionEndedByTheDiskIsTriedAgainEverySecondAndTheStreamIsKept rests on that
        // difference.
        noteLocalFailure();
        return false;
    }
    bool ParsedMetadataReceivedImpl() override { return true; }
    bool ParsedFinishedImpl() override { return true; }

private:
    const bool full;
};

// A feed whose recordings fail on the disk for as many connections as it is told.
class DiskFullFeed : public ShoutcastStreamerCommon
{
public:
    DiskFullFeed(ReferenceCountedObjectPtr<Radio> station, ReferenceCountedObjectPtr<TrackList> list, Clock& clock,
                 int failingConnections)
        : ShoutcastStreamerCommon(std::make_unique<ThreadWithCallQueue>("Test Radio"), nullptr, station.get(), list,
                                  station, false, clock),
          failing(failingConnections)
    {
    }
    bool getLive() override { return false; }
    bool getSplit() override { return true; }
    ReferenceCountedObjectPtr<OCHttpShoutcast> createStreamer(const RadioStream& stream) override
    {
        // The counter is compared before it is lowered: with 6, connections one to six get a full
        // disk and the seventh writes normally. After that it falls below zero, which still means
        // no failure.
        ReferenceCountedObjectPtr<OCHttpShoutcast> request = new DiskFullRequest(failing-- > 0);
        prepareRequest(*request, stream);
        return request;
    }

private:
    int failing;
};

class FeedFailoverTest : public ::testing::Test
{
protected:
    FeedFailoverTest()
    {
        WebAPI::Init("org.orvane.Orvane", "0.1.0", "en");
        station->setName("Test Radio");
        list = TrackList::New(station.get());
    }
    ~FeedFailoverTest() override
    {
        // Covers the tests that leave early through a failed ASSERT or do not stop the feed
        // themselves, while the log, the notices and the server still exist. It also runs after
        // tests that have already stopped the feed or set it to null, so end() has to accept both.
        end();
        storage.restore();
    }

    void setStreams(const std::vector<std::string>& paths)
    {
        std::vector<RadioStream> streams;
        // An entry that begins with "http" is taken as a whole address, and any other is a path on
        // the loopback server. So "/b" gets the server's address in front, while the result of
        // closedAddress() stays as it is.
        for (const std::string& path : paths)
            streams.push_back(streamAt(path.rfind("http", 0) == 0 ? path : server.url(path)));
        station->Streams(streams);
    }

    void startRecorder(Clock& feedClock)
    {
        feed = ShoutcastRecorder::New(std::make_unique<ThreadWithCallQueue>("Test Radio"), library.get(),
                                      station.get(), list, station, "", false, false, false, feedClock);
        // The listener is added before the start, so that the first "started" event is not missed.
        feed->addListener(&log, notices);
        feed->start();
    }

    void startLive(Clock& feedClock)
    {
        feed = ShoutcastStreamer::New(std::make_unique<ThreadWithCallQueue>("Test Radio"), nullptr, station.get(),
                                      list, station, false, feedClock);
        feed->addListener(&log, notices);
        feed->start();
    }

    template <typename Condition> bool waitUntil(Condition condition)
    {
        return notices.waitUntil(condition, std::chrono::seconds(60));
    }

    void end()
    {
        test::stopFeed(feed, log, notices);
    }

    // Every media handed to the library was finished, those of stopped connections too.
    void expectEveryMediaFinished(size_t mediaCount)
    {
        // Collected as sets, so repeated calls for one media count once and mediaCount is the
        // number of different media. Call this after end(): the media of a connection that is
        // still streaming has not been finished yet.
        std::set<TrackMedia*> added, finished;
        for (const auto& call : library->calls("addTrackMedia"))
            added.insert(call.media.get());
        for (const auto& call : library->calls("finishTrackMedia"))
        {
            finished.insert(call.media.get());
            EXPECT_TRUE(call.writingHasFinished);
        }
        EXPECT_EQ(added.size(), mediaCount);
        EXPECT_EQ(finished, added);
    }

    std::string closedAddress()
    {
        // A server is started just to get a local port and stopped again, so that nothing listens
        // at the returned address and a connection to it is refused.
        test::LoopbackServer closed;
        const std::string url = closed.url("/refused");
        closed.stop();
        return url;
    }

    test::RecorderStorage storage;
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    test::LoggingClock clock;
    // Built from server and clock, so it must stay declared after both: members are constructed in
    // the order of their declaration.
    TimedRoutes routes { server, clock };
    test::NoticeQueue notices;
    test::FeedLog log;
    ReferenceCountedObjectPtr<test::FeedTestLibrary> library = new test::FeedTestLibrary();
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    ReferenceCountedObjectPtr<TrackList> list;
    ReferenceCountedObjectPtr<IShoutcastStreamer> feed;
};
} // namespace

TEST(ShoutcastStreamerCommon, StreamsDifferOnlyInTheirSetOfUrlsLetterCaseIgnored)
{
    // The second case shows that a repeated address counts once: two entries of /1 equal a single
    // one. The third and fourth hold the same lists with the sides exchanged, because a comparison
    // that only looked for a's addresses in b would miss the added /2 in the third.
    struct Case
    {
        std::vector<std::string> a;
        std::vector<std::string> b;
        bool different;
    } cases[] = {
        { { "http://a/1", "http://a/2" }, { "HTTP://A/2", "http://a/1" }, false },
        { { "http://a/1", "http://a/1" }, { "http://a/1" }, false },
        { { "http://a/1" }, { "http://a/1", "http://a/2" }, true },
        { { "http://a/1", "http://a/2" }, { "http://a/1" }, true },
        { {}, { "http://a/1" }, true },
        { {}, {}, false },
    };
    for (const Case& c : cases)
    {
        std::vector<RadioStream> a, b;
        for (const std::string& url : c.a)
            a.push_back(streamAt(url));
        for (const std::string& url : c.b)
        {
            b.push_back(streamAt(url));
            // Set on one side only, so a comparison that looked at more than the address would
            // call the equal lists different.
            b.back().Bitrate(320);
        }
        EXPECT_EQ(ShoutcastStreamerCommon::streamsAreDifferent(a, b), c.different)
            << ::testing::PrintToString(c.a) << " " << ::testing::PrintToString(c.b);
    }
}

TEST_F(FeedFailoverTest, ARefusedStreamGivesWayToTheNextWhichIsReconnectedAtOnceAfterStreaming)
{
    const std::string refused = closedAddress();
    routes.route("/b", { longConnection(), TimedRoutes::streaming() });
    setStreams({ refused, "/b" });
    startRecorder(clock);
    ASSERT_TRUE(waitUntil([&] { return routes.countOf("/b") >= 2 && log.count("new") >= 2; }));

    const std::vector<uint32_t> times = routes.timesOf("/b");
    // The 10000 ms are the length of the first connection itself. A pause of one second before the
    // retry would make it 11000.
    EXPECT_EQ(times[1] - times[0], 10000u) << "no pause before the reconnection";
    EXPECT_EQ(log.count("started", refused), 1u);
    EXPECT_EQ(log.count("updating"), 0u) << "all in the first pass";
    // Only the first connection's media is finished, as the feed is still running here and the
    // second connection goes on streaming.
    EXPECT_EQ(log.count("mediafinished"), 1u);
}

TEST_F(FeedFailoverTest, StreamsThatAreNotAudioAreDroppedAndAnAacpStreamIsKept)
{
    struct Case
    {
        Reply reply;
        bool kept;
    } cases[] = {
        { TimedRoutes::notFound(), false },
        { { "HTTP/1.1 200 OK", "text/html", 500 }, false },
        { { "HTTP/1.1 200 OK", "audio/aacp", 4000, 10000 }, true },
    };
    int index = 0;
    for (const Case& c : cases)
    {
        const std::string first = "/first" + std::to_string(index);
        // The index is raised here, after both paths have used it. Each case gets paths of its
        // own, so requests from an earlier case do not enter its counts.
        const std::string next = "/next" + std::to_string(index++);
        routes.route(first, { c.reply });
        routes.route(next, { TimedRoutes::streaming() });
        setStreams({ first, next });
        startRecorder(clock);
        // A kept stream shows itself by being asked a third time, a dropped one by the request
        // that reaches its successor.
        const bool reached = c.kept ? waitUntil([&] { return routes.countOf(first) >= 3; })
                                    : waitUntil([&] { return routes.countOf(next) >= 1; });
        ASSERT_TRUE(reached) << c.reply.contentType;
        end();
        EXPECT_EQ(routes.countOf(next), c.kept ? 0u : 1u) << c.reply.contentType;
        // Compares two truth values: a dropped stream was asked exactly once, a kept one more
        // often.
        EXPECT_EQ(routes.countOf(first) == 1, !c.kept) << c.reply.contentType;
    }
}

TEST_F(FeedFailoverTest, TheFirstFailingPassRefreshesAtOnceAndLaterOnesWaitTwiceAsLongAndReportOnce)
{
    test::TraceCapture trace(CTracer::ERROR);
    routes.route("/a", { TimedRoutes::notFound() });
    setStreams({ "/a" });
    startRecorder(clock);
    ASSERT_TRUE(waitUntil([&] { return routes.countOf("/a") >= 4 && log.count("reconnecting") >= 2; }));
    end();

    // Counted from the first request, the four come at 0, 0, 1000 and 3000 ms: no wait after the
    // first failing pass, then 1000 ms, then 2000 ms.
    const std::vector<uint32_t> times = routes.timesOf("/a");
    EXPECT_EQ(times[1] - times[0], 0u);
    EXPECT_EQ(times[2] - times[1], 1000u);
    EXPECT_EQ(times[3] - times[2], 2000u);
    const std::vector<std::string> kinds = log.kinds();
    // Each pair of "started" and "finished" is one request to /a. The first failing pass goes
    // straight to "updating", the refresh. From the second on, "reconnecting" comes first and the
    // wait lies between it and "updating". "unavailable" accompanies the first of these waits
    // only.
    const std::vector<std::string> expected { "started",  "finished",     "updating",     "started",
                                              "finished", "reconnecting", "unavailable",  "updating",
                                              "started",  "finished",     "reconnecting", "updating" };
    // The feed runs on until end(), so there may be more events than these twelve and only the
    // beginning is compared.
    ASSERT_GE(kinds.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + expected.size()), expected);
    EXPECT_EQ(log.count("unavailable"), 1u) << "once for the outage";
    const auto activities = library->calls("trackActivity");
    ASSERT_EQ(activities.size(), 1u);
    EXPECT_EQ(activities[0].activityType, 500);
    EXPECT_NE(trace.text().find("ERROR Test Radio, unable to connect at all, no working streams found"),
              std::string::npos);
}

TEST_F(FeedFailoverTest, ASignalledStopEndsTheWaitAfterTheCurrentSleepWithNoFurtherRequest)
{
    test::SteppedClock stepped;
    server.route("/a", [](const test::ServerRequest&, test::ServerReply& out) { out.send(404, "text/html", ""); });
    setStreams({ "/a" });
    startRecorder(stepped);
    ASSERT_TRUE(stepped.waitUntilSleeping());
    // The first failing pass is followed by a refresh and a second pass without any wait, so the
    // feed has already made two requests when it sleeps for the first time.
    ASSERT_EQ(server.requestCount("/a"), 2u);
    notices.synchronize();

    feed->removeListener(&log);
    feed->signalStop();
    // Time is released for a single slice. A feed that looks at the stop signal between slices
    // ends here, while one that slept on would need the clock to move again.
    stepped.advance(ShoutcastStreamerCommon::waitSliceMs);
    // Stopped from another thread, since stop() would block the test if the feed went on waiting.
    // In that case the clock is let run free below, so that the join can still come to an end and
    // the test fails instead of hanging.
    auto joined = std::async(std::launch::async, [&] { feed->stop(); });
    const bool ended = joined.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended)
        stepped.runFree();
    joined.wait();
    notices.synchronize();
    // Released only after the join, because the lambda above uses feed by reference.
    feed = nullptr;

    EXPECT_TRUE(ended) << "the wait went on";
    EXPECT_EQ(stepped.millisecondCounter(), static_cast<uint32_t>(ShoutcastStreamerCommon::waitSliceMs));
    EXPECT_EQ(server.requestCount("/a"), 2u);
    EXPECT_EQ(log.count("updating"), 1u);
}

TEST_F(FeedFailoverTest, ShortConnectionsAreSpacedOutAndGiveWayAfterThree)
{
    routes.route("/a", { Reply { "ICY 200 OK", "audio/mpeg", 1000 } });
    routes.route("/b", { TimedRoutes::streaming() });
    setStreams({ "/a", "/b" });
    startRecorder(clock);
    // The server sees the request to /b before the feed has its answer and hands /b's media on.
    ASSERT_TRUE(waitUntil([&] { return routes.countOf("/b") >= 1 && library->count("addTrackMedia") >= 4; }));
    end();

    const std::vector<uint32_t> a = routes.timesOf("/a");
    ASSERT_EQ(a.size(), 3u);
    // The pause doubles from 1000 to 2000 ms. After the third short connection there is no further
    // pause: /b is asked at the clock reading of the last request to /a, 3000 ms after the first.
    EXPECT_EQ(a[1] - a[0], 1000u);
    EXPECT_EQ(a[2] - a[1], 2000u);
    EXPECT_EQ(routes.timesOf("/b")[0], a[2]) << "the next stream at once";
    // Three media come from the short connections to /a and one from /b, whose connection was
    // still open when end() stopped the feed.
    expectEveryMediaFinished(4);
}

TEST_F(FeedFailoverTest, RefreshedStreamsWithTheSameUrlsInAnotherOrderAndCaseStoreNothing)
{
    test::FakeWebAPI api;
    routes.route("/a", { TimedRoutes::notFound() });
    routes.route("/b", { TimedRoutes::notFound() });
    setStreams({ "/a", "/b" });
    std::string upperB = server.url("/b");
    // Only the scheme is put in capitals, so the address differs in spelling but still means the
    // same stream.
    upperB.replace(0, 4, "HTTP");
    api.reply(kStreamsPath, R"({"s":true,"streams":[{"url":")" + upperB + R"("},{"url":")" + server.url("/a") + R"("}]})");
    station->setServerID(42);
    startRecorder(clock);
    // The first "reconnecting" comes after one refresh and the second after two, so the reply has
    // been compared with the station's streams twice by then.
    ASSERT_TRUE(waitUntil([&] { return log.count("reconnecting") >= 2; }));
    end();

    EXPECT_GE(api.callCount(kStreamsPath), 2u);
    EXPECT_EQ(log.count("updated"), 0u);
    EXPECT_EQ(library->count("updateRadioStationStreams"), 0u);
    // The station keeps its own order and spelling. Had the reply been taken over, /b would come
    // first and begin with "HTTP".
    EXPECT_EQ(urlsOf(station->Streams()), (std::vector<std::string> { server.url("/a"), server.url("/b") }));
}

TEST_F(FeedFailoverTest, StreamsFromTheWebApiReplaceTheStationsAndAreStored)
{
    test::FakeWebAPI api;
    routes.route("/a", { TimedRoutes::notFound() });
    routes.route("/c", { TimedRoutes::streaming() });
    setStreams({ "/a" });
    api.reply(kStreamsPath, R"({"s":true,"streams":[{"url":")" + server.url("/c") + R"("}]})");
    station->setServerID(42);
    startRecorder(clock);
    ASSERT_TRUE(waitUntil([&] { return log.count("new", server.url("/c")) >= 1; }));
    end();

    EXPECT_EQ(log.count("updated"), 1u);
    const auto stored = library->calls("updateRadioStationStreams");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].streamUrls, std::vector<std::string> { server.url("/c") });
    // The new list replaces the old one: /a is gone, not kept beside /c.
    EXPECT_EQ(urlsOf(station->Streams()), std::vector<std::string> { server.url("/c") });
    EXPECT_EQ(api.calls(kStreamsPath)[0].field("id"), "42");
}

TEST_F(FeedFailoverTest, StreamsComeFromTheStationsPlaylistsThroughTheValidator)
{
    routes.route("/a", { TimedRoutes::notFound() });
    routes.route("/c", { TimedRoutes::streaming() });
    server.reply("/station.pls", 200, "audio/x-scpls",
                 "[playlist]\nNumberOfEntries=1\nFile1=" + server.url("/c") + "\nVersion=2\n");
    setStreams({ "/a" });
    RadioPlaylist playlist;
    playlist.Url(server.url("/station.pls"));
    // The station gets no server ID in this test, and /c is named nowhere but in this playlist.
    station->Playlists({ playlist });
    startRecorder(clock);
    ASSERT_TRUE(waitUntil([&] { return log.count("new", server.url("/c")) >= 1; }));
    end();

    EXPECT_EQ(server.requestCount("/station.pls"), 1u);
    const auto stored = library->calls("updateRadioStationStreams");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].streamUrls, std::vector<std::string> { server.url("/c") });
    // The old stream was asked in the first pass only. After the refresh the feed goes on with the
    // playlist's stream and does not return to /a.
    EXPECT_EQ(routes.countOf("/a"), 1u);
}

TEST_F(FeedFailoverTest, AnOutageThatFoundNothingLeavesTheStationsStreamsAlone)
{
    test::FakeWebAPI api; // its streams call answers an empty list
    routes.route("/a", { TimedRoutes::notFound() });
    routes.route("/b", { TimedRoutes::notFound() });
    // Both sources come up empty in different ways: the playlist answers with an error, the web
    // API with a valid reply that lists no streams.
    server.reply("/station.pls", 503, "text/html", "down");
    setStreams({ "/a", "/b" });
    RadioPlaylist playlist;
    playlist.Url(server.url("/station.pls"));
    station->Playlists({ playlist });
    station->setServerID(42);
    startRecorder(clock);
    ASSERT_TRUE(waitUntil([&] { return log.count("reconnecting") >= 2; }));
    end();

    EXPECT_GE(api.callCount(kStreamsPath), 2u);
    EXPECT_EQ(log.count("updated"), 0u);
    EXPECT_EQ(library->count("updateRadioStationStreams"), 0u);
    // streamsAreDifferent() calls an empty list different from a filled one, so that comparison
    // alone would not protect the station. The feed must not take over an empty result, or it
    // would have nothing left to try.
    EXPECT_EQ(urlsOf(station->Streams()), (std::vector<std::string> { server.url("/a"), server.url("/b") }));
    EXPECT_GE(routes.countOf("/a"), 3u) << "every pass tries the kept streams again";
}

TEST_F(FeedFailoverTest, ALiveFeedWithoutLibraryGivesTheStationItsRefreshedStreams)
{
    test::FakeWebAPI api;
    routes.route("/a", { TimedRoutes::notFound() });
    routes.route("/c", { TimedRoutes::streaming() });
    setStreams({ "/a" });
    api.reply(kStreamsPath, R"({"s":true,"streams":[{"url":")" + server.url("/c") + R"("}]})");
    station->setServerID(42);
    startLive(clock);
    ASSERT_TRUE(waitUntil([&] { return log.count("new", server.url("/c")) >= 1; }));
    end();

    EXPECT_EQ(log.count("updated"), 1u);
    // startLive() passes null for the library, so the new list reaches the station without the
    // library's help, and the fixture's library sees no call.
    EXPECT_EQ(urlsOf(station->Streams()), std::vector<std::string> { server.url("/c") });
    EXPECT_TRUE(log.of("new")[0].media->markedForDeletion());
    EXPECT_EQ(library->count("updateRadioStationStreams"), 0u);
}

TEST_F(FeedFailoverTest, AHookThatThrowsLeavesTheFeedRunningAndItsMediaFinished)
{
    test::TraceCapture trace(CTracer::ERROR);
    // Set before the start, so that the media of the very first connection is the one refused.
    library->throwOnNextAdd = true;
    routes.route("/a", { TimedRoutes::streaming() });
    setStreams({ "/a" });
    startRecorder(clock);
    ASSERT_TRUE(waitUntil([&] { return log.count("started") >= 2 && log.count("new") >= 2; }));
    end();

    const auto finished = library->calls("finishTrackMedia");
    ASSERT_GE(finished.size(), 1u);
    // The media whose add call threw is itself finished, and before any other.
    EXPECT_EQ(finished[0].media.get(), log.of("new")[0].media.get());
    EXPECT_TRUE(finished[0].writingHasFinished);
    expectEveryMediaFinished(2);
    EXPECT_NE(trace.text().find("the library refused the media"), std::string::npos);
    const std::vector<uint32_t> times = routes.timesOf("/a");
    // The exception ends the connection early, and the feed then waits the first retry delay, as
    // it does after a connection that broke off by itself.
    EXPECT_EQ(times[1] - times[0], 1000u) << "counted as a short connection";
}

TEST_F(FeedFailoverTest, AConnectionEndedByTheDiskIsTriedAgainEverySecondAndTheStreamIsKept)
{
    routes.route("/a", { TimedRoutes::streaming() });
    setStreams({ "/a" });
    // Built directly and not through startRecorder(), because the failing writes come from this
    // class's own requests. Six connections fail and the seventh streams.
    feed = new DiskFullFeed(station, list, clock, 6);
    feed->addListener(&log, notices);
    feed->start();
    ASSERT_TRUE(waitUntil([&] { return routes.countOf("/a") >= 7; }));
    end();

    const std::vector<uint32_t> times = routes.timesOf("/a");
    // Seven requests give six gaps, one after each failed connection. Counted as short
    // connections, they would make the second gap 2000 ms, and /a would be given up after the
    // third, as in ShortConnectionsAreSpacedOutAndGiveWayAfterThree.
    for (size_t i = 1; i < 7; ++i)
        EXPECT_EQ(times[i] - times[i - 1], static_cast<uint32_t>(ShoutcastStreamerCommon::firstRetryDelayMs))
            << "no back-off for a failure of our own, at try " << i;
    EXPECT_EQ(log.count("updating"), 0u) << "the stream was not dropped";
    EXPECT_EQ(log.count("unavailable"), 0u);
}

} // namespace oc
