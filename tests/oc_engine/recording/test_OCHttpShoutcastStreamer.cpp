// The live streamer over real transfers from the loopback server: the live media and its labels, refused
// content, and a player that stops reading, alone and through a live feed.
#include "oc_FakeFeed.h"
#include "oc_FeedTestSupport.h"
#include "oc_engine/core/oc_NoticeQueue.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/recording/oc_OCHttpShoutcastStreamer.h"
#include "oc_engine/recording/oc_ShoutcastStreamer.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace oc
{

namespace
{
// Used both to lay out the body and as the icy-metaint header. The two must agree, or a reader of
// the stream would take an audio byte for the length of a metadata block.
const int kStreamerMetaint = 4000;

// Audio of the byte pattern with a metadata block after every kStreamerMetaint bytes: the title of the period
// when one is given, else an empty block.
std::string streamerIcyBody(int periods, const std::map<int, std::string>& titles)
{
    std::string body;
    for (int period = 0; period < periods; ++period)
    {
        // The pattern restarts with each period and runs through 0 to 250, so the last of the 4000
        // bytes is 3999 % 251 = 234. The value 0xFF, with which an MPEG frame header begins, never
        // occurs.
        for (int i = 0; i < kStreamerMetaint; ++i)
            body += static_cast<char>(i % 251);
        const auto title = titles.find(period);
        // An empty block is one zero length byte, built by count because a "\0" literal would
        // convert to an empty string. A title that is present but empty still goes through
        // icyMetadataBlock, so a missing title and an empty one are different cases.
        body += title != titles.end() ? test::icyMetadataBlock(title->second) : std::string(1, '\0');
    }
    return body;
}

class LiveStreamerTest : public ::testing::Test
{
protected:
    LiveStreamerTest() { feed->addListener(&log, queue); }
    // Runs before the members are destroyed, so the log and the queue still exist while the
    // listener is being removed.
    ~LiveStreamerTest() override { feed->removeListener(&log); }

    void serve(const std::string& body, const std::string& contentType, bool withMetaint = true)
    {
        // The values are captured by copy because the handler runs on a later request, after
        // serve() has returned.
        server.route("/live",
                     [body, contentType, withMetaint](const test::ServerRequest&, test::ServerReply& out)
                     {
                         out.sendStatusLine("ICY 200 OK");
                         if (!contentType.empty())
                             out.sendHeader("Content-Type", contentType);
                         // Without this header the body keeps its metadata blocks, but the client
                         // is not told where they are.
                         if (withMetaint)
                             out.sendHeader("icy-metaint", std::to_string(kStreamerMetaint));
                         out.sendHeader("icy-br", "128");
                         out.endHeaders();
                         out.write(body);
                     });
    }

    void run()
    {
        // Each run gets a new streamer that reports to the listeners of the fixture's feed.
        // execute() is called directly on the test thread, and the queue is synchronized
        // afterwards because the log was registered with it; tests read the log only after that.
        ReferenceCountedObjectPtr<OCHttpShoutcastStreamer> streamer =
            new OCHttpShoutcastStreamer(feed.get(), feed->listeners, nullptr, false, clock);
        streamer->setUrl(server.url("/live"));
        streamer->execute();
        queue.synchronize();
    }

    std::vector<std::string> messages() const
    {
        std::vector<std::string> texts;
        for (const auto& event : log.of("message"))
            texts.push_back(event.title);
        return texts;
    }

    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    test::ManualClock clock;
    ReferenceCountedObjectPtr<test::FakeFeed> feed = new test::FakeFeed(true, false);
    ManualCallQueue queue { "listener" };
    test::FeedLog log;
};
} // namespace

TEST_F(LiveStreamerTest, TheLiveMediaCarriesStationAndTimeIsDeletedAndIsRelabelledByTitles)
{
    // Period 0 has no title, so the media exists under its first label before "Artist One"
    // arrives. Period 2 sends an empty title between two real ones.
    serve(streamerIcyBody(4, { { 1, "Artist One - Song One" }, { 2, "" }, { 3, "Artist Two - Song Two" } }), "audio/mpeg");
    run();

    const auto created = log.of("new");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].artist, "Test Radio");
    // The title is the start time until metadata arrives. The manual clock makes an exact
    // comparison possible.
    EXPECT_EQ(created[0].title, StringUtils::GetDateTimeString(clock.now(), Options::Lang()));
    const ReferenceCountedObjectPtr<TrackMedia> media = created[0].media;
    EXPECT_TRUE(media->markedForDeletion());
    EXPECT_EQ(media->getShouldBeDeletedReason(), Resources::Translate("Live streaming"));
    EXPECT_EQ(media->getFilename(), "");
    EXPECT_EQ(media->getFeedName(), "Test Radio");

    // Three title blocks give two changes, and both refer to the media announced by "new": a title
    // relabels the live media and does not start another.
    const auto changed = log.of("changed");
    ASSERT_EQ(changed.size(), 2u) << "an empty title changes nothing";
    EXPECT_EQ(changed[0].media.get(), media.get());
    EXPECT_EQ(changed[0].artist, "Artist One");
    EXPECT_EQ(changed[0].title, "Song One");
    EXPECT_EQ(changed[1].media.get(), media.get());
    EXPECT_EQ(changed[1].title, "Song Two");

    EXPECT_EQ(log.kinds(), (std::vector<std::string> { "started", "connected", "new", "changed", "changed",
                                                       "mediafinished", "finished" }));
    const std::vector<std::string> texts = messages();
    // Stops the test here if there are too few messages, since the next lines index into them.
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[0], "Connecting");
    EXPECT_EQ(texts[1], "Connection successful");
    EXPECT_NE(std::find(texts.begin(), texts.end(), "New metadata \"StreamTitle='Artist One - Song One';\""),
              texts.end());
}

