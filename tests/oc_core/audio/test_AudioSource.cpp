/*
 * Drives an audio source block by block and checks when it crossfades, switches to its next track,
 * or ends. Fake streams supply positions that the test sets, and a fake mixer logs the calls it
 * gets, so a case sets positions, calls beginProcess, and compares the log and the return value.
 * The fixture attaches the source to the mixer and a manual queue; media reports reach the source
 * when the test synchronises that queue. Positions come in two scales: offsets in a media's file,
 * and stream positions, which add the media's stream-in offset.
 */
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_core/audio/oc_AudioSourceImpl.h"
#include "support/oc_TestTrackMedia.h"
#include "support/oc_TestTrackRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace oc
{
namespace
{

using test::TestTrackMedia;
using test::TestTrackRef;

// A media that counts its listener registrations.
class CountingMedia : public TestTrackMedia
{
public:
    CountingMedia() : TestTrackMedia(File("/nonexistent/track.mp3")) {}
    void addListener(Listener* listener, CallQueue& queue) override
    {
        // Counted before forwarding, so a repeated registration shows up whatever the base class
        // does with it.
        ++registrations;
        TestTrackMedia::addListener(listener, queue);
    }
    int registrations = 0;
};

// A stream whose positions the test sets; it records what the source asks of it.
class ScriptedStream : public AudioStream2
{
public:
    explicit ScriptedStream(ReferenceCountedObjectPtr<ITrackMedia> media)
        : trackRef(media == nullptr ? nullptr : new TestTrackRef(media))
    {
    }

    void setPlayPos(int64_t, bool, bool) override {}
    ReferenceCountedObjectPtr<ITrackRef> getITrackRef() override { return trackRef; }
    void addListener(IAudioStream2::Listener*, CallQueue*) override {}
    void removeListener(IAudioStream2::Listener*) override {}
    void OnPlayChanged(bool) override {}
    void OnCrossfade(AudioStream2*, AudioStream2*, float) override {}
    void PrepareToPlayImpl(float, float, AudioOutScanner2*, bool) override {}
    void updateReplayGain(bool dynamic, float preampDb) override { replayGain = { dynamic, preampDb }; }
    void updateDeviceSampleRateImpl(float rate) override { deviceRate = rate; }
    void StartListeningToMediaChanges(AudioOutScanner2*) override {}
    void StopListeningToMediaChanges() override {}
    void PlayImpl(bool) override {}
    void FadeInImpl(float) override {}
    void FadeOutImpl(float) override {}
    void StopImpl() override {}
    void stopThread() override {}
    bool SetInputPos(int64_t streamInput) override
    {
        requestedInputPos.push_back(streamInput);
        // The argument is a stream position but inputEnd is a file offset, so the stream-in offset
        // is taken off: 11000 with an offset of 9000 gives 2000. A refused request leaves inputEnd
        // alone, and the source goes on seeing the old position.
        if (inputPosReachable)
            inputEnd = streamInput - streamInOffset;
        return inputPosReachable;
    }
    void SkipToBufferFill(int frames) override { skippedToFill = frames; }
    int FillBufferImpl(juce::AudioBuffer<float>&, bool, int frames) override { return frames; }
    void SetMinimumGainFactor(float factor) override { minimumGain = factor; }
    float GetMinimumGainFactor() override { return minimumGain; }
    int64_t CurrentFrame() override { return frame; }
    int64_t SampleRate() override { return 44100; }
    int64_t PlayPos() override { return frame; }
    int64_t CurrentInputStart() override { return 0; }
    int64_t CurrentInputEnd() override { return inputEnd; }
    int CurrentBufferFill() override { return bufferFill; }
    bool EOS() override { return eos; }

    ReferenceCountedObjectPtr<ITrackRef> trackRef;
    int64_t streamInOffset = 0;
    int64_t frame = 0;
    int64_t inputEnd = 0;
    int bufferFill = 0;
    float minimumGain = 1.0f;
    bool eos = false;
    bool inputPosReachable = true;
    // Starting at -1 tells a skip that never came from a skip to 0.
    int skippedToFill = -1;
    float deviceRate = 0.0f;
    std::pair<bool, float> replayGain{ false, 0.0f };
    std::vector<int64_t> requestedInputPos;
};

// Records the calls a source makes on its mixer, in order.
class RecordingMixer : public AudioMixer
{
public:
    void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef>, ReferenceCountedObjectPtr<ITrackRef>, float, float,
                            bool, int64_t, float) override
    {
    }
    void setVolumeFadeFactor(float) override {}
    void SetPlay(bool) override {}
    void SetVolume(float, bool) override {}
    void updateReplayGain(bool, float) override {}
    void SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource>, float, float, bool) override {}
    void SetNextStream(ReferenceCountedObjectPtr<IAudioStream2>, ReferenceCountedObjectPtr<IAudioStream2>) override {}
    void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef>, ReferenceCountedObjectPtr<ITrackRef>) override {}
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef>, int64_t) override {}
    void restartAudioDeviceManager() override {}
    void StartDevice() override {}
    void StopDevice() override {}
    void Disabled(bool) override {}
    AudioDeviceManager* getDeviceManager() override { return nullptr; }
    std::string dumpDeviceInfo() override { return {}; }
    void AddListener(IAudioMixerListener*, CallQueue*) override {}
    void RemoveListener(IAudioMixerListener*) override {}
    void AddPlaybackListener(AudioMixerPlaybackListener*, CallQueue*) override {}
    void RemovePlaybackListener(AudioMixerPlaybackListener*) override {}
    void SetCurrentSourceImpl(ReferenceCountedObjectPtr<AudioSource> source, float fadeIn, float fadeOut) override
    {
        calls.push_back("set " + std::to_string(fadeIn) + " " + std::to_string(fadeOut));
        newSources.push_back(source);
    }
    void AddCurrentStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream) override
    {
        calls.push_back("add");
        streams.push_back(stream);
    }
    void RemoveStreamImpl(ReferenceCountedObjectPtr<AudioStream2> stream) override
    {
        calls.push_back("remove");
        streams.push_back(stream);
    }

    // Entries in streams line up with the add and remove calls alone. A set call stores its source
    // in newSources instead, so it takes up no index in streams.
    std::vector<std::string> calls;
    std::vector<ReferenceCountedObjectPtr<AudioSource>> newSources;
    std::vector<ReferenceCountedObjectPtr<AudioStream2>> streams;
};

