// A recording feed against Debian's Icecast with two mounts fed by ffmpeg: when the first mount's source
// goes, the feed drops it and records the second one in the same pass.
#include "oc_FeedTestLibrary.h"
#include "oc_FeedTestSupport.h"
#include "oc_RecorderStorage.h"
#include "oc_engine/core/oc_NoticeQueue.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_IcecastServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace oc
{

// Records two Icecast mounts that carry the same two seconds of noise with one feed. The test
// waits until the file from /a holds more than 16000 bytes, stops that source, and waits for the
// same amount from /b. The feed is then stopped and its notices are drained before the checks,
// which compare the listener's events with the library's add and finish calls.
TEST(RecordingFeedIcecast, AMountWhoseSourceWentIsDroppedAndTheNextRecordedInTheSamePass)
{
    test::RecorderStorage storage;

    test::TempDir fixtures;
    const std::filesystem::path fixture = fixtures / "noise.mp3";
    // The fixed seed gives the same noise on each run. Without an ID3v2 tag and a Xing header the
    // file holds just audio frames.
    test::ffmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=2:c=pink:r=44100:a=0.3:seed=3", "-ac", "2", "-c:a", "libmp3lame",
                   "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", fixture.string() });
    test::HttpTestEnvironment environment;
    test::IcecastServer icecast;
    test::IcecastServer::SourceInfo info;
    info.name = "Mount A";
    icecast.startSource("/a", fixture, info);
    info.name = "Mount B";
    icecast.startSource("/b", fixture, info);

    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    station->setName("Icecast Radio");
    std::vector<RadioStream> streams(2);
    streams[0].Url(icecast.url("/a"));
    streams[1].Url(icecast.url("/b"));
    station->Streams(streams);
    ReferenceCountedObjectPtr<test::FeedTestLibrary> library = new test::FeedTestLibrary();
    test::LoggingClock clock;
    test::NoticeQueue notices;
    test::FeedLog log;
    ReferenceCountedObjectPtr<IShoutcastStreamer> feed =
        ShoutcastRecorder::New(std::make_unique<ThreadWithCallQueue>("Icecast Radio"), library.get(), station.get(),
                               TrackList::New(station.get()), station, "", false, false, false, clock);
    feed->addListener(&log, notices);
    feed->start();

    // Goes by the size of the file and not by the event alone, so the wait ends only when audio
    // has been written. At 128 kbit/s, 16000 bytes are about one second. A mount without a "new"
    // event counts as 0.
    auto recordedFrom = [&](const std::string& url) -> int64_t
    {
        for (const auto& event : log.of("new"))
            if (event.url == url)
                return event.media->getFile().getSize();
        return 0;
    };
    const bool recordingA =
        notices.waitUntil([&] { return recordedFrom(icecast.url("/a")) > 16000; }, std::chrono::seconds(60));
    if (recordingA)
        icecast.stopSource("/a");
    // Skipped when /a was never recorded, so a failed run does not spend a second minute waiting.
    const bool recordingB = recordingA && notices.waitUntil([&] { return recordedFrom(icecast.url("/b")) > 16000; },
                                                            std::chrono::seconds(60));
    // The feed is stopped before the assertions, because a failing ASSERT returns from the test at
    // once and would skip these steps.
    feed->removeListener(&log);
    feed->signalStop();
    feed->stop();
    notices.synchronize();
    storage.restore();

    ASSERT_TRUE(recordingA) << icecast.serverLog();
    ASSERT_TRUE(recordingB) << icecast.serverLog();
    EXPECT_EQ(log.count("updating"), 0u) << "B in the same pass";
    EXPECT_GE(log.count("started", icecast.url("/a")), 2u) << "A tried again after its connection ended";
    EXPECT_EQ(log.count("new", icecast.url("/a")), 1u) << "A's second answer is refused";
    // Equal sets mean that no media was added without being finished, or finished without being
    // added.
    std::set<TrackMedia*> added, finished;
    for (const auto& call : library->calls("addTrackMedia"))
        added.insert(call.media.get());
    for (const auto& call : library->calls("finishTrackMedia"))
    {
        finished.insert(call.media.get());
        EXPECT_TRUE(call.writingHasFinished);
    }
    EXPECT_EQ(added.size(), 2u);
    EXPECT_EQ(finished, added);
}

} // namespace oc
