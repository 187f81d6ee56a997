/*
 * Drives the mixer against a virtual output device and checks three things: the samples heard, the
 * notices sent to a listener and the calls that reach the playing streams. Requests go to the
 * mixer and take effect on its manager thread, so tests call waitForManagerThread() before relying
 * on them. Output appears only when render() runs device buffers by hand, and notices are read
 * after the event queue is synchronized. A typical test therefore requests, waits, renders, waits
 * again, synchronizes and compares. Constant-level streams make each expected sample a simple
 * product or sum.
 */
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_data/general/oc_ITrackRef.h"

#include "oc_CallbackCounting.h"
#include "support/oc_TestTrackRef.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace oc
{
namespace
{

// A stream that writes (or adds) a constant level, delivering at most `deliver` frames per call.
class LevelStream : public AudioStream2
{
public:
    // The default limit of 1 << 20 is 1,048,576 frames, so a stream given no limit fills a
    // 512-frame buffer whole. A smaller limit makes it run short in each call.
    explicit LevelStream(float level, int deliver = 1 << 20) : level(level), deliver(deliver) {}

    void setPlayPos(int64_t position, bool fadeIn, bool immediate) override
    {
        seeks.push_back({ position, fadeIn, immediate });
    }
    ReferenceCountedObjectPtr<ITrackRef> getITrackRef() override { return trackRef; }
    void addListener(IAudioStream2::Listener*, CallQueue*) override {}
    void removeListener(IAudioStream2::Listener*) override {}
    void OnPlayChanged(bool play) override { played.push_back(play); }
    void OnCrossfade(AudioStream2*, AudioStream2*, float) override {}
    void PrepareToPlayImpl(float rate, float, AudioOutScanner2*, bool) override { preparedRate = rate; }
    void updateReplayGain(bool enabled, float preamp) override { replayGain.push_back({ enabled, preamp }); }
    void updateDeviceSampleRateImpl(float rate) override { preparedRate = rate; }
    void StartListeningToMediaChanges(AudioOutScanner2*) override {}
    void StopListeningToMediaChanges() override {}
    void PlayImpl(bool) override {}
    void FadeInImpl(float) override {}
    void FadeOutImpl(float) override {}
    void StopImpl() override {}
    void stopThread() override {}
    bool SetInputPos(int64_t) override { return true; }
    void SkipToBufferFill(int) override {}
    int FillBufferImpl(juce::AudioBuffer<float>& buffer, bool overwrite, int frames) override
    {
        // The frames asked for are the last ones of the buffer: with 512 samples and 212 frames,
        // writing starts at 300 and the samples before it stay as they are.
        const int first = buffer.getNumSamples() - frames;
        const int count = std::min(frames, deliver);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            float* samples = buffer.getWritePointer(channel);
            for (int i = first; i < first + frames; ++i)
            {
                // Past the delivered count, overwriting stores zeros so that no old samples
                // remain, while adding leaves the buffer as it was.
                const float value = i < first + count ? level : 0.0f;
                samples[i] = overwrite ? value : samples[i] + (i < first + count ? value : 0.0f);
            }
        }
        // The result is a position counted from the buffer's start, not the number of frames
        // written. A limit of 300 gives 300 for a request of 512 frames in a buffer of 512, but
        // 512 for a request of the last 212.
        return first + count;
    }
    void SetMinimumGainFactor(float) override {}
    float GetMinimumGainFactor() override { return 1.0f; }
    int64_t CurrentFrame() override { return 0; }
    int64_t SampleRate() override { return 44100; }
    int64_t PlayPos() override { return 0; }
    int64_t CurrentInputStart() override { return 0; }
    int64_t CurrentInputEnd() override { return 0; }
    int CurrentBufferFill() override { return 0; }
    bool EOS() override { return eos; }

    const float level;
    const int deliver;
    ReferenceCountedObjectPtr<ITrackRef> trackRef;
    // Set by a test to end the stream. FillBufferImpl does not look at it, so the level goes on
    // for as long as the stream is asked for samples, and silence after the end must come from the
    // mixer.
    bool eos = false;
    // Holds the latest rate from either PrepareToPlayImpl or updateDeviceSampleRateImpl, so a test
    // sees which rate is in force but not which call brought it.
    float preparedRate = 0.0f;
    std::vector<bool> played;
    // One entry per setPlayPos call, as position, fadeIn and immediate.
    std::vector<std::tuple<int64_t, bool, bool>> seeks;
    std::vector<std::pair<bool, float>> replayGain;
};

// Records the mixer's events as texts, in order.
class RecordingListener : public IAudioMixerListener
{
public:
    void OnAudioMixerPlayChanged(bool play) override { events.push_back(std::string("play ") + (play ? "1" : "0")); }
    void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) override
    {
        // The text tells only whether there is a track, not which one; tests that need the
        // identity compare positionTracks instead.
        events.push_back(trackRef == nullptr ? "track none" : "track");
    }
    void OnAudioMixerVolumeChanged(float volume, bool mute) override
    {
        // The value is kept apart from the event text, so that it can be compared as a float
        // rather than in printed form.
        volumes.push_back(volume);
        events.push_back(std::string("volume") + (mute ? " muted" : ""));
    }
    void OnAudioMixerInterruptionStateChanged(bool interrupted) override
    {
        events.push_back(std::string("interrupted ") + (interrupted ? "1" : "0"));
    }
    void OnAudioMixerDeviceError(std::string message) override { events.push_back("error " + message); }
    void OnAudioMixerPlayPosChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position) override
    {
        events.push_back("position " + std::to_string(position));
        positionTracks.push_back(trackRef);
    }

    std::vector<std::string> events;
    std::vector<float> volumes;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> positionTracks;
};

