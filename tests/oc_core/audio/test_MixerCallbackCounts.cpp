// What the mixer's device callback allocates and locks while real recordings play on the virtual device in
// manual mode: a track start, then a second one that crossfades from the first, and the crossfade the second
// starts by itself at its out point into the next track. The device runs at 44.1 kHz and at 48 kHz, so that
// each start meets a stream whose media has the other rate.
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_AudioSourceImpl.h"
#include "oc_core/audio/oc_AudioStream2Impl.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"

#include "oc_CallbackCounting.h"
#include "oc_PlaybackTestSupport.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace oc
{
namespace
{

constexpr int countedCallbacks = 1000;
constexpr int countedSecondStart = 300;
constexpr float countedCrossfadeSeconds = 1.0f;
constexpr int deviceFrames = 512;

// The second track (48 kHz) plays 512 x 48000 / device rate of its frames a callback; its out point makes its
// own four-second crossfade into the next track start some 260 callbacks after it began.
int64_t countedSecondOutSample(double deviceRate)
{
    return 4 * 48000 + 260 * static_cast<int64_t>(std::lround(deviceFrames * 48000.0 / deviceRate));
}

// Stands in for the mixer at the device manager, counting inside the mixer's callback only.
class CountedMixerCallback : public AudioIODeviceCallback
{
public:
    explicit CountedMixerCallback(AudioMixerImpl& mixer) : mixer(mixer) {}

    void audioDeviceIOCallback(const float** inputs, int numInputs, float** outputs, int numOutputs,
                               int numSamples) override
    {
        {
            test::CountingScope counting(*counts);
            mixer.audioDeviceIOCallback(inputs, numInputs, outputs, numOutputs, numSamples);
        }
        peak = 0.0f;
        for (int channel = 0; channel < numOutputs; ++channel)
            for (int i = 0; i < numSamples; ++i)
                peak = std::max(peak, std::fabs(outputs[channel][i]));
    }
    void audioDeviceAboutToStart(AudioIODevice* device) override { mixer.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { mixer.audioDeviceStopped(); }
    void audioDeviceError(const std::string& message) override { mixer.audioDeviceError(message); }

    test::CallCounts* counts = nullptr;
    float peak = 0.0f;

private:
    AudioMixerImpl& mixer;
};

// On a clock-paced device: counts, on the device's own thread, everything it does from the end of one call of
// the mixer's callback to the start of the next (the whole device period but the mixer's part), and the
// mixer's callback apart.
class PeriodCountingCallback : public AudioIODeviceCallback
{
public:
    static constexpr int periods = 120;

    explicit PeriodCountingCallback(AudioMixerImpl& mixer) : mixer(mixer) {}

    void audioDeviceIOCallback(const float** inputs, int numInputs, float** outputs, int numOutputs,
                               int numSamples) override
    {
        const int call = calls.load(std::memory_order_relaxed);
        if (call >= periods)
            return mixer.audioDeviceIOCallback(inputs, numInputs, outputs, numOutputs, numSamples);
        between.reset();
        {
            test::CountingScope counting(mixerCounts[static_cast<size_t>(call)]);
            mixer.audioDeviceIOCallback(inputs, numInputs, outputs, numOutputs, numSamples);
        }
        if (call + 1 < periods)
            between.emplace(deviceCounts[static_cast<size_t>(call)]);
        calls.store(call + 1, std::memory_order_release);
    }
    void audioDeviceAboutToStart(AudioIODevice* device) override { mixer.audioDeviceAboutToStart(device); }
    void audioDeviceStopped() override { mixer.audioDeviceStopped(); }
    void audioDeviceError(const std::string& message) override { mixer.audioDeviceError(message); }

    std::atomic<int> calls{ 0 };
    std::array<test::CallCounts, periods> mixerCounts{};
    std::array<test::CallCounts, periods> deviceCounts{}; // the last one stays empty

private:
    AudioMixerImpl& mixer;
    std::optional<test::CountingScope> between;
};

class PositionEvents : public IAudioMixerListener
{
public:
    void OnAudioMixerPlayPosChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t) override
    {
        tracks.insert(trackRef.get());
    }
    std::set<ITrackRef*> tracks;
};

struct CountedCycle
{
    test::CallCounts mixer;
    test::CallCounts whole; // the device's whole cycle, the mixer's callback included
    float peak = 0.0f;
};

// How many callbacks of a stretch allocated or locked, and how often.
struct StretchSummary
{
    int callbacks = 0;
    int allocating = 0;
    int64_t allocations = 0;
    int locking = 0;
    int64_t locks = 0;

    void add(const test::CallCounts& counts)
    {
        ++callbacks;
        allocating += counts.allocations > 0 ? 1 : 0;
        allocations += counts.allocations;
        locking += counts.locks > 0 ? 1 : 0;
        locks += counts.locks;
    }
    std::string text() const
    {
        char line[160];
        std::snprintf(line, sizeof line, "%4d callbacks: %3d allocate (%4lld times), %3d lock (%4lld times)",
                      callbacks, allocating, static_cast<long long>(allocations), locking,
                      static_cast<long long>(locks));
        return line;
    }
};

ReferenceCountedObjectPtr<ITrackRef> countedTrack(const std::filesystem::path& recording,
                                                   const std::filesystem::path& copy, long rate = 0,
                                                   int64_t outSample = -1)
{
    ReferenceCountedObjectPtr<test::TestTrackMedia> media = test::finishedMedia(recording, copy);
    if (rate > 0)
        media->setBegin(0, 0, 0, 2, rate);
    media->setOutSample(outSample);
    return new test::TestTrackRef(ReferenceCountedObjectPtr<ITrackMedia>(media.get()));
}

// The parameter: the device's sample rate.
class MixerCallbackCountsTest : public ::testing::TestWithParam<double>
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    void SetUp() override
    {
        VirtualAudio::reset();
        device = VirtualAudio::outputDevice();
        ASSERT_EQ(VirtualAudio::setNominalSampleRate(device, GetParam()), noErr);
        renderer = std::make_unique<VirtualAudio::Renderer>(device);
        VirtualAudio::setManualMode(device, true);
        // The capture is the device's own bookkeeping, not the callback's.
        VirtualAudio::setCapturing(device, false);
        mixer = dynamic_cast<AudioMixerImpl*>(AudioMixer::New(gui, *pool).get());
        mixer->AddListener(&positions, &events);
        mixer->updateReplayGain(false, 0.0f);
        mixer->SetVolume(1.0f, false);
        mixer->SetPlay(true);
        mixer->waitForManagerThread();
        ASSERT_NE(mixer->getDeviceManager()->getCurrentAudioDevice(), nullptr);
        ASSERT_EQ(mixer->getDeviceManager()->getCurrentAudioDevice()->getCurrentSampleRate(), GetParam());
        counted = std::make_unique<CountedMixerCallback>(*mixer);
        mixer->getDeviceManager()->removeAudioCallback(mixer.get());
        mixer->getDeviceManager()->addAudioCallback(counted.get());
    }

    void TearDown() override
    {
        if (mixer == nullptr)
            return;
        if (counted != nullptr)
            mixer->getDeviceManager()->removeAudioCallback(counted.get());
        mixer->RemoveListener(&positions);
        mixer->waitForManagerThread();
        streams.clear();
        mixer = nullptr;
        events.synchronize();
        VirtualAudio::reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // The track becomes current in the next callback.
    void start(ReferenceCountedObjectPtr<ITrackRef> track, ReferenceCountedObjectPtr<ITrackRef> next,
               float fadeSeconds)
    {
        mixer->setCurrentTrackRef(track, next, fadeSeconds, fadeSeconds, true, -1, 0.1f);
        mixer->waitForManagerThread();
    }

    void keepPacing()
    {
        mixer->waitForManagerThread();
        auto* source = dynamic_cast<AudioSourceImpl*>(mixer->currentSource().get());
        ASSERT_NE(source, nullptr);
        for (const ReferenceCountedObjectPtr<IAudioStream2>& stream : { source->getStream(), source->getNextStream() })
            if (stream != nullptr)
            {
                streams.emplace_back(dynamic_cast<AudioStream2Impl*>(stream.get()));
                ASSERT_NE(streams.back(), nullptr);
            }
    }

    // One device cycle once every stream has decoded ahead, so that no callback waits for decoding.
    CountedCycle renderCounted()
    {
        for (const ReferenceCountedObjectPtr<AudioStream2Impl>& stream : streams)
            EXPECT_TRUE(test::waitFor([&] { return stream->EOS() || stream->getDecodeAhead()->DecodedCount() >= 2; }));
        CountedCycle cycle;
        counted->counts = &cycle.mixer;
        int rendered = 0;
        {
            test::CountingScope counting(cycle.whole);
            rendered = renderer->render(1);
        }
        EXPECT_EQ(rendered, 1);
        cycle.peak = counted->peak;
        events.synchronize();
        return cycle;
    }

    test::TempDir dir;
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool{ new BufferPoolHolder() };
    ManualCallQueue events{ "test events" };
    PositionEvents positions;
    AudioObjectID device = 0;
    std::unique_ptr<VirtualAudio::Renderer> renderer; // found once, so that a render is the device's cycle only
    ReferenceCountedObjectPtr<AudioMixerImpl> mixer;
    std::unique_ptr<CountedMixerCallback> counted;
    std::vector<ReferenceCountedObjectPtr<AudioStream2Impl>> streams;
};

TEST_P(MixerCallbackCountsTest, NoCallbackAllocatesOrLocksAcrossTwoTrackStartsAndTwoCrossfades)
{
    const ReferenceCountedObjectPtr<ITrackRef> first =
        countedTrack(test::Recordings::instance().get("stereo44.mp3"), dir / "first.mp3");
    const ReferenceCountedObjectPtr<ITrackRef> second = countedTrack(test::Recordings::instance().get("stereo48.mp3"),
                                                                     dir / "second.mp3", 48000, countedSecondOutSample(GetParam()));
    const ReferenceCountedObjectPtr<ITrackRef> third =
        countedTrack(test::Recordings::instance().get("stereo44.mp3"), dir / "third.mp3");
    std::vector<CountedCycle> cycles;
    cycles.reserve(countedCallbacks);
    for (int i = 0; i < countedCallbacks && !HasFatalFailure(); ++i)
    {
        if (i == 0 || i == countedSecondStart)
            start(i == 0 ? first : second, i == 0 ? nullptr : third, i == 0 ? 0.0f : countedCrossfadeSeconds);
        cycles.push_back(renderCounted());
        if (i == 0 || i == countedSecondStart)
            keepPacing();
    }
    ASSERT_EQ(cycles.size(), static_cast<size_t>(countedCallbacks));

    // A track start is the handover and the first blocks; the crossfade ends with the old source retired.
    const int crossfadeCallbacks = static_cast<int>(countedCrossfadeSeconds * GetParam() / deviceFrames) + 8;
    const auto isStart = [](int i) { return i < 8 || (i >= countedSecondStart && i < countedSecondStart + 8); };
    const auto isCrossfadeEnd = [&](int i)
    { return i >= countedSecondStart + crossfadeCallbacks - 16 && i < countedSecondStart + crossfadeCallbacks + 16; };
    StretchSummary steadyMixer, startMixer, crossfadeEndMixer, allMixer, steadyWhole, allWhole;
    for (int i = 0; i < countedCallbacks; ++i)
    {
        const CountedCycle& cycle = cycles[static_cast<size_t>(i)];
        allWhole.add(cycle.whole);
        allMixer.add(cycle.mixer);
        if (isStart(i))
            startMixer.add(cycle.mixer);
        else if (isCrossfadeEnd(i))
            crossfadeEndMixer.add(cycle.mixer);
        else
        {
            steadyMixer.add(cycle.mixer);
            steadyWhole.add(cycle.whole);
        }
    }
    std::printf("mixer callback, steady:        %s\n", steadyMixer.text().c_str());
    std::printf("mixer callback, track starts:  %s\n", startMixer.text().c_str());
    std::printf("mixer callback, crossfade end: %s\n", crossfadeEndMixer.text().c_str());
    std::printf("mixer callback, all:           %s\n", allMixer.text().c_str());
    std::printf("device cycle, steady:          %s\n", steadyWhole.text().c_str());
    std::printf("device cycle, all:             %s\n", allWhole.text().c_str());

    EXPECT_EQ(steadyMixer.allocating, 0);
    EXPECT_EQ(steadyMixer.locking, 0);
    EXPECT_EQ(startMixer.allocating, 0);
    EXPECT_EQ(startMixer.locking, 0);
    EXPECT_EQ(crossfadeEndMixer.allocating, 0);
    EXPECT_EQ(crossfadeEndMixer.locking, 0);
    // The rest: the automatic crossfade's start and end among them.
    EXPECT_EQ(allMixer.allocating, 0);
    EXPECT_EQ(allMixer.locking, 0);
    // The device's whole cycle around it: the virtual device, the Core Audio device and the device manager.
    EXPECT_EQ(allWhole.allocating, 0);
    EXPECT_EQ(allWhole.locking, 0);
    // Both tracks were heard and their positions reported.
    EXPECT_GT(cycles[countedSecondStart - 1].peak, 0.01f);
    EXPECT_GT(cycles[countedCallbacks - 1].peak, 0.01f);
    mixer->waitForManagerThread();
    events.synchronize();
    EXPECT_TRUE(positions.tracks.count(first.get()) == 1 && positions.tracks.count(second.get()) == 1);
    // The second track went over into the third by itself.
    EXPECT_EQ(positions.tracks.count(third.get()), 1u);
    ASSERT_NE(mixer->currentSource(), nullptr);
    EXPECT_EQ(mixer->currentSource()->getStream()->getITrackRef(), third);
}

// Playing with no track: every callback clears the buffer and checks for a source.
TEST_P(MixerCallbackCountsTest, PlayingWithNothingToPlayNeitherAllocatesNorLocks)
{
    renderCounted();
    StretchSummary idle, idleWhole;
    for (int i = 0; i < 50; ++i)
    {
        const CountedCycle cycle = renderCounted();
        idle.add(cycle.mixer);
        idleWhole.add(cycle.whole);
    }
    std::printf("mixer callback, no track:      %s\n", idle.text().c_str());
    std::printf("device cycle, no track:        %s\n", idleWhole.text().c_str());
    EXPECT_EQ(idle.allocating, 0);
    EXPECT_EQ(idle.locking, 0);
    EXPECT_EQ(idleWhole.allocating, 0);
    EXPECT_EQ(idleWhole.locking, 0);
}

// The device's own thread, paced by its clock as a sound card would pace it: between two calls of the mixer's
// callback it neither allocates nor locks, while a track plays.
TEST_P(MixerCallbackCountsTest, TheClockPacedDeviceThreadNeitherAllocatesNorLocksBetweenCallbacks)
{
    AudioDeviceManager& manager = *mixer->getDeviceManager();
    manager.removeAudioCallback(counted.get());
    PeriodCountingCallback periods(*mixer);
    manager.addAudioCallback(&periods);
    VirtualAudio::setManualMode(device, false);
    manager.closeAudioDevice();
    manager.restartLastAudioDevice();
    ASSERT_NE(manager.getCurrentAudioDevice(), nullptr);
    start(countedTrack(test::Recordings::instance().get("stereo44.mp3"), dir / "clocked.mp3"), nullptr, 0.0f);
    EXPECT_TRUE(test::waitFor([&] { return periods.calls.load(std::memory_order_acquire) >= periods.periods; }));
    manager.removeAudioCallback(&periods);
    manager.addAudioCallback(counted.get()); // for the fixture's tear-down

    StretchSummary device, mixerPart;
    for (int i = 0; i + 1 < periods.periods; ++i)
    {
        device.add(periods.deviceCounts[static_cast<size_t>(i)]);
        mixerPart.add(periods.mixerCounts[static_cast<size_t>(i + 1)]);
    }
    std::printf("clock-paced device, between:   %s\n", device.text().c_str());
    std::printf("clock-paced mixer callback:    %s\n", mixerPart.text().c_str());
    EXPECT_EQ(device.allocating, 0);
    EXPECT_EQ(device.locking, 0);
}

INSTANTIATE_TEST_SUITE_P(DeviceRates, MixerCallbackCountsTest, ::testing::Values(44100.0, 48000.0),
                         [](const ::testing::TestParamInfo<double>& info)
                         { return "At" + std::to_string(static_cast<int>(info.param)); });

} // namespace
} // namespace oc
