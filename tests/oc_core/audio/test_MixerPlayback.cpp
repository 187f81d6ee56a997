// Real recordings through the mixer and the virtual device in manual mode: what is heard across a
// crossfade and across a recording's continuation into its next media.
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_AudioSourceImpl.h"
#include "oc_core/audio/oc_AudioStream2Impl.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"

#include "oc_PlaybackTestSupport.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <thread>

namespace oc
{
namespace
{

using test::Planar;
using test::Recordings;
using test::TestTrackMedia;
using test::TestTrackRef;

constexpr int64_t crossfadeFrames = 176400; // 4 s at 44100 Hz
constexpr int mixerDeviceRate = 44100;

// What the recorder knows of a media file once it has finished it.
struct Recorded
{
    int64_t feedID = 1;
    int64_t streamTag = 100;
    int64_t streamInOffset = 0;
    int64_t inOffset = 0;
    int64_t outOffset = -1; // -1: the file's end
    int64_t outSample = -1;
};

ReferenceCountedObjectPtr<ITrackRef> recordedTrack(const std::filesystem::path& file, int channels,
                                                   const Recorded& recorded)
{
    ReferenceCountedObjectPtr<TestTrackMedia> media(new TestTrackMedia(File(file.string())));
    const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
    media->setFeedID(recorded.feedID);
    media->setStreamTag(recorded.streamTag);
    media->setStreamInOffset(recorded.streamInOffset);
    media->setBegin(0, recorded.inOffset, 0, channels, mixerDeviceRate);
    media->setOutOffset(recorded.outOffset < 0 ? size : recorded.outOffset);
    media->setOutSample(recorded.outSample);
    media->setFileSize(size);
    media->setWritingHasFinished(true);
    return new TestTrackRef(ReferenceCountedObjectPtr<ITrackMedia>(media.get()));
}

// The first frame from `from` on at which the two differ by more than the tolerance, or -1.
int64_t firstDifference(const std::vector<float>& heard, size_t from, const std::vector<float>& expected,
                        int64_t expectedOffset, size_t to, double tolerance = 1e-4)
{
    for (size_t i = from; i < std::min(to, heard.size()); ++i)
    {
        const int64_t at = static_cast<int64_t>(i) - expectedOffset;
        const float want = at >= 0 && at < static_cast<int64_t>(expected.size()) ? expected[static_cast<size_t>(at)] : 0.0f;
        if (std::fabs(static_cast<double>(heard[i]) - want) > tolerance)
            return static_cast<int64_t>(i);
    }
    return -1;
}

// Least-squares gains (a, b) of heard ≈ a·first + b·second over frames [from, from + count), both channels.
std::pair<double, double> fitGains(const Planar& heard, const Planar& first, const Planar& second, size_t from,
                                   size_t count, size_t secondOffset)
{
    double aa = 0, bb = 0, ab = 0, ha = 0, hb = 0;
    for (size_t i = from; i < from + count; ++i)
        for (int channel = 0; channel < 2; ++channel)
        {
            const double h = channel == 0 ? heard.left[i] : heard.right[i];
            const double a = channel == 0 ? first.left[i] : first.right[i];
            const double b = channel == 0 ? second.left[i - secondOffset] : second.right[i - secondOffset];
            aa += a * a;
            bb += b * b;
            ab += a * b;
            ha += h * a;
            hb += h * b;
        }
    const double determinant = aa * bb - ab * ab;
    return { (ha * bb - hb * ab) / determinant, (hb * aa - ha * ab) / determinant };
}

// Records which track became current, in order.
class TrackEvents : public IAudioMixerListener
{
public:
    void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) override
    {
        tracks.push_back(trackRef);
    }
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> tracks;
};

class MixerPlaybackTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    void SetUp() override
    {
        VirtualAudio::reset();
        device = VirtualAudio::outputDevice();
        VirtualAudio::setManualMode(device, true);
        mixer = dynamic_cast<AudioMixerImpl*>(AudioMixer::New(gui, *pool).get());
        mixer->AddListener(&listener, &events);
        // The streams the mixer makes from now on play their decode unchanged; the volume change drains
        // the audio queue (no callback is registered yet), so the setting is stored before they are made.
        mixer->updateReplayGain(false, 0.0f);
        mixer->SetVolume(1.0f, false);
        // Playing before the track is set: the track starts without the fade-in of a resumption.
        mixer->SetPlay(true);
        mixer->waitForManagerThread();
    }

