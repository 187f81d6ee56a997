/*
 * Drives CoreAudioIODevice against simulated hardware. A test describes a device to VirtualAudio,
 * wraps its id in a CoreAudioIODevice, and then checks either what the device reports or which
 * samples went in and out. In manual mode the test runs the I/O itself with render, so blocks can
 * be counted exactly; on the device's own clock it has to wait and allow for extra blocks. Changes
 * to rate or frame size are acted on through the message loop, so tests that expect a restart must
 * pump messages. VirtualAudio is shared by the whole process, which is why the fixture resets it
 * around each test.
 */
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudio.h"

#include "oc_DeviceTestHelpers.h"

#include "coreaudio/oc_CoreAudio.h"
#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace oc
{
namespace
{

using CoreAudioClasses::CoreAudioInternal;
using CoreAudioClasses::CoreAudioIODevice;
using test::channels;
using test::pumpMessagesUntil;
using test::RampCallback;

// The id should come from VirtualAudio, or be 0 for a device with no hardware behind it. Nothing
// is opened here; tests of names, rates, sizes, data sources and gain work on the unopened device.
std::unique_ptr<CoreAudioIODevice> deviceFor(AudioObjectID id, const std::string& name = "Device")
{
    return std::make_unique<CoreAudioIODevice>(name, 0, -1, id, 0);
}

// Only the name is set, and each test changes just the fields it is about. The remaining defaults
// count as well: opening such a device with buffer size 0 is expected to give 512 frames.
AudioDeviceDescription stereo()
{
    AudioDeviceDescription d;
    d.name = "Stereo";
    return d;
}

class CoreAudioIODeviceTest : public ::testing::Test
{
protected:
    // The reset also starts the built-in output's capture, which a program never reads and so keeps off.
    void SetUp() override { VirtualAudio::reset(); }
    // Resetting after the test as well as before it keeps added devices, signals and a changed
    // rate from reaching whichever test runs next.
    void TearDown() override { VirtualAudio::reset(); }
};

// The ranges and the current size go into the device description, and the other two fields are
// what the device must answer. The expected list is compared in order, so the place of each size
// matters too.
struct BufferSizeCase
{
    std::vector<AudioValueRange> ranges;
    uint32_t current;
    std::vector<int> expected;
    int expectedDefault;
};

// Steps from the first value, so it must itself be a multiple of 32; the last value is included
// when the steps land on it. From 32 to 256 this gives eight sizes.
std::vector<int> multiplesOf32(int from, int to)
{
    std::vector<int> sizes;
    for (int s = from; s <= to; s += 32)
        sizes.push_back(s);
    return sizes;
}

TEST_F(CoreAudioIODeviceTest, OfferedBufferSizesFollowTheFrameSizeRanges)
{
    // For a range of 14 to 4096 the offer is 16, then 32 to 2016 in steps of 32. It ends there
    // although the range goes on, and 14 itself is not offered.
    auto wide = multiplesOf32(32, 2016);
    wide.insert(wide.begin(), 16);
    // For a range of 8 to 256 the upper end is included but 8 is not: the list starts at 16 and
    // has nine entries.
    auto small = multiplesOf32(32, 256);
    small.insert(small.begin(), 16);
    auto withOdd = small;
    withOdd.push_back(100);
    const std::vector<BufferSizeCase> cases {
        { { { 14, 4096 } }, 512, wide, 512 },
        { { { 8, 256 } }, 256, small, 256 },
        { { { 8, 256 } }, 100, withOdd, 100 }, // the current size joins the list, unsorted
        { {}, 300, { 300 }, 300 },             // no ranges: the current size alone
    };
    for (const auto& c : cases)
    {
        AudioDeviceDescription d = stereo();
        d.frameSizeRanges = c.ranges;
        d.frameSize = c.current;
        auto device = deviceFor(VirtualAudio::addDevice(d));
        const Array<int> sizes = device->getAvailableBufferSizes();
        EXPECT_EQ(std::vector<int>(sizes.begin(), sizes.end()), c.expected) << c.current;
        // In each row the default is the size the device currently has, even where that is an odd
        // one such as 100 or 300.
        EXPECT_EQ(device->getDefaultBufferSize(), c.expectedDefault) << c.current;
    }
}

TEST_F(CoreAudioIODeviceTest, OfferedSampleRatesAreTheStandardRatesWithinTwoHertzOfARange)
{
    struct Case
    {
        std::vector<AudioValueRange> ranges;
        double nominal;
        std::vector<double> expected;
    };
    // In the first row 44100 lies 1 Hz outside the range and is still offered. The third row spans
    // 8000 to 200000 but yields just the six standard rates, so 22050 and 32000 appear only as the
    // current rate when no standard rate fits.
    const std::vector<Case> cases {
        { { { 44099, 44099 } }, 44099, { 44100 } },
        { { { 44100, 44100 }, { 48000, 48000 } }, 48000, { 44100, 48000 } },
        { { { 8000, 200000 } }, 96000, { 44100, 48000, 88200, 96000, 176400, 192000 } },
        { { { 22050, 22050 } }, 22050, { 22050 } }, // none standard: the current rate alone
        { {}, 32000, { 32000 } },
    };
    for (const auto& c : cases)
    {
        AudioDeviceDescription d = stereo();
        d.sampleRateRanges = c.ranges;
        d.nominalSampleRate = c.nominal;
        auto device = deviceFor(VirtualAudio::addDevice(d));
        const Array<double> rates = device->getAvailableSampleRates();
        EXPECT_EQ(std::vector<double>(rates.begin(), rates.end()), c.expected) << c.nominal;
        // The current rate is not rounded to a standard one: the first row reports 44099 while its
        // list offers 44100.
        EXPECT_EQ(device->getCurrentSampleRate(), c.nominal);
    }
}

TEST_F(CoreAudioIODeviceTest, ChannelNamesComeFromTheDeviceOrAreNumbered)
{
    AudioDeviceDescription d = stereo();
    // Numbers run on across streams. Two streams of 2 and 1 channels make three outputs: the first
    // has a name, the second has an empty one and becomes "Output 2", and the third has no entry
    // at all and becomes "Output 3". Inputs are counted separately, from 1.
    d.outputStreams = { 2, 1 };
    d.outputChannelNames = { "Gauche ü", "" };
    d.inputStreams = { 1 };
    auto device = deviceFor(VirtualAudio::addDevice(d));
    EXPECT_EQ(device->getOutputChannelNames(), (std::vector<std::string> { "Gauche ü", "Output 2", "Output 3" }));
    EXPECT_EQ(device->getInputChannelNames(), (std::vector<std::string> { "Input 1" }));
    EXPECT_EQ(device->getTypeName(), "CoreAudio");
}

TEST_F(CoreAudioIODeviceTest, ActiveChannelsOfTwoStereoStreamsMapToStreamOffsetAndStride)
{
    AudioDeviceDescription d = stereo();
    d.outputStreams = { 2, 2 };
    auto device = deviceFor(VirtualAudio::addDevice(d));
    // The device has channels 0 to 3. Asking for channel 7 does not make open fail; the channel is
    // dropped from the active set.
    ASSERT_EQ(device->open({}, channels({ 1, 2, 7 }), 44100, 256), "");
    EXPECT_EQ(device->getActiveOutputChannels(), channels({ 1, 2 })); // no channel 7
    const Array<CoreAudioInternal::CallbackDetailsForChannel> info = device->getInternal().outputChannelInfo;
    ASSERT_EQ(info.size(), 2);
    // The three values are stream, offset within a frame, and stride. Device channel 1 is the
    // second sample of stream 0, and channel 2 is the first sample of stream 1; both step by 2
    // because each stream is interleaved stereo.
    EXPECT_EQ(info[0], (CoreAudioInternal::CallbackDetailsForChannel { 0, 1, 2 }));
    EXPECT_EQ(info[1], (CoreAudioInternal::CallbackDetailsForChannel { 1, 0, 2 }));
}

TEST_F(CoreAudioIODeviceTest, OutputReachesTheRightPlaceInEachStream)
{
    AudioDeviceDescription d = stereo();
    d.outputStreams = { 2, 2 };
    const AudioObjectID id = VirtualAudio::addDevice(d);
    // Manual mode is set before the device opens, so no block can run on the clock and the two
    // rendered below are the only ones captured.
    VirtualAudio::setManualMode(id, true);
    auto device = deviceFor(id);
    ASSERT_EQ(device->open({}, channels({ 1, 2 }), 44100, 64), "");
    RampCallback ramp;
    device->start(&ramp);
    ASSERT_EQ(VirtualAudio::render(id, 2), 2);
    const auto captured = VirtualAudio::captured(id);
    ASSERT_EQ(captured.size(), 2u);
    // Each stream is captured separately and interleaved: 2 blocks of 64 frames with 2 channels
    // make 256 samples.
    ASSERT_EQ(captured[0].size(), 2u * 64u * 2u);
    // The ramp counts up by one per active channel and frame. At n = 5 it writes 11 and 12: the 11
    // must be at index 11 of stream 0 and the 12 at index 10 of stream 1. The inactive neighbours
    // must be zero, not left over from elsewhere.
    for (size_t n = 0; n < 128; ++n)
    {
        ASSERT_EQ(captured[0][n * 2], 0.0f);
        ASSERT_EQ(captured[0][n * 2 + 1], static_cast<float>(n * 2 + 1)); // active channel 0 = device channel 1
        ASSERT_EQ(captured[1][n * 2], static_cast<float>(n * 2 + 2));     // active channel 1 = device channel 2
        ASSERT_EQ(captured[1][n * 2 + 1], 0.0f);
    }
}

TEST_F(CoreAudioIODeviceTest, InputsArriveOneBlockPerChannel)
{
    AudioDeviceDescription d = stereo();
    d.inputStreams = { 2 };
    const AudioObjectID id = VirtualAudio::addDevice(d);
    VirtualAudio::setManualMode(id, true);
    // The signal is interleaved and repeats. Its two frames are (0.25, -0.25) and (0.5, -0.5), so
    // channel 0 sees 0.25, 0.5, 0.25 and so on, and channel 1 the same with the sign turned.
    // Swapped channels or a wrong stride would show at once.
    VirtualAudio::setInputSignal(id, { { 0.25f, -0.25f, 0.5f, -0.5f } });
    auto device = deviceFor(id);
    ASSERT_EQ(device->open(channels({ 0, 1 }), channels({ 0, 1 }), 44100, 32), "");
    RampCallback ramp;
    device->start(&ramp);
    VirtualAudio::render(id, 1);
    const auto inputs = ramp.inputsSoFar();
    ASSERT_EQ(inputs.size(), 2u);
    ASSERT_EQ(inputs[0].size(), 32u);
    for (size_t i = 0; i < 32; ++i)
    {
        EXPECT_EQ(inputs[0][i], i % 2 == 0 ? 0.25f : 0.5f);
        EXPECT_EQ(inputs[1][i], i % 2 == 0 ? -0.25f : -0.5f);
    }
}

TEST_F(CoreAudioIODeviceTest, RefusedSettersCloseTheDeviceWithTheirText)
{
    struct Case
    {
        bool refusesRate, refusesSize;
        std::string expected;
    };
    // Each row refuses exactly one setter, so the text tells which step of open gave up.
    for (const Case& c :
         { Case { true, false, "Couldn't change sample rate" }, Case { false, true, "Couldn't change buffer size" } })
    {
        AudioDeviceDescription d = stereo();
        d.refusesSampleRate = c.refusesRate;
        d.refusesFrameSize = c.refusesSize;
        auto device = deviceFor(VirtualAudio::addDevice(d));
        EXPECT_EQ(device->open({}, channels({ 0, 1 }), 48000, 256), c.expected);
        // A failed open leaves the device closed, and the text it returned can still be read
        // through getLastError.
        EXPECT_FALSE(device->isOpen());
        EXPECT_EQ(device->getLastError(), c.expected);
    }
}

TEST_F(CoreAudioIODeviceTest, OpenAppliesRateAndBufferSizeAndTheDefaultSize)
{
    const AudioObjectID id = VirtualAudio::addDevice(stereo());
    auto device = deviceFor(id);
    // A buffer size of 0 asks for the default, here 512. The rate is given explicitly.
    EXPECT_EQ(device->open({}, channels({ 0, 1 }), 48000, 0), "");
    EXPECT_TRUE(device->isOpen());
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(device->getCurrentBufferSizeSamples(), 512);
    // Reading the description back shows that the rate and size reached the simulated hardware and
    // are not just remembered by the device object.
    EXPECT_EQ(VirtualAudio::description(id).nominalSampleRate, 48000.0);
    EXPECT_EQ(VirtualAudio::description(id).frameSize, 512u);
    EXPECT_EQ(device->getCurrentBitDepth(), 32);
    device->close();
    EXPECT_FALSE(device->isOpen());
}

TEST_F(CoreAudioIODeviceTest, UnknownPropertyReachesTheCallbackAsItsHexCode)
{
    const AudioObjectID id = VirtualAudio::addDevice(stereo());
    VirtualAudio::setManualMode(id, true);
    auto device = deviceFor(id);
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 256), "");
    RampCallback ramp;
    // The callback has to be installed first, because it is the one that receives the error text.
    // The query below then fails, as stereo() describes no data sources, and leaves both lists
    // empty.
    device->start(&ramp);
    Array<uint32_t> ids;
    std::vector<std::string> names;
    device->getDataSourceIDs(false, ids, names);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_EQ(ramp.errorsSoFar(), (std::vector<std::string> { "CoreAudio error: 77686f3f" }));
    // Codes are written in whole bytes without further padding: 1 becomes 01, neither 1 nor
    // 00000001.
    EXPECT_EQ(CoreAudioInternal::errorText(1), "CoreAudio error: 01");
    device->stop();
}

