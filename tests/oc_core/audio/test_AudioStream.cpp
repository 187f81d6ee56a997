/*
 * Runs real streams over recordings and compares what they deliver with a separate decode and
 * resample of the same file. A stream decodes ahead on its own thread while the test plays the
 * audio device and pulls blocks with FillBufferImpl. Reports travel through a manual queue into
 * one event list, so a test usually polls with waitFor until they arrive. The fixture makes
 * finished or growing media, keeps the streams alive and takes them down in a fixed order. Pauses,
 * fades, seeks, alignment, starved decoders and failing threads are covered on top of plain
 * playback.
 */
#include "oc_core/audio/oc_AudioStream2Impl.h"

#include "oc_PlaybackTestSupport.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"
#include "support/oc_TraceCapture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace oc
{

namespace
{

using test::Planar;
using test::Recordings;

constexpr float deviceRate = 48000.0f;

// Covers [from, to) with the end cut to the samples there are. An empty range gives 0.
float peak(const std::vector<float>& samples, size_t from, size_t to)
{
    float worst = 0.0f;
    for (size_t i = from; i < std::min(to, samples.size()); ++i)
        worst = std::max(worst, std::fabs(samples[i]));
    return worst;
}

// Appends bytes of a recording to a media file, as the recorder does.
void appendBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << bytes;
}

// The stream ends on the block whose input reaches the file's end: what the decoder still holds back
// then (a frame or two) and the resampler's filter delay are not played.
void expectEndsWithinTheLastFrames(const Planar& played, const Planar& expected)
{
    // An MP3 frame of 1152 samples at 44100 Hz becomes about 1254 at 48000 Hz. Two of them make
    // 2508, and 2600 leaves a little for the filter delay. The 64 frames allowed the other way are
    // too few to hide a repeated block.
    EXPECT_LE(played.frames(), expected.frames() + 64);
    EXPECT_GE(played.frames() + 2600, expected.frames());
}

class AudioStreamTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    void TearDown() override
    {
        // Streams are unhooked before they are released, so that events gets no new reports.
        // Draining the queue after the clear lets calls already queued run while events still
        // exists. The scanner stops last, when the fixture holds no stream that might use it.
        for (auto& made : streams)
        {
            made->StopListeningToMediaChanges();
            made->removeListener(&events);
        }
        streams.clear();
        queue.synchronize();
        scanner.Stop();
    }

    ReferenceCountedObjectPtr<test::TestTrackMedia> finished(const std::string& recording)
    {
        return test::finishedMedia(Recordings::instance().get(recording), dir / ("copy-" + recording));
    }

    // A media whose file holds the first `bytes` bytes of the recording and is still being written.
    ReferenceCountedObjectPtr<test::TestTrackMedia> growing(const std::string& recording, size_t bytes,
                                                            std::string* rest = nullptr)
    {
        // Whoever asks for the rest can append it later. finishWriting is not called here, so the
        // media stays open until a test closes it.
        const std::string all = test::readFileBytes(Recordings::instance().get(recording));
        const std::filesystem::path file = dir / ("growing-" + recording);
        test::writeFileBytes(file, all.substr(0, bytes));
        if (rest != nullptr)
            *rest = all.substr(bytes);
        ReferenceCountedObjectPtr<test::TestTrackMedia> media(new test::TestTrackMedia(File(file.string())));
        media->setContentType(test::contentTypeOf(file));
        return media;
    }

    // The returned reference stays valid until streams is cleared, even when the vector grows,
    // because it holds references and not the streams themselves. Pass prepare as false to supply
    // a scanner or another play state, or to look at an unprepared stream.
    AudioStream2Impl& make(ReferenceCountedObjectPtr<ITrackMedia> media, bool prepare = true)
    {
        ReferenceCountedObjectPtr<IAudioStream2> made = IAudioStream2::New(
            ReferenceCountedObjectPtr<ITrackRef>(new test::TestTrackRef(media)), pool, false, 0.0f, 1.0f);
        auto* impl = dynamic_cast<AudioStream2Impl*>(made.get());
        streams.push_back(ReferenceCountedObjectPtr<AudioStream2Impl>(impl));
        // Registering brings a first play report with the flag 1, so tests that look for a later
        // change wait for at least two.
        impl->addListener(&events, &queue);
        if (prepare)
            impl->PrepareToPlayImpl(deviceRate, 0.0f, nullptr, true);
        return *impl;
    }

    // Waits until the stream's thread has decoded ahead (which it does once initialised).
    static bool waitUntilDecodedAhead(AudioStream2Impl& stream, size_t blocks = 1)
    {
        return test::waitFor([&] { return stream.getDecodeAhead()->DecodedCount() >= blocks; });
    }

    bool waitForPosition(int64_t frame)
    {
        return test::waitFor(
            [&]
            {
                for (const auto& event : events.of("pos"))
                    if (event.a == frame)
                        return true;
                return false;
            },
            &queue);
    }

    // Declared first and so destroyed last: the media files outlive the streams that read them.
    test::TempDir dir;
    OrvaAudioBlockPool pool;
    ManualCallQueue queue { "Test Stream Listener" };
    test::StreamEvents events;
    AudioOutScanner2 scanner;
    std::vector<ReferenceCountedObjectPtr<AudioStream2Impl>> streams;
};