    void TearDown() override
    {
        mixer->RemoveListener(&listener);
        mixer->waitForManagerThread();
        source = nullptr;
        streams.clear();
        mixer = nullptr;
        events.synchronize();
        VirtualAudio::reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // Plays the tracks. The buffer in which the current stream had nothing decoded yet is not kept: the
    // heard output starts with the track's first frame.
    void start(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next)
    {
        mixer->setCurrentTrackRef(current, next, 0.0f, 0.0f, true, -1, 1.0f);
        mixer->waitForManagerThread();
        Planar first;
        renderOne(first);
        mixer->waitForManagerThread();
        source = dynamic_cast<AudioSourceImpl*>(mixer->currentSource().get());
        ASSERT_NE(source, nullptr);
        for (const ReferenceCountedObjectPtr<IAudioStream2>& stream : { source->getStream(), source->getNextStream() })
        {
            if (stream == nullptr && next == nullptr)
                continue;
            ASSERT_NE(dynamic_cast<AudioStream2Impl*>(stream.get()), nullptr);
            streams.emplace_back(dynamic_cast<AudioStream2Impl*>(stream.get()));
        }
        if (streams.front()->CurrentFrame() > 0)
            heard = first;
    }

    // Renders one buffer once every stream has decoded ahead, so that no buffer waits for decoding.
    void renderPaced()
    {
        for (const ReferenceCountedObjectPtr<AudioStream2Impl>& stream : streams)
            ASSERT_TRUE(test::waitFor([&] { return stream->EOS() || stream->getDecodeAhead()->DecodedCount() >= 2; }));
        renderOne(heard);
        // The mixer's reports reach the listeners through its manager thread.
        mixer->waitForManagerThread();
        events.synchronize();
    }

    void renderOne(Planar& into)
    {
        VirtualAudio::clearCapture(device);
        ASSERT_EQ(VirtualAudio::render(device, 1), 1);
        const std::vector<float> interleaved = VirtualAudio::captured(device).at(0);
        for (size_t i = 0; i + 1 < interleaved.size(); i += 2)
        {
            into.left.push_back(interleaved[i]);
            into.right.push_back(interleaved[i + 1]);
        }
    }

    test::TempDir dir;
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool{ new BufferPoolHolder() };
    ManualCallQueue events{ "test events" };
    TrackEvents listener;
    AudioObjectID device = 0;
    ReferenceCountedObjectPtr<AudioMixerImpl> mixer;
    ReferenceCountedObjectPtr<AudioSourceImpl> source;
    std::vector<ReferenceCountedObjectPtr<AudioStream2Impl>> streams; // the current, then the next stream
    Planar heard;
};

TEST_F(MixerPlaybackTest, ARecordingGoesOnIntoItsNextMediaAsItsContinuousDecode)
{
    // One continuous recording cut into two media at frame boundaries, as the recorder writes them: the
    // second media starts at 4 s; the first holds the stream up to 7.8 s and its track ends at 6.8 s;
    // the second track begins at 5.2 s.
    const std::filesystem::path recording = Recordings::instance().get("stereo44.mp3");
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create("audio/mpeg", test::openReader(recording));
    ASSERT_TRUE(decoder->setup());
    const test::Decoded frames = test::decodeAll(*decoder);
    ASSERT_GT(frames.blocks.size(), 340u);
    const int64_t secondStart = frames.blocks[150].inputEnd;
    const int64_t secondIn = frames.blocks[200].inputEnd;
    const int64_t firstOut = frames.blocks[260].inputEnd;
    const int64_t firstEnd = frames.blocks[300].inputEnd;
    const std::string bytes = test::readFileBytes(recording);
    test::writeFileBytes(dir / "first.mp3", bytes.substr(0, static_cast<size_t>(firstEnd)));
    test::writeFileBytes(dir / "second.mp3", bytes.substr(static_cast<size_t>(secondStart)));
    // The first track's out point lies in the crossfade window long before the switch: a crossfade
    // instead of the continuation would change what is heard.
    const ReferenceCountedObjectPtr<ITrackRef> first =
        recordedTrack(dir / "first.mp3", 2, { .outOffset = firstOut, .outSample = frames.blocks[260].frame });
    const ReferenceCountedObjectPtr<ITrackRef> second =
        recordedTrack(dir / "second.mp3", 2, { .streamInOffset = secondStart, .inOffset = secondIn - secondStart });

    start(first, second);
    ASSERT_TRUE(source->isSuccessor());
    // Up to 9 s: past the switch and past the first media's last byte.
    while (heard.frames() < static_cast<size_t>(9 * mixerDeviceRate) && !HasFatalFailure())
        renderPaced();

    const Planar continuous = test::decodeAndResample(recording, mixerDeviceRate);
    ASSERT_GE(continuous.frames(), heard.frames());
    EXPECT_EQ(firstDifference(heard.left, 0, continuous.left, 0, heard.frames()), -1);
    EXPECT_EQ(firstDifference(heard.right, 0, continuous.right, 0, heard.frames()), -1);
    // One current-track event for the switch; the source went on with the second stream.
    EXPECT_EQ(listener.tracks, std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ first, second }));
    EXPECT_EQ(mixer->currentSource().get(), source.get());
    EXPECT_EQ(source->getStream().get(), streams[1].get());
    EXPECT_EQ(source->getNextStream(), nullptr);
}

