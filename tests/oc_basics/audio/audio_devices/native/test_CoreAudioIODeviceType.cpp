/*
 * Checks how CoreAudioIODeviceType lists, finds and creates simulated devices, and how
 * AudioIODeviceCombiner joins a microphone to a different output. Inputs and outputs have separate
 * lists, each in the order the devices were added, with the built-in virtual output first among
 * the outputs. Creating by names yields a single device when both names are the same or one is
 * empty, and a combiner when they differ. The combiner calls the callback on a thread of its own
 * and passes blocks to the members through FIFOs, so its tests put the members in manual mode and
 * decide when each side moves.
 */
#include "oc_basics/audio/audio_devices/native/oc_mac_AudioIODeviceCombiner.h"
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudio.h"
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudioIODeviceType.h"

#include "oc_DeviceTestHelpers.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <memory>

namespace oc
{
namespace
{

using CoreAudioClasses::AudioIODeviceCombiner;
using CoreAudioClasses::CoreAudioIODevice;
using CoreAudioClasses::CoreAudioIODeviceType;
using test::channels;
using test::pumpMessagesUntil;
using test::RampCallback;

// Each number is the channel count of one stream, so { 2, 2 } means two stereo streams with four
// channels. An empty list means the device does not work in that direction.
AudioDeviceDescription device(const std::string& name, std::vector<uint32_t> outputs, std::vector<uint32_t> inputs)
{
    AudioDeviceDescription d;
    d.name = name;
    d.outputStreams = std::move(outputs);
    d.inputStreams = std::move(inputs);
    return d;
}

// The count is atomic because notifications do not come from the test's own calls; the test waits
// for them to be delivered and then reads it.
class CountingListener : public AudioIODeviceType::Listener
{
public:
    void audioDeviceListChanged() override { ++calls; }
    std::atomic<int> calls { 0 };
};

class CoreAudioIODeviceTypeTest : public ::testing::Test
{
protected:
    // The reset also starts the built-in output's capture, which a program never reads and so keeps off.
    void SetUp() override { VirtualAudio::reset(); }
    void TearDown() override { VirtualAudio::reset(); }