class FinishedRecordingTest : public AudioStreamTest, public ::testing::WithParamInterface<const char*>
{
};

} // namespace

TEST_P(FinishedRecordingTest, PlaysItsDecodeResampledInOnePieceAndEndsAtTheFileSize)
{
    auto media = finished(GetParam());
    media->setLengthInFrames(441000);
    scanner.Start();
    // The preparation in make passes no scanner, so it is skipped here and done by hand on the
    // next line.
    AudioStream2Impl& stream = make(media, false);
    stream.PrepareToPlayImpl(deviceRate, 0.0f, &scanner, true);

    const Planar played = test::pullUntilEnd(stream);
    const Planar expected = test::decodeAndResample(media->getFilename(), static_cast<int>(deviceRate));
    ASSERT_TRUE(stream.EOS());
    EXPECT_EQ(stream.CurrentInputEnd(), media->getFileSize());

    // Keeps the comparison below from passing on a reference decode that came out empty or short.
    ASSERT_GT(expected.frames(), 400000u);
    expectEndsWithinTheLastFrames(played, expected);
    const size_t compared = std::min(played.frames(), expected.frames());
    EXPECT_LT(test::maxDifference(played.left.data(), expected.left.data(), compared), 1e-4);
    EXPECT_LT(test::maxDifference(played.right.data(), expected.right.data(), compared), 1e-4);
    if (std::string(GetParam()).starts_with("mono"))
    {
        EXPECT_EQ(played.left, played.right);
    }

    // The end is reported with the position it was reached at.
    EXPECT_TRUE(waitForPosition(stream.CurrentFrame()));
    EXPECT_EQ(stream.PlayPos(), stream.CurrentFrame());
    // The scan of the finished media prepares it.
    ASSERT_TRUE(test::waitFor([&] { return events.of("prepared").size() >= 2; }, &queue));
    // One prepared report already comes with the registration, which is why a second was awaited.
    const auto prepared = events.of("prepared").back();
    EXPECT_EQ(prepared, (test::StreamEvents::Event { "prepared", 0, -1, 441000, stream.SampleRate() }));
}

INSTANTIATE_TEST_SUITE_P(Formats, FinishedRecordingTest,
                         ::testing::Values("stereo44.mp3", "stereo48.mp3", "stereo44.aac", "stereo48.aac",
                                           "mono44.mp3"),
                         [](const auto& info)
                         {
                             // Test names may not contain a dot, so stereo44.mp3 becomes
                             // stereo44mp3.
                             std::string name = info.param;
                             name.erase(name.find('.'), 1);
                             return name;
                         });