// Gives each test a fresh virtual device, a mixer whose start-up work is done, and a listener that
// stays unattached until listen() is called.
class AudioMixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualAudio::reset();
        device = VirtualAudio::outputDevice();
        // Manual mode is set before the mixer is made, so the device is already in it when the
        // mixer opens it.
        VirtualAudio::setManualMode(device, true);
        // New() returns a temporary reference that lives to the end of this statement; the member
        // takes its own reference before that one goes.
        mixer = dynamic_cast<AudioMixerImpl*>(AudioMixer::New(gui, *pool).get());
        mixer->waitForManagerThread();
    }

    void TearDown() override
    {
        // The listener is removed while the mixer still exists. The mixer is then released, its
        // last notices are drained, and only after that is the virtual device reset under it.
        if (listening)
            mixer->RemoveListener(&listener);
        mixer->waitForManagerThread();
        mixer = nullptr;
        events.synchronize();
        VirtualAudio::reset();
        // Runs the JUCE message loop for one millisecond, so that messages still posted there are
        // handled within this test.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // Records that the listener was added, because TearDown removes it only in that case. The
    // first notices also pass through the event queue, so a test that wants only later ones waits,
    // synchronizes and clears the list.
    void listen()
    {
        mixer->AddListener(&listener, &events);
        listening = true;
    }

    // Plays a source over the stream and waits until the manager thread applied it.
    ReferenceCountedObjectPtr<IAudioSource> play(ReferenceCountedObjectPtr<LevelStream> stream)
    {
        // A later play() does not take away the earlier source: two streams of 0.25 are heard
        // together as 0.5 until one of them ends. Nothing is rendered here, so the caller still
        // has to run buffers.
        ReferenceCountedObjectPtr<IAudioSource> source = IAudioSource::New(stream.get(), nullptr, false);
        mixer->SetCurrentSource(source, 0.0f, 0.0f, true);
        mixer->SetPlay(true);
        mixer->waitForManagerThread();
        return source;
    }

    // Renders buffers and returns the left channel of what was heard (stereo interleaved capture).
    std::vector<float> render(int buffers, int channel = 0, int channels = 2)
    {
        // Clearing the capture first limits the result to the buffers of this call.
        VirtualAudio::clearCapture(device);
        VirtualAudio::render(device, buffers);
        const std::vector<float> interleaved = VirtualAudio::captured(device).at(0);
        std::vector<float> result;
        // Picks one channel by its stride: channel 0 of 2 takes samples 0, 2, 4 and so on. A mono
        // device needs channels set to 1, or every second frame would be lost.
        for (size_t i = static_cast<size_t>(channel); i < interleaved.size(); i += static_cast<size_t>(channels))
            result.push_back(interleaved[i]);
        return result;
    }

    // The queue and the pool are handed to the mixer and declared before it, so they are destroyed
    // after the fixture's reference to it.
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool{ new BufferPoolHolder() };
    ManualCallQueue events{ "test events" };
    RecordingListener listener;
    bool listening = false;
    // render() reads this id, so a test that switches the output must store the new device here
    // before it renders again.
    AudioObjectID device = 0;
    ReferenceCountedObjectPtr<AudioMixerImpl> mixer;
};