TEST_F(CoreAudioIODeviceTest, DataSourcesAreListedWithNamesAndSelected)
{
    AudioDeviceDescription d = stereo();
    d.transportType = kAudioDeviceTransportTypeAirPlay;
    d.outputDataSources = { { 11, "Kitchen" }, { 12, "Wohnzimmer ä" } };
    d.selectedOutputDataSources = { 11 };
    const AudioObjectID id = VirtualAudio::addDevice(d);
    auto device = deviceFor(id);
    Array<uint32_t> ids;
    std::vector<std::string> names;
    device->getDataSourceIDs(false, ids, names);
    EXPECT_EQ(std::vector<uint32_t>(ids.begin(), ids.end()), (std::vector<uint32_t> { 11, 12 }));
    EXPECT_EQ(names, (std::vector<std::string> { "Kitchen", "Wohnzimmer ä" }));
    EXPECT_TRUE(device->isDataSourceActive(11));
    // Selecting replaces the earlier choice instead of adding to it, so 11 is no longer active
    // afterwards.
    device->selectDataSourcesForOutput({ 12 });
    EXPECT_FALSE(device->isDataSourceActive(11));
    EXPECT_TRUE(device->isDataSourceActive(12));
    // An empty selection changes nothing: 12 stays active, so this call cannot be used to switch
    // every source off.
    device->selectDataSourcesForOutput({});
    EXPECT_TRUE(device->isDataSourceActive(12));
    EXPECT_EQ(device->getTransportTypeName(), "Airplay");
}