TEST_F(LiveStreamerTest, MissingContentTypesAreTakenAsMp3AndOthersRefused)
{
    struct Case
    {
        std::string contentType;
        bool withMetaint;
        std::string message;
        bool media;
    } cases[] = {
        { "", true, "No content type but icy info available, assuming an audio/mpeg stream", true },
        { "", false, "No content type, assuming an audio/mpeg stream", true },
        { "text/html", true, "Stream format text/html is not supported, aborting", false },
    };
    for (const Case& c : cases)
    {
        // All cases share one log, so it is emptied first; otherwise the counts below would add up
        // across cases.
        log.events.clear();
        serve(streamerIcyBody(1, {}), c.contentType, c.withMetaint);
        run();
        const std::vector<std::string> texts = messages();
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.message), texts.end()) << c.message;
        EXPECT_EQ(log.count("new"), c.media ? 1u : 0u) << c.message;
        // A refused stream also ends with exactly one "finished", even though no media was
        // created.
        EXPECT_EQ(log.count("finished"), 1u) << c.message;
    }
}

TEST(LiveFeed, APlayerThatStopsReadingEndsTheConnectionAfterEightPausesAndANewMediaFollows)
{
    test::HttpTestEnvironment environment;
    test::LoopbackServer server;
    test::IcyStream fast;
    fast.bytesPerSecond = 0;
    fast.metaInt = 0;
    server.icyStream("/live", fast);
    test::LoggingClock clock;
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    station->setName("Test Radio");
    RadioStream stream;
    stream.Url(server.url("/live"));
    station->Streams({ stream });
    test::NoticeQueue notices;
    test::FeedLog log;

    ReferenceCountedObjectPtr<IShoutcastStreamer> feed =
        ShoutcastStreamer::New(std::make_unique<ThreadWithCallQueue>("Test Radio"), nullptr, station.get(),
                               TrackList::New(station.get()), station, false, clock);
    feed->addListener(&log, notices);
    feed->start();
    // Waits for the second media, for at most 60 seconds. The result is kept and asserted only
    // after the feed has been stopped, because a failing ASSERT returns at once and would skip
    // removing the listener, which refers to the local log.
    const bool reconnected = notices.waitUntil([&] { return log.count("new") >= 2; }, std::chrono::seconds(60));
    feed->removeListener(&log);
    feed->signalStop();
    feed->stop();
    ASSERT_TRUE(reconnected);

    const auto created = log.of("new");
    EXPECT_NE(created[0].media.get(), created[1].media.get());
    // Both connections went to the same address, so the second media comes from a reconnect and
    // not from another stream.
    EXPECT_EQ(log.count("started", server.url("/live")), 2u);
    // Five doublings from 32768 to 1048576 bytes, each with one pause, then eight attempts at the maximum.
    const std::vector<int> sleeps = clock.sleepLog();
    // Pauses for a full buffer last 250 ms, so the index of the first other sleep is the number of
    // such pauses before the retry. With the eight attempts of the test's name that is 5 + 8 = 13.
    const auto firstRetryWait = std::find_if(sleeps.begin(), sleeps.end(), [](int ms) { return ms != 250; });
    EXPECT_EQ(firstRetryWait - sleeps.begin(), 5 + OCHttpShoutcastStreamer::fullBufferAttempts);
}

} // namespace oc