// The successor cases fill this by position, so the field order matters: { 1, 100, 1000, 100,
// 9100, 500000 } has stream-in 1000, in 100, out 9100 and out sample 500000. Fields left out
// describe a track still being recorded.
struct MediaSetup
{
    int64_t feedID = 1;
    int64_t streamTag = 100;
    int64_t streamInOffset = 0;
    int64_t inOffset = 0;
    int64_t outOffset = -1; // -1: still being recorded
    int64_t outSample = -1;
};

ReferenceCountedObjectPtr<CountingMedia> makeMedia(const MediaSetup& setup)
{
    ReferenceCountedObjectPtr<CountingMedia> media(new CountingMedia());
    media->setFeedID(setup.feedID);
    media->setStreamTag(setup.streamTag);
    media->setStreamInOffset(setup.streamInOffset);
    media->setBegin(0, setup.inOffset, 0, 2, 44100);
    // The out sample is set first, so the end is complete once writing is declared finished. With
    // a negative outOffset, outSample is ignored.
    if (setup.outOffset >= 0)
    {
        media->setOutSample(setup.outSample);
        media->finishWriting(setup.outOffset);
    }
    return media;
}

class AudioSourceTest : public ::testing::Test
{
protected:
    // Builds the source over a current and a next stream and attaches it, delivering the media reports.
    void attach(ReferenceCountedObjectPtr<ITrackMedia> currentMedia, ReferenceCountedObjectPtr<ITrackMedia> nextMedia,
                bool persistent = false)
    {
        current = new ScriptedStream(currentMedia);
        if (nextMedia != nullptr)
            next = new ScriptedStream(nextMedia);
        current->streamInOffset = currentMedia->getStreamInOffset();
        if (next != nullptr)
            next->streamInOffset = nextMedia->getStreamInOffset();
        // The temporary returned by New lives until this statement ends, so source takes its own
        // reference before the temporary lets go.
        source = dynamic_cast<AudioSourceImpl*>(IAudioSource::New(current.get(), next.get(), persistent).get());
        // Attaching has to come first so that reports can reach the queue. Synchronising then
        // delivers them, and applyMediaReports makes the source act on them before its first
        // block, so that isSuccessor can be asked straight away.
        source->setCallbackQueue(&mixer, &queue);
        queue.synchronize();
        source->applyMediaReports();
    }