TEST_F(CoreAudioIODeviceTest, TransportTypesHaveTheirNames)
{
    const std::vector<std::pair<uint32_t, std::string>> cases {
        { 0, "Unknown" },
        { kAudioDeviceTransportTypeBuiltIn, "Builtin" },
        { kAudioDeviceTransportTypeAirPlay, "Airplay" },
        { kAudioDeviceTransportTypeBluetooth, "Bluetooth" },
        { kAudioDeviceTransportTypeUSB, "USB" },
        { kAudioDeviceTransportTypeFireWire, "Firewire" },
        { kAudioDeviceTransportTypeHDMI, "To be defined" },
        { kAudioDeviceTransportTypeDisplayPort, "To be defined" },
    };
    // The code is returned unchanged even when it has no name of its own. HDMI and DisplayPort
    // share one text, so the name cannot be turned back into a code.
    for (const auto& [code, name] : cases)
    {
        AudioDeviceDescription d = stereo();
        d.transportType = code;
        auto device = deviceFor(VirtualAudio::addDevice(d));
        EXPECT_EQ(device->getTransportType(), code);
        EXPECT_EQ(device->getTransportTypeName(), name);
    }
    // With id 0 there is nothing to ask, and the device answers with neutral values: transport
    // type 0, gain 0 and a refused setGain.
    auto none = deviceFor(0);
    EXPECT_EQ(none->getTransportType(), 0u);
    EXPECT_EQ(none->getGain(), 0.0f);
    EXPECT_FALSE(none->setGain(0.5f));
}