// One row of the gain table: the level a stream writes, the volume and mute asked for, and the
// sample that must come out.
struct GainCase
{
    const char* name;
    float level;
    float volume;
    bool mute;
    float heard;
};

class AudioMixerGainTest : public AudioMixerTest, public ::testing::WithParamInterface<GainCase>
{
};

TEST_P(AudioMixerGainTest, OutputIsTheStreamTimesVolumeClipped)
{
    mixer->SetVolume(GetParam().volume, GetParam().mute);
    play(new LevelStream(GetParam().level));
    const std::vector<float> heard = render(2);
    ASSERT_FALSE(heard.empty());
    // Each sample is compared, from the first one on, so a volume set before playing has to hold
    // at once, without a ramp.
    for (const float sample : heard)
        ASSERT_FLOAT_EQ(sample, GetParam().heard);
    // ASSERT_FLOAT_EQ tolerates a few units in the last place; muted output has to be zero
    // exactly.
    if (GetParam().mute)
    {
        EXPECT_EQ(heard.front(), 0.0f);
    }
}

// A volume of 2.0 counts as 1.0, so 0.8 stays 0.8; using it unclamped would give 1.6, clipped to
// 1.0. The two clipping rows show the output held to the range from -1 to 1: 1.5 becomes 1.0 and
// -3.0 becomes -1.0.
INSTANTIATE_TEST_SUITE_P(Cases, AudioMixerGainTest,
                         ::testing::Values(GainCase{ "Half", 0.4f, 0.5f, false, 0.2f },
                                           GainCase{ "VolumeAboveOneIsOne", 0.8f, 2.0f, false, 0.8f },
                                           GainCase{ "ClippedHigh", 1.5f, 1.0f, false, 1.0f },
                                           GainCase{ "ClippedLow", -3.0f, 1.0f, false, -1.0f },
                                           GainCase{ "MuteIsExactSilence", 0.7f, 1.0f, true, 0.0f }),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioMixerTest, VolumeIsClampedAndTheEventsCarryTheStoredValue)
{
    listen();
    mixer->SetVolume(0.0f, false);
    mixer->SetVolume(2.0f, false);
    mixer->waitForManagerThread();
    events.synchronize();
    // A volume of zero is stored as 1e-10 and 2.0 as 1.0, and the notices carry these stored
    // values in the order of the requests. There are just two entries because a new listener is
    // not told the current volume.
    EXPECT_EQ(listener.volumes, std::vector<float>({ 1e-10f, 1.0f }));
}

TEST_F(AudioMixerTest, FadeFactorScalesTheOutput)
{
    // The fade factor multiplies the level on top of the volume, which is 1 unless set: 0.8 * 0.25
    // = 0.2.
    mixer->setVolumeFadeFactor(0.25f);
    play(new LevelStream(0.8f));
    const std::vector<float> heard = render(1);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), 0.2f);
}

TEST_F(AudioMixerTest, OlderSourceAddsOntoWhatTheNewerDelivered)
{
    play(new LevelStream(0.5f));
    // This stream stops after 300 frames of each call, which leaves the rest of the buffer for the
    // test to look at.
    ReferenceCountedObjectPtr<LevelStream> newer(new LevelStream(0.25f, 300));
    play(newer);
    const std::vector<float> heard = render(1);
    ASSERT_GT(heard.size(), 300u);
    // Frames 0 to 299 hold 0.25 + 0.5 = 0.75. From frame 300 on there is silence although the
    // older stream could go on, because it is mixed only into the part the newer one delivered.
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_FLOAT_EQ(heard[i], i < 300 ? 0.75f : 0.0f) << i;
}

TEST_F(AudioMixerTest, PauseSilencesAndPlayResumes)
{
    ReferenceCountedObjectPtr<LevelStream> stream(new LevelStream(0.5f));
    play(stream);
    EXPECT_FLOAT_EQ(render(1).back(), 0.5f);

    mixer->SetPlay(false);
    mixer->waitForManagerThread();
    // Silence is expected from the first sample after the pause, so no fading tail may be left
    // over.
    for (const float sample : render(1))
        ASSERT_EQ(sample, 0.0f);

    mixer->SetPlay(true);
    mixer->waitForManagerThread();
    EXPECT_FLOAT_EQ(render(1).back(), 0.5f);
    // The stream hears of each change once: the start made by play(), the pause and the resume.
    EXPECT_EQ(stream->played, std::vector<bool>({ true, false, true }));
}