    void TearDown() override
    {
        // Detaching before the queue is drained lets calls that are still queued run while the
        // source, its streams and the mixer exist.
        if (source != nullptr)
            source->setCallbackQueue(&mixer, nullptr);
        queue.synchronize();
    }

    // Members are destroyed in reverse order: source goes first, then the streams, so the mixer
    // and the queue outlive it.
    ManualCallQueue queue{ "Audio Mixer Audio Thread Queue" };
    RecordingMixer mixer;
    ReferenceCountedObjectPtr<ScriptedStream> current;
    ReferenceCountedObjectPtr<ScriptedStream> next;
    ReferenceCountedObjectPtr<AudioSourceImpl> source;
};

TEST_F(AudioSourceTest, FactoryWithoutStreamsGivesNothingAndKeepsBothStreams)
{
    EXPECT_EQ(IAudioSource::New(), nullptr);
    attach(makeMedia({}), makeMedia({ .streamInOffset = 5000 }));
    EXPECT_EQ(source->getStream().get(), current.get());
    EXPECT_EQ(source->getNextStream().get(), next.get());
    EXPECT_EQ(source->getAudioStream().get(), current.get());
}

struct SuccessorCase
{
    const char* name;
    MediaSetup currentMedia;
    MediaSetup nextMedia;
    bool successor;
};

class AudioSourceSuccessorTest : public AudioSourceTest, public ::testing::WithParamInterface<SuccessorCase>
{
};

TEST_P(AudioSourceSuccessorTest, DecidesWhetherTheNextTrackContinuesTheRecording)
{
    // The cases mark out the rule: feed and stream tag must match, and the next in position must
    // lie after the current in position and not after the current end. Against 1100 and 10100,
    // 9000 + 1100 = 10100 and 9000 + 1 = 9001 pass, while 10101, 1100 and 500 fail. A current
    // track still being recorded sets no upper limit.
    attach(makeMedia(GetParam().currentMedia), makeMedia(GetParam().nextMedia));
    EXPECT_EQ(source->isSuccessor(), GetParam().successor);
}