TEST_F(CoreAudioIODeviceTest, GainUsesTheFirstVolumeControlThatExists)
{
    {
        AudioDeviceDescription d = stereo();
        // Elements 1 and 2 are the single channels, and there is no master control at element 0.
        d.volumeScalars = { { 1, 1.0f }, { 2, 1.0f } };
        const AudioObjectID id = VirtualAudio::addDevice(d);
        auto device = deviceFor(id);
        // The result tells whether a master control took the gain, not whether anything changed:
        // here it is false, yet both channels go from 1.0 to 0.5. Callers must not read false as
        // "volume untouched".
        EXPECT_FALSE(device->setGain(0.5f)); // per-channel only
        EXPECT_EQ(VirtualAudio::description(id).volumeScalars,
                  (std::map<uint32_t, float> { { 1, 0.5f }, { 2, 0.5f } }));
        EXPECT_EQ(device->getGain(), 0.5f);
    }
    {
        AudioDeviceDescription d = stereo();
        // With both a virtual master volume and a scalar on element 0, the virtual master wins for
        // writing and reading, and the scalar stays at 1.0.
        d.virtualMasterVolume = 1.0f;
        d.volumeScalars = { { 0, 1.0f } };
        const AudioObjectID id = VirtualAudio::addDevice(d);
        auto device = deviceFor(id);
        EXPECT_TRUE(device->setGain(0.25f));
        EXPECT_EQ(VirtualAudio::description(id).virtualMasterVolume, 0.25f);
        EXPECT_EQ(VirtualAudio::description(id).volumeScalars.at(0), 1.0f);
        EXPECT_EQ(device->getGain(), 0.25f);
    }
    {
        AudioDeviceDescription d = stereo();
        // Without a virtual master, the scalar on element 0 is used and also counts as a success.
        d.volumeScalars = { { 0, 1.0f } };
        auto device = deviceFor(VirtualAudio::addDevice(d));
        EXPECT_TRUE(device->setGain(0.75f));
        EXPECT_EQ(device->getGain(), 0.75f);
    }
    {
        auto device = deviceFor(VirtualAudio::addDevice(stereo())); // no volume at all
        EXPECT_EQ(device->getGain(), 0.0f);
        EXPECT_FALSE(device->setGain(0.5f));
    }
}