TEST_F(AudioMixerTest, LastSourceEndingGivesOneEmptyTrackEventThenSilence)
{
    ReferenceCountedObjectPtr<LevelStream> stream(new LevelStream(0.5f));
    play(stream);
    listen();
    mixer->waitForManagerThread();
    // One buffer is rendered and its notices are delivered and cleared, so that what follows comes
    // from the end of the stream alone.
    render(1);
    mixer->waitForManagerThread();
    events.synchronize();
    listener.events.clear();

    stream->eos = true;
    // Three buffers run after the end, yet the listener may hear of the empty track only once.
    render(3);
    mixer->waitForManagerThread();
    events.synchronize();
    EXPECT_EQ(listener.events, std::vector<std::string>({ "track none" }));
    for (const float sample : render(2))
        ASSERT_EQ(sample, 0.0f);
    mixer->waitForManagerThread();
    events.synchronize();
    // Further callbacks without a source must not repeat the notice.
    EXPECT_EQ(listener.events.size(), 1u);
}

TEST_F(AudioMixerTest, ListenerLearnsThePlayAndInterruptionStates)
{
    listen();
    mixer->waitForManagerThread();
    events.synchronize();
    // A new listener is told the current states without asking, here paused and not interrupted.
    EXPECT_EQ(listener.events, std::vector<std::string>({ "play 0", "interrupted 0" }));

    listener.events.clear();
    mixer->SetPlay(true);
    // The second request changes nothing, so it brings no second "play 1".
    mixer->SetPlay(true);
    mixer->waitForManagerThread();
    events.synchronize();
    // A change of the play state is followed by the interruption state, even when that one stayed
    // the same.
    EXPECT_EQ(listener.events, std::vector<std::string>({ "play 1", "interrupted 0" }));
}

TEST_F(AudioMixerTest, ListenerAddedAfterATrackStartedLearnsTheTrackFirst)
{
    ReferenceCountedObjectPtr<LevelStream> stream(new LevelStream(0.5f));
    stream->trackRef = new test::TestTrackRef(nullptr);
    play(stream);
    // The buffer is rendered before the listener is added, so the track is already playing when
    // the listener arrives.
    render(1);
    listen();
    mixer->waitForManagerThread();
    events.synchronize();
    EXPECT_EQ(listener.events, std::vector<std::string>({ "track", "play 1", "interrupted 0" }));
}

TEST_F(AudioMixerTest, DeviceMessagesAreFilteredAndInterruptionsReported)
{
    listen();
    mixer->waitForManagerThread();
    events.synchronize();
    listener.events.clear();

    // This exact text is turned into a state change and not passed on as an error. The two
    // messages after it produce no event at all.
    mixer->audioDeviceError("iOS audio session interruption");
    mixer->audioDeviceError("failed with code 77686F3F");
    mixer->audioDeviceError("error 'who?'");
    // The trailing space makes this another text. The match is on the whole message, so it is
    // reported as an ordinary error and does not touch the interruption state.
    mixer->audioDeviceError("iOS audio session interruption ");
    mixer->audioDeviceError("iOS audio session resumed");
    mixer->waitForManagerThread();
    events.synchronize();
    EXPECT_EQ(listener.events, std::vector<std::string>({ "interrupted 1", "error iOS audio session interruption ",
                                                          "interrupted 0" }));
}