TEST_F(AudioStreamTest, AMediaWithoutContentTypeGivesASilentStream)
{
    auto media = finished("stereo44.mp3");
    media->setContentType("");
    AudioStream2Impl& stream = make(media);
    EXPECT_TRUE(stream.IsSilent());
    juce::AudioBuffer<float> buffer(2, 512);
    for (const bool overwrite : { true, false })
    {
        SCOPED_TRACE(overwrite);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 512);
        // FillBufferImpl works on the last frames of the buffer, as many as asked for, and returns
        // the index where its audio ends. For 200 of 512 the range starts at 312, and a silent
        // stream adds nothing, so 312 comes back. Overwriting clears from there on, mixing leaves
        // the 0.5, and index 311 is untouched either way.
        EXPECT_EQ(stream.FillBufferImpl(buffer, overwrite, 200), 312);
        EXPECT_EQ(buffer.getSample(0, 311), 0.5f);
        EXPECT_EQ(buffer.getSample(1, 312), overwrite ? 0.0f : 0.5f);
        EXPECT_EQ(buffer.getSample(1, 511), overwrite ? 0.0f : 0.5f);
    }
    EXPECT_FALSE(stream.EOS());
    EXPECT_FALSE(stream.SetInputPos(1000));
}

TEST_F(AudioStreamTest, APausedStreamDeliversItsPendingFramesAndClearsTheRest)
{
    AudioStream2Impl& stream = make(finished("stereo44.mp3"));
    test::pullUntilEnd(stream, 512, 4096);
    // At least 300 frames have to be pending before the skip can cut them to 300, so small pulls
    // go on until a fresh block provides them.
    while (stream.CurrentBufferFill() < 300)
        test::pullUntilEnd(stream, 64, 64);
    stream.SkipToBufferFill(300);
    ASSERT_EQ(stream.CurrentBufferFill(), 300);
    stream.PlayImpl(false);

    juce::AudioBuffer<float> buffer(2, 512);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 512);
    // The 300 pending frames are delivered and the other 212 cleared, so 300 comes back.
    EXPECT_EQ(stream.FillBufferImpl(buffer, true, 512), 512 - 212);
    EXPECT_GT(peak(std::vector<float>(buffer.getReadPointer(0), buffer.getReadPointer(0) + 300), 0, 300), 0.1f);
    for (int i = 300; i < 512; ++i)
        ASSERT_EQ(buffer.getSample(0, i), 0.0f) << i;
    EXPECT_EQ(stream.CurrentBufferFill(), 0);
    // Once the pending frames are out, a paused stream takes no new block, yet it has not ended.
    EXPECT_EQ(stream.FillBufferImpl(buffer, true, 512), 0);
    EXPECT_FALSE(stream.EOS());

    ASSERT_TRUE(test::waitFor([&] { return events.of("play").size() >= 2; }, &queue));
    EXPECT_EQ(events.of("play").back().a, 0);
}

// The mixer prepares and starts a stream with its own play state: the last report the stream's listeners
// hear is that state, as after a pause, not the play flag a stream starts with.
TEST_F(AudioStreamTest, APausedPreparationIsTheLastPlayReport)
{
    for (const bool viaStart : { false, true })
    {
        SCOPED_TRACE(viaStart ? "started paused" : "prepared paused");
        events.events.clear();
        AudioStream2Impl& stream = make(finished("stereo44.mp3"), false);
        if (viaStart)
        {
            stream.prepareAheadImpl(deviceRate);
            stream.startAudibleImpl(deviceRate, 0.0f, false);
        }
        else
            stream.PrepareToPlayImpl(deviceRate, 0.0f, nullptr, false);
        // With decoded blocks at hand, the 0 frames below come from the pause and not from missing
        // data.
        ASSERT_TRUE(waitUntilDecodedAhead(stream));
        juce::AudioBuffer<float> buffer(2, 512);
        EXPECT_EQ(stream.FillBufferImpl(buffer, true, 512), 0);
        ASSERT_TRUE(test::waitFor([&] { return events.of("play").size() >= 2; }, &queue));
        EXPECT_EQ(events.of("play").back().a, 0);
    }
}