// The parameter says who runs the blocks: true means the test does so with render, false leaves
// them to the device's own clock. In the second case the number of blocks is not known beforehand,
// so the checks work from the count the callback kept.
class CaptureTest : public CoreAudioIODeviceTest, public ::testing::WithParamInterface<bool>
{
};

// The callback's ramp comes back sample for sample; zeros before a callback is installed and after stop().
TEST_P(CaptureTest, RampComesBackSampleForSample)
{
    const bool manual = GetParam();
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setManualMode(out, manual);
    auto device = deviceFor(out, "Virtual Output");
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 128), "");

    // Started without a callback: the I/O runs and writes silence.
    device->start(nullptr);
    // Either way two blocks of 128 frames are recorded, so the silence check below has something
    // to look at.
    if (manual)
        VirtualAudio::render(out, 2);
    else
        ASSERT_TRUE(VirtualAudio::waitForCapturedFrames(out, 256, 20000));
    device->stop();
    auto silent = VirtualAudio::captured(out);
    ASSERT_EQ(silent.size(), 1u);
    ASSERT_FALSE(silent[0].empty());
    for (const float s : silent[0])
        ASSERT_EQ(s, 0.0f);
    // stop leaves the I/O running, so the device must be closed before the capture is cleared;
    // otherwise a further silent block could land in the fresh capture.
    device->close();
    VirtualAudio::clearCapture(out);

    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 128), "");
    RampCallback ramp;
    device->start(&ramp);
    EXPECT_EQ(ramp.aboutToStart.load(), 1);
    EXPECT_TRUE(device->isPlaying());
    if (manual)
        ASSERT_EQ(VirtualAudio::render(out, 8), 8);
    else
        ASSERT_TRUE(pumpMessagesUntil([&] { return ramp.blocks.load() >= 8; }));
    // After this the callback gets no more blocks, so ramp.blocks is final and can serve as the
    // length of the ramp further down. On the clock it may be more than 8.
    device->stop();
    EXPECT_EQ(ramp.stopped.load(), 1);
    EXPECT_FALSE(device->isPlaying());

    // Stopped but left running: silence follows the ramp.
    if (manual)
        VirtualAudio::render(out, 2);
    else
    {
        // The capture is interleaved stereo, so half its size is the number of frames. Waiting for
        // 256 more than are there now makes sure that blocks written after stop are included.
        const size_t have = VirtualAudio::captured(out)[0].size() / 2;
        ASSERT_TRUE(VirtualAudio::waitForCapturedFrames(out, have + 256, 20000));
    }
    device->close();
    const auto captured = VirtualAudio::captured(out);
    ASSERT_EQ(captured.size(), 1u);
    // On its own clock the I/O may run a block before the callback is installed: silence comes first.
    size_t start = 0;
    // The ramp begins at 1, never at 0, so the first sample that is not zero is its start. In
    // manual mode the search is skipped and the ramp has to begin at index 0.
    while (!manual && start < captured[0].size() && captured[0][start] == 0.0f)
        ++start;
    // Leading silence must come in whole blocks of 128 frames, which is 256 samples; anything else
    // would mean a ramp that began inside a block.
    EXPECT_EQ(start % 256u, 0u);
    const size_t rampSamples = static_cast<size_t>(ramp.blocks.load()) * 128u * 2u;
    // At least 8 blocks ran: 8 * 128 * 2 is 2048 samples. The strict comparison after it requires
    // some silence behind the ramp, or the last loop would check nothing.
    ASSERT_GE(rampSamples, 1024u * 2u);
    ASSERT_GT(captured[0].size(), start + rampSamples);
    // Exact comparison is sound here, as a float holds whole numbers up to 2^24 without rounding.
    for (size_t i = 0; i < rampSamples; ++i)
        ASSERT_EQ(captured[0][start + i], static_cast<float>(i + 1)) << i;
    for (size_t i = start + rampSamples; i < captured[0].size(); ++i)
        ASSERT_EQ(captured[0][i], 0.0f) << i;
}