TEST_F(MixerPlaybackTest, ACrossfadeRampsBothStreamsLinearlyOverFourSecondsThenTheOldSourceLeaves)
{
    // The current track's out point at 300000: the crossfade is due with 176400 frames left, at 123600.
    constexpr int64_t outSample = 300000;
    const std::filesystem::path firstFile = Recordings::instance().get("stereo44.mp3");
    const std::filesystem::path secondFile = Recordings::instance().get("mono44.mp3");
    std::filesystem::copy_file(firstFile, dir / "first.mp3");
    std::filesystem::copy_file(secondFile, dir / "second.mp3");
    const ReferenceCountedObjectPtr<ITrackRef> first = recordedTrack(dir / "first.mp3", 2, { .outSample = outSample });
    const ReferenceCountedObjectPtr<ITrackRef> second =
        recordedTrack(dir / "second.mp3", 1, { .feedID = 2, .streamTag = 200 });

    start(first, second);
    ASSERT_FALSE(source->isSuccessor());
    size_t crossfadeStart = 0;
    while (listener.tracks.size() < 2 && heard.frames() < static_cast<size_t>(outSample) && !HasFatalFailure())
    {
        crossfadeStart = heard.frames();
        renderPaced();
    }
    ASSERT_EQ(listener.tracks, std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ first, second }));
    // The first callback at which the old stream had read up to 176400 frames before the out point
    // (it reads a block of 1152 frames ahead of what is heard).
    EXPECT_GE(static_cast<int64_t>(crossfadeStart) + 1152 + 512, outSample - crossfadeFrames);
    EXPECT_LE(static_cast<int64_t>(crossfadeStart), outSample - crossfadeFrames);
    const size_t end = crossfadeStart + static_cast<size_t>(crossfadeFrames) + 20000;
    while (heard.frames() < end && !HasFatalFailure())
        renderPaced();

    const Planar old = test::decodeAndResample(firstFile, mixerDeviceRate);
    const Planar incoming = test::decodeAndResample(secondFile, mixerDeviceRate);
    ASSERT_GE(old.frames(), end);
    // Up to the crossfade the old track plays unchanged.
    EXPECT_EQ(firstDifference(heard.left, 0, old.left, 0, crossfadeStart), -1);

    // The new stream's gain rises from its first frame; the old one's falls from its next block on.
    constexpr size_t window = 2048;
    for (size_t from = crossfadeStart; from + window <= crossfadeStart + crossfadeFrames + 4096; from += window)
    {
        const double elapsed = static_cast<double>(from + window / 2 - crossfadeStart) / crossfadeFrames;
        const auto [oldGain, newGain] = fitGains(heard, old, incoming, from, window, crossfadeStart);
        std::ostringstream where;
        where << "frame " << from - crossfadeStart << " of the crossfade";
        EXPECT_NEAR(newGain, std::min(elapsed, 1.0), 0.01) << where.str();
        EXPECT_NEAR(oldGain, std::max(1.0 - elapsed, 0.0), 0.015) << where.str();
    }

    // Then only the new track is heard, and the old source and its stream have been released.
    const size_t after = crossfadeStart + static_cast<size_t>(crossfadeFrames) + 2048;
    EXPECT_EQ(firstDifference(heard.left, after, incoming.left, static_cast<int64_t>(crossfadeStart), end), -1);
    EXPECT_EQ(firstDifference(heard.right, after, incoming.right, static_cast<int64_t>(crossfadeStart), end), -1);
    mixer->waitForManagerThread();
    EXPECT_NE(mixer->currentSource().get(), source.get());
    EXPECT_EQ(mixer->currentSource()->getStream().get(), streams[1].get());
    EXPECT_EQ(source->getStream(), nullptr);
    EXPECT_EQ(source->getReferenceCount(), 1);
    EXPECT_EQ(streams[0]->getReferenceCount(), 1);
    EXPECT_TRUE(streams[0]->EOS());
}

// Paused by the mixer while its pending block still holds frames, a stream keeps them for the resumption;
// the last play report its listeners and the mixer's listeners (the transport) hear says paused.
TEST_F(MixerPlaybackTest, AStreamPausedWithFramesPendingLastReportsPaused)
{
    struct PlayReports : IAudioMixerListener
    {
        void OnAudioMixerPlayChanged(bool play) override { reports.push_back(play); }
        std::vector<bool> reports;
    } mixerReports;
    mixer->AddListener(&mixerReports, &events);
    start(recordedTrack(Recordings::instance().get("stereo44.mp3"), 2, {}), nullptr);
    ASSERT_FALSE(streams.empty());
    test::StreamEvents streamReports;
    ManualCallQueue streamEvents { "stream events" };
    streams.front()->addListener(&streamReports, &streamEvents);
    for (int i = 0; i < 20 && streams.front()->CurrentBufferFill() == 0; ++i)
        renderPaced();
    ASSERT_GT(streams.front()->CurrentBufferFill(), 0);

    mixer->SetPlay(false);
    mixer->waitForManagerThread();
    for (int i = 0; i < 4; ++i)
        renderPaced();
    ASSERT_TRUE(test::waitFor([&] { return streamReports.of("play").size() >= 2; }, &streamEvents));
    EXPECT_EQ(streamReports.of("play").back().a, 0);
    events.synchronize();
    ASSERT_FALSE(mixerReports.reports.empty());
    EXPECT_FALSE(mixerReports.reports.back());
    streams.front()->removeListener(&streamReports);
    mixer->RemoveListener(&mixerReports);
    mixer->waitForManagerThread();
}

} // namespace
} // namespace oc