TEST_F(AudioMixerTest, PlayFalseWhileInterruptedReopensAndReports)
{
    play(new LevelStream(0.5f));
    render(1);
    listen();
    mixer->audioDeviceError("iOS audio session interruption");
    mixer->waitForManagerThread();
    events.synchronize();
    listener.events.clear();

    mixer->SetPlay(false);
    mixer->waitForManagerThread();
    events.synchronize();
    // Pausing during an interruption also ends the interrupted state, and the check below wants a
    // device to be open again.
    EXPECT_EQ(listener.events, std::vector<std::string>({ "play 0", "interrupted 0" }));
    EXPECT_NE(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
}

TEST_F(AudioMixerTest, StartDeviceWhileDisabledDoesNothingButStopCloses)
{
    // The device is closed first; only then does a null device after StartDevice() show that the
    // disabled mixer ignored the call.
    mixer->StopDevice();
    mixer->waitForManagerThread();
    EXPECT_EQ(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
    mixer->Disabled(true);
    mixer->StartDevice();
    mixer->waitForManagerThread();
    EXPECT_EQ(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
    mixer->Disabled(false);
    // Once the mixer is enabled again, the same call opens the device.
    mixer->StartDevice();
    mixer->waitForManagerThread();
    EXPECT_NE(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
}

TEST_F(AudioMixerTest, DeviceReportListsTheVirtualOutput)
{
    const std::string report = mixer->dumpDeviceInfo();
    EXPECT_NE(report.find("Device Type: "), std::string::npos);
    // The search finds the text anywhere, so this asks for a rule that ends in at least 27 equals
    // signs before the line break.
    EXPECT_NE(report.find(std::string(27, '=') + "\n"), std::string::npos);
    // The text stops before the transport type's value, which may therefore be anything. The whole
    // report is printed on a mismatch.
    EXPECT_NE(report.find("Device: Virtual Output, transport type "), std::string::npos) << report;
    EXPECT_NE(report.find(std::string(29, '-') + "\n"), std::string::npos);
}

// A stream whose destruction waits like the join of a decoding thread stalled on a recording.
class StalledStream : public LevelStream
{
public:
    StalledStream(std::atomic<bool>& release, std::atomic<bool>& destroyedOnCaller)
        : LevelStream(0.5f), release(release), destroyedOnCaller(destroyedOnCaller), caller(std::this_thread::get_id())
    {
    }
    ~StalledStream() override
    {
        // Noted before the wait below, by comparing with the thread that constructed the stream,
        // which is the test's own.
        destroyedOnCaller = std::this_thread::get_id() == caller;
        // Holds whichever thread drops the last reference. If that happened on the test thread
        // inside render(), release could never be set and the test would hang.
        while (!release)
            std::this_thread::yield();
    }

private:
    // Both flags belong to the test and have to outlive the stream, since the destructor uses
    // them.
    std::atomic<bool>& release;
    std::atomic<bool>& destroyedOnCaller;
    const std::thread::id caller;
};

TEST_F(AudioMixerTest, RemovingAStalledStreamNeverBlocksTheCallback)
{
    std::atomic<bool> release{ false };
    // Starts as true, so the test also fails if the stream is never destroyed.
    std::atomic<bool> destroyedOnCaller{ true };
    {
        // The inner scope gives up the test's own reference, so the last one is held on the
        // mixer's side.
        ReferenceCountedObjectPtr<LevelStream> stream(new StalledStream(release, destroyedOnCaller));
        play(stream);
        render(1);
        stream->eos = true;
    }
    // The stream ends in this callback; its last reference leaves with the manager thread.
    for (const float sample : render(2))
        ASSERT_EQ(sample, 0.0f);
    // Release has to come before the wait, which would otherwise last as long as the stalled
    // destructor. The wait in turn lets the destructor finish before the flags go out of scope.
    release = true;
    mixer->waitForManagerThread();
    EXPECT_FALSE(destroyedOnCaller.load());
}

AudioDeviceDescription outputOnly(const std::string& name, uint32_t channels, double rate)
{
    AudioDeviceDescription description;
    description.name = name;
    // A single output stream with the given number of channels.
    description.outputStreams = { channels };
    description.nominalSampleRate = rate;
    return description;
}

// Makes a new virtual device the default output and waits until the mixer has handled the change.
AudioObjectID switchDefaultOutput(AudioMixerImpl& mixer, const AudioDeviceDescription& description)
{
    // Manual mode is set before the device becomes the default, so it is in place when the mixer
    // opens it. The notification has to be delivered before the wait for the manager thread, or
    // that wait could end before the change had reached the mixer.
    const AudioObjectID added = VirtualAudio::addDevice(description);
    VirtualAudio::setManualMode(added, true);
    VirtualAudio::setDefaultOutputDevice(added);
    VirtualAudio::waitForNotifications();
    mixer.waitForManagerThread();
    return added;
}

TEST_F(AudioMixerTest, DefaultOutputChangeWhilePausedLeavesTheDeviceClosed)
{
    // Asserts an open device first, so that the null afterwards is surely the effect of the
    // change. The mixer was never told to play.
    ASSERT_NE(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
    switchDefaultOutput(*mixer, outputOnly("Studio", 2, 44100));
    EXPECT_EQ(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
}

TEST_F(AudioMixerTest, DefaultOutputChangeWhilePlayingPlaysOnTheNewDevice)
{
    play(new LevelStream(0.5f));
    render(1);
    device = switchDefaultOutput(*mixer, outputOnly("Studio", 2, 44100));
    const std::vector<float> heard = render(2);
    ASSERT_FALSE(heard.empty());
    EXPECT_FLOAT_EQ(heard.back(), 0.5f);
}

TEST_F(AudioMixerTest, OneChannelDeviceGetsChannelZeroOnly)
{
    mixer->SetVolume(0.5f, false);
    play(new LevelStream(1.5f));
    render(1);
    device = switchDefaultOutput(*mixer, outputOnly("Mono", 1, 44100));
    const std::vector<float> heard = render(2, 0, 1);
    ASSERT_FALSE(heard.empty());
    // The volume comes before the clipping: 1.5 * 0.5 = 0.75, whereas clipping first would give
    // 0.5. Adding both channels together would give 1.5, clipped to 1.0.
    for (const float sample : heard)
        ASSERT_FLOAT_EQ(sample, 0.75f);
}

TEST_F(AudioMixerTest, NewRateReachesFadingSourcesBeforeTheFirstCallback)
{
    ReferenceCountedObjectPtr<LevelStream> older(new LevelStream(0.25f));
    ReferenceCountedObjectPtr<LevelStream> newer(new LevelStream(0.25f));
    play(older);
    play(newer);
    render(1);
    ASSERT_EQ(newer->preparedRate, 44100.0f);
    device = switchDefaultOutput(*mixer, outputOnly("Studio48", 2, 48000));
    // Nothing was rendered since the switch, so the new rate must have come from opening the
    // device and not from a callback. The older source has to get it too, as it is still being
    // mixed.
    EXPECT_EQ(older->preparedRate, 48000.0f);
    EXPECT_EQ(newer->preparedRate, 48000.0f);
}

// A stream with a track reference that plays no media.
ReferenceCountedObjectPtr<LevelStream> trackStream()
{
    ReferenceCountedObjectPtr<LevelStream> stream(new LevelStream(0.25f));
    stream->trackRef = new test::TestTrackRef(nullptr);
    return stream;
}

TEST_F(AudioMixerTest, SeekingReachesTheAudibleTrackOnlyAndIsReported)
{
    ReferenceCountedObjectPtr<LevelStream> older = trackStream();
    ReferenceCountedObjectPtr<LevelStream> newer = trackStream();
    play(older);
    play(newer);
    render(1);
    listen();
    mixer->waitForManagerThread();
    events.synchronize();
    listener.events.clear();

    // The older track is still audible while it fades out; a track that does not play is not sought.
    mixer->setPlayPos(older->trackRef, 5000);
    // This reference belongs to no playing source, so the request must cause neither a seek nor a
    // notice.
    mixer->setPlayPos(new test::TestTrackRef(nullptr), 7000);
    mixer->waitForManagerThread();
    // The seek is carried out in a callback and its notice comes back through the manager thread,
    // hence a wait on both sides of this buffer.
    render(1);
    mixer->waitForManagerThread();
    events.synchronize();
    // The seek arrives with fadeIn set and immediate not set.
    EXPECT_EQ(older->seeks, (std::vector<std::tuple<int64_t, bool, bool>>{ { 5000, true, false } }));
    EXPECT_TRUE(newer->seeks.empty());
    EXPECT_EQ(listener.events, std::vector<std::string>({ "position 5000" }));
    EXPECT_EQ(listener.positionTracks, std::vector<ReferenceCountedObjectPtr<ITrackRef>>({ older->trackRef }));
}

TEST_F(AudioMixerTest, NextTrackReachesTheSourceThroughTheGuiQueueOnceAndAnEmptyNextRemovesIt)
{
    ReferenceCountedObjectPtr<LevelStream> stream = trackStream();
    ReferenceCountedObjectPtr<IAudioSource> source = play(stream);
    render(1);
    const ReferenceCountedObjectPtr<ITrackRef> next(new test::TestTrackRef(nullptr));
    // The audio thread only posts to the GUI queue; the manager thread makes the stream, and the next
    // callback hands it to the source.
    auto handOver = [&](ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> nextRef)
    {
        mixer->setNextTrackRef(current, nextRef);
        mixer->waitForManagerThread();
        render(1);
        mixer->waitForManagerThread();
        render(1);
        // Read before the GUI queue runs, to show that the source gets no new stream until that
        // queue has been served.
        const ReferenceCountedObjectPtr<IAudioStream2> before = source->getNextStream();
        gui.synchronize();
        mixer->waitForManagerThread();
        render(1);
        return before;
    };

    EXPECT_EQ(handOver(stream->trackRef, next), nullptr);
    const ReferenceCountedObjectPtr<IAudioStream2> made = source->getNextStream();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getITrackRef(), next);

    // Asking for the same next track again must keep the stream already made; the same object is
    // expected, not an equal one.
    handOver(stream->trackRef, next);
    EXPECT_EQ(source->getNextStream(), made);
    // The current track given here is not the one playing, so the request is ignored, and so is
    // the one below with no current track.
    handOver(new test::TestTrackRef(nullptr), new test::TestTrackRef(nullptr));
    EXPECT_EQ(source->getNextStream(), made);
    handOver(nullptr, new test::TestTrackRef(nullptr));
    EXPECT_EQ(source->getNextStream(), made);

    // With the right current track, an empty next track takes the prepared stream away.
    handOver(stream->trackRef, nullptr);
    EXPECT_EQ(source->getNextStream(), nullptr);
}

TEST_F(AudioMixerTest, ReplayGainReachesEveryAudibleStream)
{
    ReferenceCountedObjectPtr<LevelStream> older = trackStream();
    ReferenceCountedObjectPtr<LevelStream> newer = trackStream();
    play(older);
    play(newer);
    render(1);
    mixer->updateReplayGain(false, 2.5f);
    mixer->waitForManagerThread();
    render(1);
    // One entry each: the older stream gets the values as well as the newer, and starting a source
    // does not send any by itself.
    for (LevelStream* stream : { older.get(), newer.get() })
        EXPECT_EQ(stream->replayGain, (std::vector<std::pair<bool, float>>{ { false, 2.5f } }));
}

TEST_F(AudioMixerTest, SteadyStateCallbacksAllocateNothing)
{
    play(new LevelStream(0.25f));
    play(new LevelStream(0.25f));
    // Four buffers go through first, so that one-time work at the start of playing is not counted.
    render(4);
    // The callback is driven directly: the virtual device's own cycle is not the mixer's to keep free.
    std::vector<float> left(512), right(512);
    float* outputs[] = { left.data(), right.data() };
    test::CallCounts counts;
    {
        // Counting ends with this block, before the checks below can allocate anything themselves.
        test::CountingScope counting(counts);
        for (int i = 0; i < 1000; ++i)
            mixer->audioDeviceIOCallback(nullptr, 0, outputs, 2, 512);
    }
    EXPECT_EQ(counts.allocations, 0);
    // The sum of both streams, 0.25 + 0.25, shows that the counted callbacks really mixed and did
    // not return early.
    EXPECT_FLOAT_EQ(left[511], 0.5f);
}

// A listener may be deleted as soon as RemoveListener returns: neither its pending add nor a notice queued
// before the removal may reach it afterwards.
TEST_F(AudioMixerTest, NothingReachesAListenerOnceItIsRemoved)
{
    RecordingListener removedBeforeItsAdd;
    mixer->AddListener(&removedBeforeItsAdd, &events);
    // There is no wait between adding and removing, so the manager thread may not have handled the
    // add yet.
    mixer->RemoveListener(&removedBeforeItsAdd);

    RecordingListener removedWithNoticesQueued;
    mixer->AddListener(&removedWithNoticesQueued, &events);
    mixer->waitForManagerThread();
    // The notices of the add and of this volume change are now waiting in the event queue, not yet
    // delivered when the listener is removed.
    mixer->SetVolume(0.5f, false);
    mixer->waitForManagerThread();
    mixer->RemoveListener(&removedWithNoticesQueued);
    // Delivered right away, before the manager thread could do anything more.
    events.synchronize();
    EXPECT_TRUE(removedWithNoticesQueued.events.empty());

    // A second round gives the manager thread time to handle the add that was still pending, which
    // must not bring the removed listener back.
    mixer->waitForManagerThread();
    events.synchronize();
    EXPECT_TRUE(removedBeforeItsAdd.events.empty());
    EXPECT_TRUE(removedWithNoticesQueued.events.empty());
}

} // namespace
} // namespace oc