// The name function makes the cases end in Manual and Clock instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ManualAndClock, CaptureTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Manual" : "Clock"; });

TEST_F(CoreAudioIODeviceTest, RateChangeWhilePlayingRestartsWithTheSameCallback)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    auto device = deviceFor(out, "Virtual Output");
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 256), "");
    RampCallback ramp;
    device->start(&ramp);
    // Two blocks of 256 frames show that playback is under way, so the rate change meets a running
    // device.
    ASSERT_TRUE(VirtualAudio::waitForCapturedFrames(out, 512, 20000));
    ASSERT_EQ(VirtualAudio::setNominalSampleRate(out, 48000.0), noErr);
    // The restart is carried out by the message loop, so sleeping here would not be enough. The
    // count of 2 is the first start plus the restart, matched by a single stop in between.
    EXPECT_TRUE(pumpMessagesUntil([&] { return ramp.aboutToStart.load() == 2; }));
    EXPECT_EQ(ramp.stopped.load(), 1);
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(ramp.rateAtStart.load(), 48000.0);
    EXPECT_TRUE(device->isPlaying());
    // Counting on from here shows that blocks flow again after the restart; isPlaying alone would
    // not prove it.
    const int blocks = ramp.blocks.load();
    EXPECT_TRUE(pumpMessagesUntil([&] { return ramp.blocks.load() > blocks + 2; }));
    // ramp was declared after device and so is destroyed first. The I/O, which runs on its own
    // clock here, must have ended by then.
    device->close();
}