// Current: stream-in 1000, in 100, out 9100: in position 1100, end position 10100.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSourceSuccessorTest,
    ::testing::Values(
        SuccessorCase{ "OtherRecordingOfTheStation", { 1, 100, 1000, 100, 9100, 500000 }, { 1, 200, 9000, 1100 },
                       false },
        SuccessorCase{ "OtherStationOverlapping", { 1, 100, 1000, 100, 9100, 500000 }, { 2, 100, 9000, 1100 }, false },
        SuccessorCase{ "InPointAtTheCurrentEnd", { 1, 100, 1000, 100, 9100, 500000 }, { 1, 100, 9000, 1100 }, true },
        SuccessorCase{ "InPointInsideTheCurrentTrack", { 1, 100, 1000, 100, 9100, 500000 }, { 1, 100, 9000, 1 },
                       true },
        SuccessorCase{ "InPointAfterTheCurrentEnd", { 1, 100, 1000, 100, 9100, 500000 }, { 1, 100, 9000, 1101 },
                       false },
        SuccessorCase{ "InPointAtTheCurrentIn", { 1, 100, 1000, 100, 9100, 500000 }, { 1, 100, 1000, 100 }, false },
        SuccessorCase{ "TrackPlayedAgain", { 1, 100, 1000, 100, 9100, 500000 }, { 1, 100, 0, 500 }, false },
        SuccessorCase{ "CurrentStillRecorded", { 1, 100, 1000, 100 }, { 1, 100, 9000, 1100 }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, CrossfadeStartsWithFourSecondsLeftAndOnlyOnce)
{
    attach(makeMedia({ .outOffset = 9000, .outSample = 1000000 }), makeMedia({ .feedID = 2 }));
    EXPECT_EQ(source->getCrossfadeWindow(), 176400);

    // One frame more than the window of 4 s * 44100 = 176400 is left, so nothing happens yet. At
    // frame 823600 exactly the window is left, and the fade begins.
    current->frame = 1000000 - 176401;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_TRUE(mixer.calls.empty());

    current->frame = 1000000 - 176400;
    EXPECT_TRUE(source->beginProcess(512));
    ASSERT_EQ(mixer.calls, std::vector<std::string>({ "set 4.000000 4.000000" }));
    // The next stream moves into a new source for the mixer to fade in, while this source keeps
    // the current stream to fade it out. Having given up its next stream, it has nothing to
    // crossfade to in the following block.
    EXPECT_EQ(mixer.newSources[0]->getStream().get(), next.get());
    EXPECT_EQ(source->getNextStream(), nullptr);
    EXPECT_EQ(source->getStream().get(), current.get());

    current->frame += 512;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_EQ(mixer.calls.size(), 1u);
}

TEST_F(AudioSourceTest, SameMediaForBothTracksRegistersOnceAndCrossfades)
{
    ReferenceCountedObjectPtr<CountingMedia> media = makeMedia({ .outOffset = 9000, .outSample = 1000000 });
    attach(media, media);
    EXPECT_EQ(media->registrations, 1);
    // The next in position equals the current one, so matching feed and tag are not enough.
    EXPECT_FALSE(source->isSuccessor());

    // With 1000 frames left, the full four-second fades are still asked for; they are not cut to
    // what remains.
    current->frame = 1000000 - 1000;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_EQ(mixer.calls, std::vector<std::string>({ "set 4.000000 4.000000" }));
}

TEST_F(AudioSourceTest, SuccessorSwitchWaitsForThePositionsToMeet)
{
    // Current: stream-in 1000, still recorded; next: stream-in 9000, in 1100.
    attach(makeMedia({ .streamInOffset = 1000 }), makeMedia({ .streamInOffset = 9000, .inOffset = 1100 }));
    ASSERT_TRUE(source->isSuccessor());
    current->bufferFill = 300;
    current->minimumGain = 0.5f;

    // The next stream is ahead: the current one plays on.
    current->inputEnd = 8000; // p = 9000
    next->inputEnd = 1000;    // q = 10000
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_TRUE(mixer.calls.empty());

    // The next stream is behind and cannot reach p yet: tried again later.
    current->inputEnd = 10000; // p = 11000
    next->inputPosReachable = false;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_TRUE(mixer.calls.empty());
    EXPECT_EQ(next->requestedInputPos, std::vector<int64_t>({ 11000 }));

    // The request now succeeds and moves the next stream's input end to 11000 - 9000 = 2000, which
    // makes both stream positions equal.
    next->inputPosReachable = true;
    EXPECT_TRUE(source->beginProcess(512));
    // Adding before removing means the mixer is not left without a stream between the two calls.
    EXPECT_EQ(mixer.calls, std::vector<std::string>({ "add", "remove" }));
    EXPECT_EQ(mixer.streams[0].get(), next.get());
    EXPECT_EQ(mixer.streams[1].get(), current.get());
    // Taking over the fill and the minimum gain lets the next stream carry on where the current
    // one stood, at the same level.
    EXPECT_EQ(next->skippedToFill, 300);
    EXPECT_EQ(next->minimumGain, 0.5f);
    EXPECT_EQ(source->getStream().get(), next.get());
    EXPECT_EQ(source->getNextStream(), nullptr);
    EXPECT_FALSE(source->isSuccessor());
}

TEST_F(AudioSourceTest, NextStreamWithoutABlockHasNotMetTheCurrentOneAtItsFileStart)
{
    // The next media's file starts at 9000 and its track at 10100.
    attach(makeMedia({ .streamInOffset = 1000 }), makeMedia({ .streamInOffset = 9000, .inOffset = 1100 }));
    ASSERT_TRUE(source->isSuccessor());

    // It reports its file's start (input end 0) before its first block: no switch yet.
    current->inputEnd = 8000; // p = 9000 = q
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_TRUE(mixer.calls.empty());
    EXPECT_TRUE(next->requestedInputPos.empty());

    // Once it has taken its first block, positions that meet switch.
    current->inputEnd = 9100; // p = 10100
    // 1100 + 9000 gives 10100 as well, so the switch needs no SetInputPos and the request list
    // stays empty.
    next->inputEnd = 1100;
    next->frame = 1152;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_EQ(mixer.calls, std::vector<std::string>({ "add", "remove" }));
    EXPECT_TRUE(next->requestedInputPos.empty());
}

TEST_F(AudioSourceTest, EndOfStreamWithUnplayedNextEndsTheSource)
{
    // Without an out point no crossfade window opens, so the stream ends while the next track is
    // still waiting. The next stream is not added then; the source just removes its current one
    // and reports that it is done.
    attach(makeMedia({}), makeMedia({ .feedID = 2 }));
    current->eos = true;
    EXPECT_FALSE(source->beginProcess(512));
    EXPECT_EQ(mixer.calls, std::vector<std::string>({ "remove" }));
    EXPECT_EQ(mixer.streams[0].get(), current.get());
    EXPECT_EQ(source->getStream(), nullptr);
}

TEST_F(AudioSourceTest, EndsWhenTheInputPassesTheFinalOutPoint)
{
    attach(makeMedia({ .streamInOffset = 1000, .outOffset = 9000, .outSample = 400000 }), nullptr);
    // The input end is a file offset and is held against the out offset: 8999 plays on, 9000 ends.
    // The frame stays at 0 and eos stays false, so the input position alone decides here.
    current->inputEnd = 8999;
    EXPECT_TRUE(source->beginProcess(512));
    current->inputEnd = 9000;
    EXPECT_FALSE(source->beginProcess(512));
    EXPECT_EQ(mixer.calls, std::vector<std::string>({ "remove" }));
}

TEST_F(AudioSourceTest, PersistentSourceNeverEndsByItself)
{
    attach(makeMedia({ .outOffset = 9000, .outSample = 400000 }), nullptr, true);
    // Both things that end an ordinary source are present: the end of the stream, and input past
    // the out offset of 9000.
    current->eos = true;
    current->inputEnd = 20000;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_TRUE(mixer.calls.empty());
}

TEST_F(AudioSourceTest, RateAndReplayGainReachBothStreams)
{
    attach(makeMedia({}), makeMedia({ .feedID = 2 }));
    source->updateDeviceSampleRate(48000.0f);
    source->updateReplayGain(true, 3.0f);
    for (ScriptedStream* stream : { current.get(), next.get() })
    {
        EXPECT_EQ(stream->deviceRate, 48000.0f);
        EXPECT_EQ(stream->replayGain, std::make_pair(true, 3.0f));
    }
}

TEST_F(AudioSourceTest, EndReportedLaterStartsTheCrossfadeWindow)
{
    ReferenceCountedObjectPtr<CountingMedia> media = makeMedia({});
    attach(media, makeMedia({ .feedID = 2 }));
    // This would be inside the window of an end at 1000000, but no end is known yet.
    current->frame = 999000;
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_TRUE(mixer.calls.empty());

    media->setOutSample(1000000);
    media->finishWriting(9000);
    queue.synchronize();
    // applyMediaReports is not called here: once the queue has delivered the report, beginProcess
    // has to take it up itself.
    EXPECT_TRUE(source->beginProcess(512));
    EXPECT_EQ(mixer.calls, std::vector<std::string>({ "set 4.000000 4.000000" }));
}

} // namespace
} // namespace oc