    // Devices that should be in the first lists must be added before this call. The factory hands
    // over a raw pointer, which is owned from here on.
    std::unique_ptr<AudioIODeviceType> scannedType()
    {
        std::unique_ptr<AudioIODeviceType> type(AudioIODeviceType::createAudioIODeviceType_CoreAudio());
        type->scanForDevices();
        return type;
    }
};

TEST_F(CoreAudioIODeviceTypeTest, DevicesAreListedByDirection)
{
    VirtualAudio::addDevice(device("Mic", {}, { 2 }));
    VirtualAudio::addDevice(device("Duplex", { 2 }, { 1 }));
    auto type = scannedType();
    EXPECT_EQ(type->getTypeName(), "CoreAudio");
    EXPECT_TRUE(type->hasSeparateInputsAndOutputs());
    EXPECT_EQ(type->getDeviceNames(false), (std::vector<std::string> { "Virtual Output", "Duplex" }));
    EXPECT_EQ(type->getDeviceNames(true), (std::vector<std::string> { "Mic", "Duplex" }));

    // The output name comes first and the input name second. A name that is not in the matching
    // list gives a null pointer, not some default device.
    EXPECT_EQ(type->createDevice("Mic", ""), nullptr); // an input-only device is no output
    EXPECT_EQ(type->createDevice("", ""), nullptr);
    EXPECT_EQ(type->createDevice("Nowhere", ""), nullptr);
    EXPECT_EQ(type->createDevice("duplex", ""), nullptr); // exact names only
}

TEST_F(CoreAudioIODeviceTypeTest, TransportNamesFollowTheListedDevicesAsTheDevicesNameThem)
{
    struct Case
    {
        const char* name;
        uint32_t transport;
        const char* expected;
    };
    const Case cases[] = { { "Speakers", kAudioDeviceTransportTypeBuiltIn, "Builtin" },
                           { "Headset", kAudioDeviceTransportTypeBluetooth, "Bluetooth" },
                           { "Interface", kAudioDeviceTransportTypeUSB, "USB" },
                           { "Mic", kAudioDeviceTransportTypeUSB, nullptr }, // input only: not an output
                           { "Screen", kAudioDeviceTransportTypeHDMI, "To be defined" },
                           { "Odd", kAudioDeviceTransportTypeUnknown, "Unknown" } };
    // Starts with the output that exists before the test adds its own, so that positions here
    // match those in the device list.
    std::vector<std::string> expected { "To be defined" }; // the virtual output
    for (const Case& c : cases)
    {
        AudioDeviceDescription d = c.expected != nullptr ? device(c.name, { 2 }, {}) : device(c.name, {}, { 1 });
        d.transportType = c.transport;
        VirtualAudio::addDevice(d);
        if (c.expected != nullptr)
            expected.push_back(c.expected);
    }
    auto type = scannedType();
    EXPECT_EQ(type->getTransportTypeNames(false), expected);
    EXPECT_EQ(type->getTransportTypeNames(true), (std::vector<std::string> { "USB" }));
    // One index is used for the name, the transport name and the created device. This would catch
    // lists that leave out different devices, for example one that still counts the input-only
    // "Mic".
    for (size_t i = 0; i < expected.size(); ++i)
    {
        std::unique_ptr<AudioIODevice> created(type->createDevice(type->getDeviceNames(false)[i], ""));
        ASSERT_NE(created, nullptr);
        EXPECT_EQ(created->getTransportTypeName(), expected[i]);
    }
}

TEST_F(CoreAudioIODeviceTypeTest, TwoWayDeviceIsOneDeviceWithBothIndexes)
{
    VirtualAudio::addDevice(device("Mic", {}, { 2 }));
    VirtualAudio::addDevice(device("Duplex", { 2 }, { 2 }));
    auto type = scannedType();
    std::unique_ptr<AudioIODevice> created(type->createDevice("Duplex", "Duplex"));
    // Naming the same device twice must give one plain device, not a combiner of two; the cast
    // would yield null for a combiner.
    auto* duplex = dynamic_cast<CoreAudioIODevice*>(created.get());
    ASSERT_NE(duplex, nullptr);
    EXPECT_EQ(duplex->getName(), "Duplex");
    // "Mic" is input 0 and "Virtual Output" is output 0, so "Duplex" comes second in both lists.
    EXPECT_EQ(duplex->inputIndex, 1);
    EXPECT_EQ(duplex->outputIndex, 1);
    EXPECT_EQ(type->getIndexOfDevice(duplex, true), 1);
    EXPECT_EQ(type->getIndexOfDevice(duplex, false), 1);
    EXPECT_EQ(duplex->getInputChannelNames().size(), 2u);
    EXPECT_EQ(type->getIndexOfDevice(nullptr, false), -1);

    std::unique_ptr<AudioIODevice> outputOnly(type->createDevice("Duplex", ""));
    auto* output = dynamic_cast<CoreAudioIODevice*>(outputOnly.get());
    ASSERT_NE(output, nullptr);
    // The hardware has inputs, but none were asked for, so the input index stays at -1.
    EXPECT_EQ(output->inputIndex, -1);
    EXPECT_EQ(output->outputIndex, 1);
}

TEST_F(CoreAudioIODeviceTypeTest, OfTwoDevicesWithOneNameTheFirstIsMade)
{
    VirtualAudio::addDevice(device("Twin", { 2 }, {}));
    // The second twin has four channels and the first has two, so the channel count tells which of
    // them was made.
    VirtualAudio::addDevice(device("Twin", { 2, 2 }, {}));
    auto type = scannedType();
    EXPECT_EQ(type->getDeviceNames(false), (std::vector<std::string> { "Virtual Output", "Twin", "Twin" }));
    // The second round makes sure that the choice stays the same when a twin has been created
    // before.
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<AudioIODevice> twin(type->createDevice("Twin", ""));
        ASSERT_NE(twin, nullptr);
        EXPECT_EQ(twin->getOutputChannelNames().size(), 2u);
        EXPECT_EQ(type->getIndexOfDevice(twin.get(), false), 1);
    }
}

TEST_F(CoreAudioIODeviceTypeTest, DefaultIndexIsThePositionOfTheDefaultOrZero)
{
    const AudioObjectID mic = VirtualAudio::addDevice(device("Mic", {}, { 2 }));
    const AudioObjectID speakers = VirtualAudio::addDevice(device("Speakers", { 2 }, {}));
    const AudioObjectID duplex = VirtualAudio::addDevice(device("Duplex", { 2 }, { 2 }));
    // The outputs are now Virtual Output 0, Speakers 1 and Duplex 2; the inputs are Mic 0 and
    // Duplex 1. The defaults are changed after this scan and must be followed without another one.
    auto type = scannedType();
    EXPECT_EQ(type->getDefaultDeviceIndex(false), 0);
    VirtualAudio::setDefaultOutputDevice(duplex);
    EXPECT_EQ(type->getDefaultDeviceIndex(false), 2);
    VirtualAudio::setDefaultOutputDevice(speakers);
    EXPECT_EQ(type->getDefaultDeviceIndex(false), 1);
    VirtualAudio::setDefaultInputDevice(duplex);
    EXPECT_EQ(type->getDefaultDeviceIndex(true), 1);
    // A default that is missing from the output list falls back to 0, so the result can always be
    // used as an index into this list.
    VirtualAudio::setDefaultOutputDevice(mic); // not an output: not listed
    EXPECT_EQ(type->getDefaultDeviceIndex(false), 0);
}

TEST_F(CoreAudioIODeviceTypeTest, AddedAndRemovedDevicesChangeTheListsAndReachTheListeners)
{
    auto type = scannedType();
    CountingListener listener;
    type->addListener(&listener);
    // Adding the same listener twice must not double its calls; the count of exactly 1 below
    // depends on it.
    type->addListener(&listener); // once only

    const AudioObjectID added = VirtualAudio::addDevice(device("Headphones", { 2 }, {}));
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(listener.calls.load(), 1);
    EXPECT_EQ(type->getDeviceNames(false), (std::vector<std::string> { "Virtual Output", "Headphones" }));
    std::unique_ptr<AudioIODevice> headphones(type->createDevice("Headphones", ""));
    EXPECT_NE(headphones, nullptr);

    VirtualAudio::removeDevice(added);
    VirtualAudio::waitForNotifications();
    // A removal may notify more than once, so only a lower bound is checked here.
    EXPECT_GE(listener.calls.load(), 2);
    EXPECT_EQ(type->getDeviceNames(false), (std::vector<std::string> { "Virtual Output" }));
    EXPECT_EQ(type->createDevice("Headphones", ""), nullptr);

    // The listener was declared after the type and is destroyed before it, so it has to be taken
    // off while both exist. The device added next shows that no call arrives any more.
    type->removeListener(&listener);
    const int calls = listener.calls.load();
    VirtualAudio::addDevice(device("Late", { 2 }, {}));
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(listener.calls.load(), calls);
}

//==============================================================================
class CombinerTest : public CoreAudioIODeviceTypeTest
{
protected:
    // The base reset has to come first, as it would otherwise undo the setup made here. Both
    // devices are in manual mode, so input arrives and output is taken only when a test calls
    // render.
    void SetUp() override
    {
        CoreAudioIODeviceTypeTest::SetUp();
        micID = VirtualAudio::addDevice(device("Mic", {}, { 2 }));
        VirtualAudio::setManualMode(micID, true);
        VirtualAudio::setManualMode(VirtualAudio::outputDevice(), true);
        VirtualAudio::setInputSignal(micID, { { 0.25f, -0.25f, 0.5f, -0.5f } });
    }