TEST_F(CoreAudioIODeviceTest, PropertyChangeKeepingRateAndSizeDoesNotRestart)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setManualMode(out, true);
    auto device = deviceFor(out);
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 256), "");
    RampCallback ramp;
    device->start(&ramp);
    VirtualAudio::touchProperty(out, { kAudioStreamPropertyPhysicalFormat, kAudioObjectPropertyScopeOutput, 0 });
    // The notification has to arrive before the loop runs, or the 300 ms could pass with nothing
    // to handle and the test would pass without testing anything.
    VirtualAudio::waitForNotifications();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300); // the 100 ms timer has fired
    EXPECT_EQ(VirtualAudio::render(out, 1), 1);
    EXPECT_EQ(ramp.blocks.load(), 1);
    EXPECT_EQ(ramp.aboutToStart.load(), 1);
    EXPECT_EQ(ramp.stopped.load(), 0);
    device->close();
}

// A frame-size change reaches the I/O before the restart: the device processes at most its buffer size and
// leaves the rest silent, and a shorter buffer gets a shorter block.
TEST_F(CoreAudioIODeviceTest, BufferListFrameCountHoldsUntilTheRestart)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setManualMode(out, true);
    auto device = deviceFor(out);
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 256), "");
    RampCallback ramp;
    device->start(&ramp);
    // No messages are pumped between the size change and render, so the restart cannot have
    // happened yet: the hardware already asks for 1024 frames while the device still works with
    // 256. Of the 2048 samples captured, the first 512 carry the ramp and the others must be zero.
    ASSERT_EQ(VirtualAudio::setFrameSize(out, 1024), noErr);
    ASSERT_EQ(VirtualAudio::render(out, 1), 1);
    EXPECT_EQ(ramp.lastNumSamples.load(), 256);
    auto captured = VirtualAudio::captured(out);
    ASSERT_EQ(captured[0].size(), 2048u);
    for (size_t i = 0; i < 512; ++i)
        ASSERT_EQ(captured[0][i], static_cast<float>(i + 1));
    for (size_t i = 512; i < 2048; ++i)
        ASSERT_EQ(captured[0][i], 0.0f);

    // The capture is emptied so that the next block stands alone: 100 frames make 200 samples.
    VirtualAudio::clearCapture(out);
    ASSERT_EQ(VirtualAudio::setFrameSize(out, 100), noErr);
    ASSERT_EQ(VirtualAudio::render(out, 1), 1);
    EXPECT_EQ(ramp.lastNumSamples.load(), 100);
    EXPECT_EQ(VirtualAudio::captured(out)[0].size(), 200u);

    // The restart then takes the new size.
    EXPECT_TRUE(pumpMessagesUntil([&] { return device->getCurrentBufferSizeSamples() == 100; }));
    EXPECT_TRUE(pumpMessagesUntil([&] { return ramp.aboutToStart.load() == 2; }));
    device->close();
}

