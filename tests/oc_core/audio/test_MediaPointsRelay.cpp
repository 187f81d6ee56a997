/*
 * Checks how a track media's begin and end reports reach a reader that polls for them. Once the
 * relay listens on a queue, reports arrive when that queue is run, and readIfChanged yields points
 * only if something changed since the reader's own counter, seen. The first test drives this with
 * a manual queue; the second calls the relay's listener method directly from a writer thread while
 * the test thread reads.
 */
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_MediaPointsRelay.h"
#include "support/oc_TestTrackMedia.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace oc
{
namespace
{

ReferenceCountedObjectPtr<test::TestTrackMedia> relayMedia(int64_t streamInOffset)
{
    ReferenceCountedObjectPtr<test::TestTrackMedia> media(new test::TestTrackMedia(File("/nonexistent/relay.mp3")));
    media->setStreamInOffset(streamInOffset);
    return media;
}

TEST(MediaPointsRelayTest, HearsTheMediaOnItsQueueAndHandsEachChangeOnOnce)
{
    const ReferenceCountedObjectPtr<test::TestTrackMedia> media = relayMedia(1000);
    media->setBegin(0, 100, 0, 2, 44100);
    ManualCallQueue queue{ "relay test" };
    ReferenceCountedObjectPtr<MediaPointsRelay> relay(new MediaPointsRelay(media.get()));
    MediaPointsRelay::Points points;
    uint32_t seen = 0;
    EXPECT_FALSE(relay->readIfChanged(points, seen));

    relay->listen(queue);
    relay->listen(queue);
    queue.synchronize();
    ASSERT_TRUE(relay->readIfChanged(points, seen));
    EXPECT_EQ(points.sampleRate, 44100);
    // Positions are shifted by the stream-in offset: 1000 + 100 here, and 1000 + 9000 for the end
    // below.
    EXPECT_EQ(points.inPosition, 1100);
    EXPECT_FALSE(points.endKnown);
    EXPECT_EQ(points.outSample, -1);
    EXPECT_FALSE(relay->readIfChanged(points, seen));

    media->setOutSample(400000);
    media->finishWriting(9000);
    queue.synchronize();
    ASSERT_TRUE(relay->readIfChanged(points, seen));
    EXPECT_TRUE(points.endKnown);
    EXPECT_EQ(points.outSample, 400000);
    EXPECT_EQ(points.endPosition, 10000);
    EXPECT_EQ(points.crossfadeWindow, 176400);

    // Gone, it no longer listens: the media's next change reaches nobody.
    relay = nullptr;
    media->finishWriting(9500);
    queue.synchronize();
}

// A reader on another thread never sees half of one report: the out sample and the end position of each
// report belong together.
TEST(MediaPointsRelayTest, AReaderOnAnotherThreadSeesWholeReportsOnly)
{
    const ReferenceCountedObjectPtr<test::TestTrackMedia> media = relayMedia(1000);
    const ReferenceCountedObjectPtr<MediaPointsRelay> relay(new MediaPointsRelay(media.get()));
    constexpr int64_t reports = 20000;
    std::atomic<bool> writing{ true };
    std::thread writer(
        [&]
        {
            // Out sample and end are both k, so with the offset of 1000 a whole report has an end
            // position of k + 1000.
            for (int64_t k = 1; k <= reports; ++k)
                relay->onTrackMediaEndChanged(media.get(), k, k, 0, true);
            writing = false;
        });
    MediaPointsRelay::Points points;
    uint32_t seen = 0;
    int64_t last = 0;
    int64_t torn = 0;
    int64_t backwards = 0;
    // Reading goes on after the writer has finished until the last report is seen. Reports in
    // between may be skipped, so only their pairing and order are checked.
    while (writing.load() || last < reports)
    {
        if (!relay->readIfChanged(points, seen))
            continue;
        torn += points.endPosition != points.outSample + 1000 ? 1 : 0;
        backwards += points.outSample < last ? 1 : 0;
        last = points.outSample;
    }
    writer.join();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backwards, 0);
    EXPECT_EQ(last, reports);
}

} // namespace
} // namespace oc