    AudioObjectID micID = 0;
};

// Each block the callback saw is either silence (no input was ready in time) or the input signal.
bool isSilenceOrSignal(const std::vector<float>& seen, size_t start, size_t length, float first, float second)
{
    // The caller must keep start + length within the vector.
    const bool silent = std::all_of(seen.begin() + static_cast<long>(start),
                                    seen.begin() + static_cast<long>(start + length), [](float s) { return s == 0; });
    if (silent)
        return true;
    // Each block is checked from the first value of the signal, which fits because the signal
    // repeats every 2 frames and blocks have 64. A block that is partly silent is refused, so
    // input cut off in the middle would be noticed.
    for (size_t i = 0; i < length; ++i)
        if (seen[start + i] != (i % 2 == 0 ? first : second))
            return false;
    return true;
}

TEST_F(CombinerTest, InputAndADifferentOutputRunThroughTheCombiner)
{
    auto type = scannedType();
    std::unique_ptr<AudioIODevice> created(type->createDevice("Virtual Output", "Mic"));
    auto* combiner = dynamic_cast<AudioIODeviceCombiner*>(created.get());
    ASSERT_NE(combiner, nullptr);
    EXPECT_EQ(combiner->getName(), "Virtual Output");
    EXPECT_EQ(combiner->getTypeName(), "CoreAudio");
    ASSERT_EQ(combiner->getDevices().size(), 2);
    EXPECT_EQ(combiner->getDevices()[0]->getName(), "Mic");
    // The combiner is found in both lists through its members: "Mic" is input 0 and "Virtual
    // Output" is output 0.
    EXPECT_EQ(type->getIndexOfDevice(combiner, true), 0);
    EXPECT_EQ(type->getIndexOfDevice(combiner, false), 0);
    EXPECT_EQ(combiner->getInputChannelNames(), (std::vector<std::string> { "Input 1", "Input 2" }));
    EXPECT_EQ(combiner->getOutputChannelNames(), (std::vector<std::string> { "Left", "Right" }));
    const Array<double> rates = combiner->getAvailableSampleRates();
    EXPECT_EQ(std::vector<double>(rates.begin(), rates.end()), (std::vector<double> { 44100, 48000 }));

    // A sample rate of 0 leaves the choice to the combiner, which settles on 44100.
    ASSERT_EQ(combiner->open(channels({ 0, 1 }), channels({ 0, 1 }), 0, 64), "");
    EXPECT_TRUE(combiner->isOpen());
    EXPECT_EQ(combiner->getCurrentSampleRate(), 44100.0);
    EXPECT_EQ(combiner->getCurrentBufferSizeSamples(), 64);
    EXPECT_EQ(combiner->getActiveInputChannels(), channels({ 0, 1 }));
    EXPECT_EQ(combiner->getActiveOutputChannels(), channels({ 0, 1 }));
    EXPECT_EQ(combiner->getOutputLatencyInSamples(), 128);

    RampCallback ramp;
    combiner->start(&ramp);
    EXPECT_EQ(ramp.aboutToStart.load(), 1);
    EXPECT_TRUE(combiner->isPlaying());

    // The combiner's thread calls the callback once input is ready (or gives up waiting for it); the
    // callback's first block is the first the output member plays.
    bool signalSeen = false;
    // A block may be silent because the input came too late, so rounds are repeated until the
    // signal shows up, at most 50 times.
    for (int round = 0; round < 50 && !signalSeen; ++round)
    {
        const int blocks = ramp.blocks.load();
        VirtualAudio::render(micID, 1);
        // Waits for at least two more callback blocks, so that one which had already begun when
        // the microphone rendered is not the only one counted.
        ASSERT_TRUE(pumpMessagesUntil([&] { return ramp.blocks.load() > blocks + 1; }));
        const auto seen = ramp.inputsSoFar();
        ASSERT_EQ(seen.size(), 2u);
        // The recorded inputs grow from round to round, and each round checks them again from the
        // first block.
        for (size_t block = 0; block * 64 < seen[0].size(); ++block)
        {
            ASSERT_TRUE(isSilenceOrSignal(seen[0], block * 64, 64, 0.25f, 0.5f)) << block;
            ASSERT_TRUE(isSilenceOrSignal(seen[1], block * 64, 64, -0.25f, -0.5f)) << block;
            signalSeen = signalSeen || seen[0][block * 64] != 0;
        }
    }
    EXPECT_TRUE(signalSeen);

    // Nothing has been taken from the output until now, though the callback has run many blocks.
    // The first block must still be the one handed out: 64 stereo frames with the values 1 to 128.
    ASSERT_EQ(VirtualAudio::render(VirtualAudio::outputDevice(), 1), 1);
    const auto captured = VirtualAudio::captured(VirtualAudio::outputDevice());
    ASSERT_EQ(captured.size(), 1u);
    ASSERT_EQ(captured[0].size(), 128u);
    for (size_t i = 0; i < 128; ++i)
        ASSERT_EQ(captured[0][i], static_cast<float>(i + 1)) << i;

    combiner->stop();
    EXPECT_EQ(ramp.stopped.load(), 1);
    EXPECT_FALSE(combiner->isPlaying());
    combiner->close();
    EXPECT_FALSE(combiner->isOpen());
}

// Lets the first block through and holds the combiner's thread in the second until released.
class GateCallback : public RampCallback
{
public:
    void audioDeviceIOCallback(const float** inputs, int numInputs, float** outputs, int numOutputs,
                               int numSamples) override
    {
        // The base fills and counts the block before the gate is looked at, so the count is
        // already 2 when the second block is held.
        RampCallback::audioDeviceIOCallback(inputs, numInputs, outputs, numOutputs, numSamples);
        if (blocks.load() < 2)
            return;
        std::unique_lock<std::mutex> guard(lock);
        held = true;
        changed.notify_all();
        // The time limit lets the thread go even when the test gives up before calling release.
        // The condition guards against waking too early, and a release that came first is not
        // missed.
        changed.wait_for(guard, std::chrono::seconds(60), [this] { return released; });
    }