// The decoder of a growing AAC recording waits on the stream's thread for bytes that are slow to come (a
// busy machine, a station that stalls): the positions played meanwhile and a pause still reach the listeners,
// and the pause is the last play state they hear.
TEST_F(AudioStreamTest, PositionsAndAPauseAreReportedWhileTheDecoderWaitsForBytes)
{
    // 2.5 s written; the stream decodes about a second ahead of what it plays.
    AudioStream2Impl& stream = make(growing("stereo44.aac", 40000));
    ASSERT_TRUE(waitUntilDecodedAhead(stream));
    juce::AudioBuffer<float> buffer(2, 480);
    // 40000 bytes for 2.5 s are 16000 bytes a second. After 1.6 s of play, a decoder one second
    // ahead wants 2.6 s, more than the file holds, so it has to wait.
    int played = 0;
    // 1.6 s played, paced so that decoding keeps up: it then has reached the end of what is written.
    while (played < static_cast<int>(deviceRate * 1.6f))
    {
        // 480 frames are 10 ms of audio against a sleep of 2 ms, so this can run faster than real
        // time. A call that delivers nothing just goes round again.
        played += stream.FillBufferImpl(buffer, true, 480);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Gives the decoder time to run out of bytes, so that the checks below happen while it waits.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(test::waitFor(
        [&]
        {
            for (const auto& event : events.of("pos"))
                if (event.a >= static_cast<int64_t>(deviceRate) / 2)
                    return true;
            return false;
        },
        &queue, std::chrono::seconds(10)));

    stream.PlayImpl(false);
    // The first play report is the flag 1 from the registration; the pause has to follow it as a
    // 0.
    EXPECT_TRUE(test::waitFor([&] { return events.of("play").size() >= 2 && events.of("play").back().a == 0; }, &queue,
                              std::chrono::seconds(10)));
}

TEST_F(AudioStreamTest, SeekingAfterTheEndClearsItAndFadesInOverAQuarterSecond)
{
    AudioStream2Impl& stream = make(finished("stereo44.mp3"));
    test::pullUntilEnd(stream);
    ASSERT_TRUE(stream.EOS());
    stream.setPlayPos(0, true, true);
    EXPECT_FALSE(stream.EOS());

    // The left channel is a 0.6 sine: its peaks follow the ramp to full gain at 12000 frames.
    const Planar played = test::pullUntilEnd(stream, 512, 24000);
    ASSERT_GE(played.frames(), 24000u);
    // After 480 of 12000 frames the gain is 0.04 and the peak about 0.024; the factor 1.2 allows
    // 0.0288.
    EXPECT_LT(peak(played.left, 0, 480), 0.6f * 480 / 12000 * 1.2f);
    // On a rising ramp the peak lies near the end of the window: at frame 6600 the gain is 0.55,
    // which makes 0.33.
    EXPECT_NEAR(peak(played.left, 5400, 6600), 0.6f * 0.55f, 0.03f);
    EXPECT_NEAR(peak(played.left, 14000, 24000), 0.6f, 0.03f);
}

TEST_F(AudioStreamTest, ResumingFadesThePendingFramesInOverHalfASecond)
{
    AudioStream2Impl& stream = make(finished("stereo44.mp3"));
    test::pullUntilEnd(stream, 512, 48000);
    // With 600 frames pending, the first 256 checked below were taken before the pause, so the
    // fade-in has to act on pending audio too.
    while (stream.CurrentBufferFill() < 600)
        test::pullUntilEnd(stream, 64, 64);
    stream.PlayImpl(false);
    stream.PlayImpl(true);
    const Planar resumed = test::pullUntilEnd(stream, 512, 24000);
    // The ramp covers 24000 frames. At frame 256 the gain is about 0.011, and around frame 12000
    // it is 0.5, for a peak near 0.3.
    EXPECT_LT(peak(resumed.left, 0, 256), 0.6f * 256 / 24000 * 1.5f);
    EXPECT_NEAR(peak(resumed.left, 11400, 12600), 0.6f * 0.5f, 0.03f);
    EXPECT_FALSE(stream.EOS());
}

TEST_F(AudioStreamTest, PausingDuringAFadeOutCompletesIt)
{
    AudioStream2Impl& stream = make(finished("stereo44.mp3"));
    test::pullUntilEnd(stream, 512, 48000);
    // Four seconds are 192000 frames, so after the 4800 played next the gain is still about 0.975
    // and the pause comes while the sound is loud.
    stream.FadeOutImpl(4.0f);
    test::pullUntilEnd(stream, 512, 4800);
    const int pendingFrames = stream.CurrentBufferFill();
    stream.PlayImpl(false);
    stream.PlayImpl(true);
    const Planar rest = test::pullUntilEnd(stream, 64);
    ASSERT_TRUE(stream.EOS());
    // What was pending plays as it was (no fade-in), then the block taken after resuming ends the stream.
    EXPECT_LE(rest.frames(), static_cast<size_t>(pendingFrames) + 1400);
    // With fewer frames pending, the first 128 would reach into the silence that follows them.
    if (pendingFrames >= 128)
    {
        EXPECT_GT(peak(rest.left, 0, 128), 0.3f);
    }
    EXPECT_EQ(peak(rest.left, static_cast<size_t>(pendingFrames), rest.frames()), 0.0f);
}

TEST_F(AudioStreamTest, ACrossfadeFadesOutItsSourceAndStopsStreamsItDoesNotName)
{
    AudioStream2Impl& other = make(finished("stereo48.mp3"));
    struct Case
    {
        const char* what;
        bool fromThis;
        bool toOther;
        bool toThis;
        size_t minFrames;
        size_t maxFrames;
    };
    // A full fade takes 4 * 48000 = 192000 frames, with 2600 either way for the blocks at its
    // ends. A stream that stops at once may still play what it has pending, hence up to 2600
    // frames instead of none.
    const Case cases[] = {
        { "from this to another: a fade over 4 s", true, true, false, 192000 - 2600, 192000 + 2600 },
        { "from this to none: stops at once", true, false, false, 0, 2600 },
        { "naming neither: stops at once", false, true, false, 0, 2600 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        AudioStream2Impl& stream = make(finished("stereo44.mp3"));
        test::pullUntilEnd(stream, 512, 4800);
        stream.OnCrossfade(c.fromThis ? &stream : &other, c.toOther ? &other : nullptr, 4.0f);
        // The cap lies above the largest count allowed, so a stream that plays on too long fails
        // the bound below.
        const Planar rest = test::pullUntilEnd(stream, 512, 300000);
        EXPECT_TRUE(stream.EOS());
        EXPECT_GE(rest.frames(), c.minFrames);
        EXPECT_LE(rest.frames(), c.maxFrames);
    }
    // The stream faded in to goes on.
    other.OnCrossfade(streams.back().get(), &other, 4.0f);
    test::pullUntilEnd(other, 512, 96000);
    EXPECT_FALSE(other.EOS());
}

TEST_F(AudioStreamTest, PlayPositionsAreReportedEveryIntervalAndAtOnceAfterABackwardSeek)
{
    AudioStream2Impl& stream = make(finished("stereo44.mp3"));
    test::pullUntilEnd(stream, 512, 48000 * 4);
    ASSERT_TRUE(test::waitFor([&] { return events.of("pos").size() >= 3; }, &queue));
    const auto reported = events.of("pos");
    // Reports are at least one second apart, so four seconds of play give three or more.
    for (size_t i = 1; i < reported.size(); ++i)
        EXPECT_GE(reported[i].a - reported[i - 1].a, 48000) << i;

    // A seek to 0 puts the position far below the last one reported, and waiting for it to pass
    // that by an interval would leave listeners with the old position for seconds. Just 2560
    // frames are pulled here, and a report still has to come.
    stream.setPlayPos(0, false, true);
    test::pullUntilEnd(stream, 512, 2048);
    test::pullUntilEnd(stream, 512, 512);
    EXPECT_TRUE(test::waitFor(
        [&]
        {
            const auto now = events.of("pos");
            return now.size() > reported.size() && now.back().a < 4096;
        },
        &queue));
}

TEST_F(AudioStreamTest, ANewListenerHearsThePlayFlagAndWhatIsPreparedOnly)
{
    AudioStream2Impl& stream = make(growing("stereo44.mp3", 50000), false);
    test::StreamEvents late;
    stream.addListener(&late, &queue);
    queue.synchronize();
    EXPECT_EQ(late.events, (std::vector<test::StreamEvents::Event> { { "play", 1 }, { "prepared", 0, -1, -1, 44100 } }));
    // late is a local object, so it has to leave the stream before it goes out of scope.
    stream.removeListener(&late);
}

// Not prepared and never scanned: the rate can only come from the primed decoder.
TEST_F(AudioStreamTest, ANewListenerOfAPrimedStreamHearsTheMediaRateBeforeItsProperties)
{
    // Both are 48 kHz, because the listener in the test above hears 44100 without waiting for any
    // decoding.
    for (const char* recording : { "stereo48.mp3", "stereo48.aac" })
    {
        SCOPED_TRACE(recording);
        AudioStream2Impl& stream = make(finished(recording), false);
        ASSERT_TRUE(waitUntilDecodedAhead(stream));
        test::StreamEvents late;
        stream.addListener(&late, &queue);
        queue.synchronize();
        EXPECT_EQ(late.events,
                  (std::vector<test::StreamEvents::Event> { { "play", 1 }, { "prepared", 0, -1, -1, 48000 } }));
        stream.removeListener(&late);
    }
}

TEST_F(AudioStreamTest, AStalledAacRecordingNeverInitialisesAndItsStreamIsDestroyedAnyway)
{
    AudioStream2Impl& stream = make(growing("stereo44.aac", 10000));
    // About 0.6 s of audio is too little for this decoder to start. More bytes could still come,
    // so the stream delivers nothing but does not report its end.
    EXPECT_FALSE(stream.SetInputPos(100));
    juce::AudioBuffer<float> buffer(2, 512);
    EXPECT_EQ(stream.FillBufferImpl(buffer, true, 512), 0);
    EXPECT_FALSE(stream.EOS());
    // Destroying joins the stream's thread, which waits in the decoder for bytes that never come.
    stream.StopListeningToMediaChanges();
    stream.removeListener(&events);
    // This is the real check: if the stream's thread could not be joined, the test would not get
    // past this line.
    streams.clear();
    SUCCEED();
}

TEST_F(AudioStreamTest, ASuccessorAlignsAtAStreamInputPosition)
{
    auto media = finished("stereo44.mp3");
    media->setStreamInOffset(100000);
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create("audio/mpeg", test::openReader(media->getFilename()));
    ASSERT_TRUE(decoder->setup());
    const test::Decoded full = test::decodeAll(*decoder);
    AudioStream2Impl& stream = make(media);
    // With 40 blocks decoded, the ends of blocks 12 and 20 are both within reach, so the refusal
    // at the end is not caused by missing data.
    ASSERT_TRUE(waitUntilDecodedAhead(stream, 40));

    // A block's inputEnd is a file offset. SetInputPos wants a stream position, so the stream-in
    // offset is added; CurrentInputEnd answers in file offsets again.
    const int64_t boundary = 100000 + full.blocks[12].inputEnd;
    EXPECT_TRUE(stream.SetInputPos(boundary));
    EXPECT_EQ(stream.CurrentInputEnd() + 100000, boundary);
    EXPECT_GT(stream.CurrentBufferFill(), 512);
    stream.SkipToBufferFill(512);
    EXPECT_EQ(stream.CurrentBufferFill(), 512);

    // Within a block the position is passed, not reached.
    EXPECT_FALSE(stream.SetInputPos(100000 + full.blocks[20].inputEnd - 10));
}

class GrowingRecordingTest : public AudioStreamTest, public ::testing::WithParamInterface<const char*>
{
};

// The AAC decoder waits inside its read for the bytes of a growing file, on the stream's own thread: the end of
// writing reaches the reader all the same, so the stream ends instead of waiting for ever.
TEST_P(GrowingRecordingTest, EndsOnlyOnceWritingHasFinished)
{
    std::string rest;
    auto media = growing(GetParam(), 40000, &rest);
    AudioStream2Impl& stream = make(media);

    using Clock = std::chrono::steady_clock;
    std::atomic<bool> writerDone { false };
    // Starts at the current time, so the writer counts its 500 ms of quiet from here if nothing
    // has been delivered yet.
    std::atomic<Clock::rep> lastDelivery { Clock::now().time_since_epoch().count() };
    // The lambda uses the locals by reference, so the thread is joined before they go out of
    // scope.
    std::thread writer(
        [&]
        {
            // Paced like a station's stream; nothing waits on the pace.
            for (size_t at = 0; at < rest.size(); at += 8192)
            {
                appendBytes(media->getFilename(), rest.substr(at, 8192));
                std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            // The writing ends once the stream has played all there is: its decoder waits for more.
            while (Clock::now() - Clock::time_point(Clock::duration(lastDelivery.load())) <
                   std::chrono::milliseconds(500))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            // Set before finishWriting, because the stream may end as soon as it learns of that,
            // and the loop below would take it for an early end.
            writerDone = true;
            media->finishWriting();
        });

    Planar played;
    juce::AudioBuffer<float> buffer(2, 512);
    bool endedEarly = false;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!stream.EOS() && Clock::now() < deadline)
    {
        // The whole buffer is asked for, so the return value is also the number of frames
        // delivered.
        const int delivered = stream.FillBufferImpl(buffer, true, 512);
        if (delivered > 0)
            lastDelivery = Clock::now().time_since_epoch().count();
        played.left.insert(played.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + delivered);
        played.right.insert(played.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + delivered);
        if (stream.EOS() && !writerDone)
            endedEarly = true;
        if (delivered == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Joined before the next ASSERT, since leaving the function with a joinable std::thread
    // terminates the program.
    writer.join();
    EXPECT_FALSE(endedEarly);
    ASSERT_TRUE(stream.EOS());
    EXPECT_EQ(stream.CurrentInputEnd(), static_cast<int64_t>(std::filesystem::file_size(media->getFilename())));

    // Nothing lost or repeated while the reader waited for data.
    const Planar expected = test::decodeAndResample(media->getFilename(), static_cast<int>(deviceRate));
    expectEndsWithinTheLastFrames(played, expected);
    const size_t compared = std::min(played.frames(), expected.frames());
    EXPECT_LT(test::maxDifference(played.left.data(), expected.left.data(), compared), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Formats, GrowingRecordingTest, ::testing::Values("stereo44.mp3", "stereo44.aac"),
                         [](const auto& info)
                         {
                             std::string name = info.param;
                             name.erase(name.find('.'), 1);
                             return name;
                         });

TEST_F(AudioStreamTest, SeekingToTheLiveEndLandsNearTheEndOfWhatIsWritten)
{
    auto media = growing("stereo44.mp3", 120000);
    AudioStream2Impl& stream = make(media);
    ASSERT_TRUE(waitUntilDecodedAhead(stream));
    stream.setPlayPos(IAudioStream2::liveEnd, false, true);
    test::pullUntilEnd(stream, 512, 2048);
    // The seek aims short of the written end by the reader's initial minimum buffer. Decoding may
    // begin up to 1000 bytes before that point, but must not claim input past the 120000 bytes
    // written.
    const int64_t target = 120000 - VirtualFileReader2::initialMinimumBuffer;
    EXPECT_GE(stream.CurrentInputStart(), target - 1000);
    EXPECT_LE(stream.CurrentInputEnd(), 120000);
    EXPECT_FALSE(stream.EOS());
}

TEST_F(AudioStreamTest, AConversionFailureOnTheAudioThreadEndsTheStreamAndIsTracedByItsThread)
{
    test::TraceCapture trace(CTracer::ERROR);
    AudioStream2Impl& stream = make(finished("stereo44.mp3"));
    test::pullUntilEnd(stream, 512, 4800);
    stream.updateDeviceSampleRateImpl(-5.0f);
    juce::AudioBuffer<float> buffer(2, 4096);
    // Blocks the decoder made before the change still play; the device pulls on until the stream ends.
    int delivered = 0;
    ASSERT_TRUE(test::waitFor(
        [&]
        {
            // Filled afresh for each pull, so that zeros after the delivered frames must come from
            // FillBufferImpl.
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(buffer.getWritePointer(c), 0.5f, 4096);
            delivered = stream.FillBufferImpl(buffer, true, 4096);
            return stream.EOS();
        }));
    EXPECT_LT(delivered, 4096);
    for (int i = delivered; i < 4096; ++i)
        ASSERT_EQ(buffer.getSample(1, i), 0.0f) << i;
    // The stream's thread writes the message, possibly after the audio side has ended, so it is
    // awaited.
    EXPECT_TRUE(test::waitFor([&] { return trace.text().find("Failed to initialize FFmpeg resampling context") !=
                                            std::string::npos; }));
    // A seek does not bring a failed stream back.
    stream.setPlayPos(0, false, true);
    // 512 frames of a 4096-frame buffer start at 3584; getting that back means nothing was
    // delivered.
    EXPECT_EQ(stream.FillBufferImpl(buffer, true, 512), 4096 - 512);
    EXPECT_TRUE(stream.EOS());
}

namespace
{

// A reader whose opening throws, so that the stream's thread dies in its start.
class ThrowingReader : public CFileReader
{
public:
    bool Open() override { OC_THROW("no reader here"); }
    bool IsOpen() override { return false; }
    unsigned long Read(unsigned char*, unsigned long) override { return 0; }
    bool EOS() override { return true; }
    int64_t Seek(int64_t) override { return 0; }
    int64_t Position() override { return 0; }
    int64_t Length() override { return 0; }
    void ForceBufferRefill() override {}
    int MinimumBufferSize() override { return 0; }
    void Close() override {}
};

class MediaWithThrowingReader : public test::TestTrackMedia
{
public:
    using TestTrackMedia::TestTrackMedia;
    // Hands out the failing reader whatever the path, so the file need not exist.
    ReferenceCountedObjectPtr<IFileReader> createReader() override
    {
        return ReferenceCountedObjectPtr<IFileReader>(new ThrowingReader);
    }
};

} // namespace

TEST_F(AudioStreamTest, AStreamWhoseThreadDiedReportsItsEnd)
{
    test::TraceCapture trace(CTracer::ERROR);
    ReferenceCountedObjectPtr<test::TestTrackMedia> media(
        new MediaWithThrowingReader(File((dir / "nothing.mp3").string())));
    AudioStream2Impl& stream = make(media);
    // Waiting for the trace makes sure the thread has failed before the pull; an earlier one might
    // find a stream that is merely not ready.
    ASSERT_TRUE(test::waitFor([&] { return trace.text().find("no reader here") != std::string::npos; }));
    juce::AudioBuffer<float> buffer(2, 512);
    EXPECT_EQ(stream.FillBufferImpl(buffer, true, 512), 0);
    // A stalled decoder may still get its bytes, but a dead thread delivers nothing more, so the
    // stream has to report its end or its owner would wait for ever.
    EXPECT_TRUE(stream.EOS());
}

} // namespace oc