TEST_F(CoreAudioIODeviceTest, ThrowingCallbackGivesSilenceAndOneErrorUntilTheNextStart)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setManualMode(out, true);
    auto device = deviceFor(out);
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 64), "");
    RampCallback ramp;
    device->start(&ramp);
    VirtualAudio::render(out, 1);
    // The request to throw holds for one block, so it is made again for the third. Two failures in
    // a row must still give just one error text.
    ramp.throwNext = true;
    VirtualAudio::render(out, 1);
    ramp.throwNext = true;
    VirtualAudio::render(out, 1);
    VirtualAudio::render(out, 1);
    EXPECT_EQ(ramp.errorsSoFar(), (std::vector<std::string> { "Audio callback failed: callback broke" }));
    const auto captured = VirtualAudio::captured(out);
    ASSERT_EQ(captured[0].size(), 4u * 128u);
    // A block is 64 frames, or 128 samples. Blocks two and three, at 128 to 383, are silent; block
    // four starts at 384 and carries sound again, so a throwing callback is not dropped.
    for (size_t i = 128; i < 384; ++i)
        ASSERT_EQ(captured[0][i], 0.0f);
    EXPECT_NE(captured[0][384], 0.0f);
    // A new start allows the next failure to be reported again, hence two errors in all.
    device->stop();
    device->start(&ramp);
    ramp.throwNext = true;
    VirtualAudio::render(out, 1);
    EXPECT_EQ(ramp.errorsSoFar().size(), 2u);
    device->close();
}

TEST_F(CoreAudioIODeviceTest, RemovedDeviceKeepsItsDetails)
{
    const AudioObjectID id = VirtualAudio::addDevice(stereo());
    auto device = deviceFor(id);
    ASSERT_EQ(device->open({}, channels({ 0, 1 }), 48000, 256), "");
    RampCallback ramp;
    device->start(&ramp);
    VirtualAudio::removeDevice(id);
    VirtualAudio::waitForNotifications();
    // The delayed handling of the notification gets its chance to run here. It must not overwrite
    // the known rate and channel names with answers from a device that is gone.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(250);
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(device->getOutputChannelNames().size(), 2u);
    device->close();
}

// The restart runs on the message thread while another thread deletes the device.
TEST_F(CoreAudioIODeviceTest, DeletingWhileARestartIsDueIsSafe)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    for (int round = 0; round < 12; ++round)
    {
        auto device = deviceFor(out);
        ASSERT_EQ(device->open({}, channels({ 0, 1 }), 44100, 256), "");
        RampCallback ramp;
        device->start(&ramp);
        // Even rounds move the rate away from the 44100 just opened with, so a restart becomes
        // due; odd rounds ask for 44100 itself.
        VirtualAudio::setNominalSampleRate(out, round % 2 == 0 ? 48000.0 : 44100.0);
        VirtualAudio::waitForNotifications();
        std::atomic<bool> deleted { false };
        // The delays run from 80 to 113 ms in steps of 3 and so straddle the 100 ms timer: round 6
        // deletes after 98 ms, round 7 after 101 ms. That puts the deletion just before, during or
        // just after the restart.
        std::thread deleter(
            [&]
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(80 + round * 3));
                device.reset();
                deleted = true;
            });
        // This thread must keep pumping while the other one deletes. Joining first would hold up
        // the message loop, and the restart could never meet the deletion.
        EXPECT_TRUE(pumpMessagesUntil([&] { return deleted.load(); }));
        deleter.join();
    }
    // Lets the loop finish whatever the last deletion left to it before the fixture resets
    // VirtualAudio.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

// A device deleted off the message thread leaves part of itself for the message loop to delete; when the loop
// never runs again, that part must still go with the message manager. Shown by the leak checker (sanitizer
// build), in a fresh copy of this program, as the message manager goes only once per process.
TEST_F(CoreAudioIODeviceTest, ADeviceDeletedOffTheMessageThreadLeavesNothingWhenTheLoopNeverRunsAgain)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The device is made and deleted on a short-lived thread, and the message manager then goes
    // without the loop having run. _Exit skips static destructors and exit handlers, so the leak
    // check alone decides the result: 0 for no leak, 1 for a leak. Without the sanitizer the test
    // shows only that the sequence ends normally.
    EXPECT_EXIT(
        {
            const AudioObjectID id = VirtualAudio::addDevice(stereo());
            std::thread([id] { deviceFor(id).reset(); }).join();
            juce::MessageManager::deleteInstance();
#if defined(__SANITIZE_ADDRESS__)
            std::_Exit(__lsan_do_recoverable_leak_check() == 0 ? 0 : 1);
#else
            std::_Exit(0);
#endif
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace oc