    bool waitUntilHeld()
    {
        std::unique_lock<std::mutex> guard(lock);
        // Returns false when the second block does not come within 20 seconds, so the test fails
        // instead of hanging.
        return changed.wait_for(guard, std::chrono::seconds(20), [this] { return held; });
    }

    // The flag is never taken back, so all later blocks pass the gate without waiting.
    void release()
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
        changed.notify_all();
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool held = false, released = false;
};

TEST_F(CombinerTest, OutputFifoHoldingLessThanABlockGivesSilenceForTheRest)
{
    AudioIODeviceCombiner combiner("Virtual Output");
    combiner.addDevice(new CoreAudioIODevice("Virtual Output", 0, -1, VirtualAudio::outputDevice(), 0), false, true);
    ASSERT_EQ(combiner.open({}, channels({ 0, 1 }), 44100, 64), "");
    GateCallback gate;
    combiner.start(&gate);
    ASSERT_TRUE(gate.waitUntilHeld()); // one block of 64 frames is in the output FIFO

    // The member asks for 96 frames: 64 come from the FIFO, the rest is silence.
    std::vector<float> left(96, -1.0f), right(96, -1.0f);
    // Both buffers begin at -1, so frames the member left untouched would fail the check for
    // silence.
    float* outputs[] = { left.data(), right.data() };
    // The test calls the member directly, in place of the hardware. As the output is in manual
    // mode, no other block takes frames from the FIFO meanwhile, and the held thread cannot add
    // any.
    combiner.getMembers()[0]->audioDeviceIOCallback(nullptr, 0, outputs, 2, 96);
    for (size_t i = 0; i < 64; ++i)
    {
        // The ramp was written interleaved across two channels and must come back split: frame 10
        // gives 21 on the left and 22 on the right.
        ASSERT_EQ(left[i], static_cast<float>(i * 2 + 1)) << i;
        ASSERT_EQ(right[i], static_cast<float>(i * 2 + 2)) << i;
    }
    for (size_t i = 64; i < 96; ++i)
    {
        ASSERT_EQ(left[i], 0.0f) << i;
        ASSERT_EQ(right[i], 0.0f) << i;
    }
    // The combiner's thread is still waiting inside the callback. It is released before close,
    // which would otherwise meet a thread that may stay there for up to a minute.
    gate.release();
    combiner.close();
    // Closing without a stop beforehand still tells the callback that it was stopped, and does so
    // once.
    EXPECT_EQ(gate.stopped.load(), 1);
}

} // namespace
} // namespace oc
