#include "coreaudio/oc_CoreAudio.h"
#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace oc
{
namespace
{

constexpr AudioObjectPropertyAddress address(AudioObjectPropertySelector selector,
                                             AudioObjectPropertyScope scope = kAudioObjectPropertyScopeGlobal,
                                             AudioObjectPropertyElement element = kAudioObjectPropertyElementMaster)
{
    return { selector, scope, element };
}

template <typename T> OSStatus readValue(AudioObjectID object, const AudioObjectPropertyAddress& a, T& value)
{
    uint32_t size = sizeof(T);
    return AudioObjectGetPropertyData(object, &a, 0, nullptr, &size, &value);
}

std::vector<AudioObjectID> deviceList()
{
    const auto a = address(kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeWildcard);
    uint32_t size = 0;
    EXPECT_EQ(AudioObjectGetPropertyDataSize(kAudioObjectSystemObject, &a, 0, nullptr, &size), noErr);
    std::vector<AudioObjectID> ids(size / sizeof(AudioObjectID));
    EXPECT_EQ(AudioObjectGetPropertyData(kAudioObjectSystemObject, &a, 0, nullptr, &size, ids.data()), noErr);
    return ids;
}

std::string deviceName(AudioObjectID device)
{
    char name[1024] = {};
    uint32_t size = sizeof(name);
    const auto a = address(kAudioDevicePropertyDeviceName, kAudioObjectPropertyScopeWildcard);
    return AudioObjectGetPropertyData(device, &a, 0, nullptr, &size, name) == noErr ? std::string(name) : std::string();
}

// Counts the calls of a listener and remembers the selectors it was given.
struct ListenerLog
{
    std::mutex lock;
    std::condition_variable called;
    std::vector<AudioObjectPropertySelector> selectors;

    static OSStatus proc(AudioObjectID, uint32_t n, const AudioObjectPropertyAddress* addresses, void* client)
    {
        auto* self = static_cast<ListenerLog*>(client);
        {
            std::lock_guard<std::mutex> guard(self->lock);
            for (uint32_t i = 0; i < n; ++i)
                self->selectors.push_back(addresses[i].mSelector);
        }
        self->called.notify_all();
        return noErr;
    }
    size_t count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return selectors.size();
    }
};

// Writes a ramp that continues across cycles: sample n of channel c is n * 2 + c.
struct RampProc
{
    std::atomic<int> calls { 0 };
    uint64_t frame = 0;

    static OSStatus proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                         AudioBufferList* out, const AudioTimeStamp*, void* client)
    {
        auto* self = static_cast<RampProc*>(client);
        const AudioBuffer& b = out->mBuffers[0];
        auto* data = static_cast<float*>(b.mData);
        const uint32_t frames = b.mDataByteSize / (sizeof(float) * b.mNumberChannels);
        for (uint32_t i = 0; i < frames; ++i)
            for (uint32_t c = 0; c < b.mNumberChannels; ++c)
                data[i * b.mNumberChannels + c] = static_cast<float>((self->frame + i) * 2 + c);
        self->frame += frames;
        ++self->calls;
        return noErr;
    }
};

class VirtualAudioTest : public ::testing::Test
{
protected:
    void TearDown() override { VirtualAudio::reset(); }
};

TEST_F(VirtualAudioTest, VirtualOutputIsAlwaysListedAndTheDefault)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    const auto ids = deviceList();
    EXPECT_NE(std::find(ids.begin(), ids.end(), out), ids.end());
    EXPECT_EQ(deviceName(out), "Virtual Output");
    AudioObjectID defaultOut = 0;
    EXPECT_EQ(readValue(kAudioObjectSystemObject, address(kAudioHardwarePropertyDefaultOutputDevice), defaultOut),
              noErr);
    EXPECT_EQ(defaultOut, out);
    EXPECT_FALSE(VirtualAudio::removeDevice(out));
}

TEST_F(VirtualAudioTest, MissingPropertyAndUnknownObjectAreReported)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    uint32_t size = 0;
    const auto sources = address(kAudioDevicePropertyDataSources, kAudioObjectPropertyScopeOutput);
    EXPECT_EQ(AudioObjectGetPropertyDataSize(out, &sources, 0, nullptr, &size), kAudioHardwareUnknownPropertyError);
    EXPECT_EQ(kAudioHardwareUnknownPropertyError, static_cast<OSStatus>(0x77686f3f));
    double rate = 0;
    EXPECT_EQ(readValue(987654, address(kAudioDevicePropertyNominalSampleRate), rate), kAudioHardwareBadObjectError);
}

TEST_F(VirtualAudioTest, AddedDeviceIsListedAndAnnouncedAndItsRemovalToo)
{
    ListenerLog log;
    const auto devices =
        address(kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeWildcard, kAudioObjectPropertyElementWildcard);
    ASSERT_EQ(AudioObjectAddPropertyListener(kAudioObjectSystemObject, &devices, &ListenerLog::proc, &log), noErr);
    AudioDeviceDescription d;
    d.name = "Studio Ümlaut";
    const AudioObjectID id = VirtualAudio::addDevice(d);
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(log.count(), 1u);
    EXPECT_EQ(deviceName(id), "Studio Ümlaut");
    EXPECT_TRUE(VirtualAudio::removeDevice(id));
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(log.count(), 2u);
    const auto ids = deviceList();
    EXPECT_EQ(std::find(ids.begin(), ids.end(), id), ids.end());
    EXPECT_EQ(AudioObjectRemovePropertyListener(kAudioObjectSystemObject, &devices, &ListenerLog::proc, &log), noErr);
}

TEST_F(VirtualAudioTest, ListenersMatchByAddressWithWildcards)
{
    AudioDeviceDescription d;
    const AudioObjectID id = VirtualAudio::addDevice(d);
    ListenerLog all, rateOnly, sizeOnly;
    const auto wild = address(kAudioObjectPropertySelectorWildcard, kAudioObjectPropertyScopeWildcard,
                              kAudioObjectPropertyElementWildcard);
    const auto rate = address(kAudioDevicePropertyNominalSampleRate);
    const auto size = address(kAudioDevicePropertyBufferFrameSize);
    AudioObjectAddPropertyListener(id, &wild, &ListenerLog::proc, &all);
    AudioObjectAddPropertyListener(id, &wild, &ListenerLog::proc, &all); // the same listener once
    AudioObjectAddPropertyListener(id, &rate, &ListenerLog::proc, &rateOnly);
    AudioObjectAddPropertyListener(id, &size, &ListenerLog::proc, &sizeOnly);
    EXPECT_EQ(VirtualAudio::setNominalSampleRate(id, 48000.0), noErr);
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(all.count(), 1u);
    EXPECT_EQ(rateOnly.count(), 1u);
    EXPECT_EQ(sizeOnly.count(), 0u);
    for (auto* log : { &all, &rateOnly, &sizeOnly })
        AudioObjectRemovePropertyListener(id,
                                          log == &all        ? &wild
                                          : log == &rateOnly ? &rate
                                                             : &size,
                                          &ListenerLog::proc, log);
}

TEST_F(VirtualAudioTest, RemovingAListenerWaitsForItsCallInProgress)
{
    struct Slow
    {
        std::atomic<bool> entered { false };
        std::atomic<bool> release { false };
        std::atomic<bool> finished { false };
        static OSStatus proc(AudioObjectID, uint32_t, const AudioObjectPropertyAddress*, void* client)
        {
            auto* self = static_cast<Slow*>(client);
            self->entered = true;
            while (!self->release)
                std::this_thread::yield();
            self->finished = true;
            return noErr;
        }
    } slow;
    const auto rate = address(kAudioDevicePropertyNominalSampleRate);
    const AudioObjectID id = VirtualAudio::addDevice({});
    AudioObjectAddPropertyListener(id, &rate, &Slow::proc, &slow);
    VirtualAudio::setNominalSampleRate(id, 48000.0);
    while (!slow.entered)
        std::this_thread::yield();
    std::thread releaser(
        [&]
        {
            std::this_thread::yield();
            slow.release = true;
        });
    AudioObjectRemovePropertyListener(id, &rate, &Slow::proc, &slow);
    EXPECT_TRUE(slow.finished);
    releaser.join();
}

TEST_F(VirtualAudioTest, OnlyTheHardwareChangesTheTransportAndResetRestoresIt)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    const auto transport = address(kAudioDevicePropertyTransportType);
    ListenerLog log;
    ASSERT_EQ(AudioObjectAddPropertyListener(out, &transport, &ListenerLog::proc, &log), noErr);
    const uint32_t usb = kAudioDeviceTransportTypeUSB;
    EXPECT_NE(AudioObjectSetPropertyData(out, &transport, 0, nullptr, sizeof(usb), &usb), noErr);
    EXPECT_EQ(VirtualAudio::changeProperty(out, transport, sizeof(usb), &usb), noErr);
    uint32_t now = 0;
    EXPECT_EQ(readValue(out, transport, now), noErr);
    EXPECT_EQ(now, kAudioDeviceTransportTypeUSB);
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(log.count(), 1u);
    EXPECT_EQ(AudioObjectRemovePropertyListener(out, &transport, &ListenerLog::proc, &log), noErr);

    VirtualAudio::reset();
    EXPECT_EQ(readValue(out, transport, now), noErr);
    EXPECT_EQ(now, kAudioDeviceTransportTypeVirtual);
}

TEST_F(VirtualAudioTest, RefusedSettersAndOutOfRangeValuesFail)
{
    AudioDeviceDescription d;
    d.refusesSampleRate = true;
    const AudioObjectID refusing = VirtualAudio::addDevice(d);
    const AudioObjectID normal = VirtualAudio::addDevice(AudioDeviceDescription {});
    const auto rate = address(kAudioDevicePropertyNominalSampleRate);
    const double r = 48000.0;
    EXPECT_NE(AudioObjectSetPropertyData(refusing, &rate, 0, nullptr, sizeof(r), &r), noErr);
    EXPECT_EQ(AudioObjectSetPropertyData(normal, &rate, 0, nullptr, sizeof(r), &r), noErr);
    const double unoffered = 96000.0;
    EXPECT_NE(AudioObjectSetPropertyData(normal, &rate, 0, nullptr, sizeof(unoffered), &unoffered), noErr);
    const auto frames = address(kAudioDevicePropertyBufferFrameSize);
    const uint32_t tooLarge = 8192;
    EXPECT_NE(AudioObjectSetPropertyData(normal, &frames, 0, nullptr, sizeof(tooLarge), &tooLarge), noErr);
    double now = 0;
    readValue(normal, rate, now);
    EXPECT_EQ(now, 48000.0);
}

TEST_F(VirtualAudioTest, ManualModeRendersOnTheCallersThreadAndCapturesEverySample)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setManualMode(out, true);
    VirtualAudio::setFrameSize(out, 64);
    RampProc ramp;
    AudioDeviceIOProcID proc = 0;
    ASSERT_EQ(AudioDeviceCreateIOProcID(out, &RampProc::proc, &ramp, &proc), noErr);
    EXPECT_EQ(VirtualAudio::render(out, 3), 0);
    ASSERT_EQ(AudioDeviceStart(out, proc), noErr);
    uint32_t running = 0;
    readValue(out, address(kAudioDevicePropertyDeviceIsRunning), running);
    EXPECT_EQ(running, 1u);
    EXPECT_EQ(VirtualAudio::render(out, 3), 3);
    EXPECT_EQ(ramp.calls.load(), 3);
    const auto captured = VirtualAudio::captured(out);
    ASSERT_EQ(captured.size(), 1u);
    ASSERT_EQ(captured[0].size(), 3u * 64u * 2u);
    for (size_t i = 0; i < captured[0].size(); ++i)
        ASSERT_EQ(captured[0][i], static_cast<float>(i)) << i;
    EXPECT_EQ(AudioDeviceStop(out, proc), noErr);
    EXPECT_EQ(VirtualAudio::render(out, 1), 0);
    EXPECT_EQ(AudioDeviceDestroyIOProcID(out, proc), noErr);
}

TEST_F(VirtualAudioTest, ClockModeCallsTheProcOnItsOwnThreadUntilStopped)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setFrameSize(out, 256);
    RampProc ramp;
    AudioDeviceIOProcID proc = 0;
    ASSERT_EQ(AudioDeviceCreateIOProcID(out, &RampProc::proc, &ramp, &proc), noErr);
    ASSERT_EQ(AudioDeviceStart(out, proc), noErr);
    EXPECT_TRUE(VirtualAudio::waitForCapturedFrames(out, 2048, 20000));
    EXPECT_EQ(AudioDeviceStop(out, proc), noErr);
    const int callsAtStop = ramp.calls.load();
    const auto captured = VirtualAudio::captured(out);
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].size(), static_cast<size_t>(callsAtStop) * 256u * 2u);
    for (size_t i = 0; i < captured[0].size(); ++i)
        ASSERT_EQ(captured[0][i], static_cast<float>(i)) << i;
    uint32_t running = 1;
    readValue(out, address(kAudioDevicePropertyDeviceIsRunning), running);
    EXPECT_EQ(running, 0u);
    EXPECT_EQ(ramp.calls.load(), callsAtStop);
    AudioDeviceDestroyIOProcID(out, proc);
}

// Another process follows the file while the device plays: it holds every sample so far, in order, before the
// procedure stops, also while the in-memory capture is off (as in a program that never resets the layer).
TEST_F(VirtualAudioTest, CaptureFileHoldsEverySampleWhileTheDevicePlays)
{
    const auto file = std::filesystem::temp_directory_path() / ("virtual-capture-" + std::to_string(::getpid()) + ".f32");
    std::filesystem::remove(file);
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setCapturing(out, false);
    VirtualAudio::setFrameSize(out, 256);
    ASSERT_TRUE(VirtualAudio::setCaptureFile(out, file.string()));
    RampProc ramp;
    AudioDeviceIOProcID proc = 0;
    ASSERT_EQ(AudioDeviceCreateIOProcID(out, &RampProc::proc, &ramp, &proc), noErr);
    ASSERT_EQ(AudioDeviceStart(out, proc), noErr);
    const auto wanted = static_cast<std::uintmax_t>(8 * 256 * 2 * sizeof(float));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(std::filesystem::exists(file) && std::filesystem::file_size(file) >= wanted)
           && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GT(ramp.calls.load(), 0);
    {
        std::ifstream whileRunning(file, std::ios::binary);
        std::vector<float> samples(wanted / sizeof(float));
        ASSERT_TRUE(whileRunning.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(wanted)));
        for (size_t i = 0; i < samples.size(); ++i)
            ASSERT_EQ(samples[i], static_cast<float>(i)) << i;
    }
    EXPECT_EQ(AudioDeviceStop(out, proc), noErr);
    EXPECT_EQ(std::filesystem::file_size(file), static_cast<std::uintmax_t>(ramp.calls.load()) * 256u * 2u * sizeof(float));
    EXPECT_TRUE(VirtualAudio::captured(out).empty());

    // Switched off, the file stays as it was.
    ASSERT_TRUE(VirtualAudio::setCaptureFile(out, ""));
    const auto size = std::filesystem::file_size(file);
    ASSERT_EQ(AudioDeviceStart(out, proc), noErr);
    VirtualAudio::setCapturing(out, true);
    EXPECT_TRUE(VirtualAudio::waitForCapturedFrames(out, 512, 20000));
    EXPECT_EQ(AudioDeviceStop(out, proc), noErr);
    EXPECT_EQ(std::filesystem::file_size(file), size);
    AudioDeviceDestroyIOProcID(out, proc);
    EXPECT_FALSE(VirtualAudio::setCaptureFile(out, (file / "not-a-folder").string()));
    std::filesystem::remove(file);
}

// The checks that nothing is called wait a while: a fixed time, but only a wrong result can fail them.
TEST_F(VirtualAudioTest, AnIdleProcSleepsUntilTheHintIsWithdrawnAndKeepsTheHintAcrossStopAndStart)
{
    const AudioObjectID out = VirtualAudio::outputDevice();
    VirtualAudio::setFrameSize(out, 256);
    RampProc ramp;
    AudioDeviceIOProcID proc = 0;
    ASSERT_EQ(AudioDeviceCreateIOProcID(out, &RampProc::proc, &ramp, &proc), noErr);
    EXPECT_EQ(AudioDeviceSetIOProcIdle(out, proc + 1000, true), kAudioHardwareIllegalOperationError);
    EXPECT_EQ(AudioDeviceSetIOProcIdle(12345, proc, true), kAudioHardwareBadDeviceError);
    ASSERT_EQ(AudioDeviceSetIOProcIdle(out, proc, true), noErr);
    ASSERT_EQ(AudioDeviceStart(out, proc), noErr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ramp.calls.load(), 0);
    uint32_t running = 0;
    readValue(out, address(kAudioDevicePropertyDeviceIsRunning), running);
    EXPECT_EQ(running, 1u) << "an idle procedure is still started";

    ASSERT_EQ(AudioDeviceSetIOProcIdle(out, proc, false), noErr);
    EXPECT_TRUE(VirtualAudio::waitForCapturedFrames(out, 1024, 20000));
    ASSERT_EQ(AudioDeviceSetIOProcIdle(out, proc, true), noErr);
    const int callsAtHint = ramp.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(ramp.calls.load(), callsAtHint + 1) << "at most the cycle under way ends";
    const int callsWhileIdle = ramp.calls.load();
    ASSERT_EQ(AudioDeviceSetIOProcIdle(out, proc, false), noErr);
    EXPECT_TRUE(VirtualAudio::waitForCapturedFrames(out, static_cast<size_t>(callsWhileIdle + 4) * 256u, 20000));
    // Every call's buffer is captured, one after the other: nothing lost or doubled around the pauses.
    const auto captured = VirtualAudio::captured(out);
    ASSERT_EQ(captured.size(), 1u);
    for (size_t i = 0; i < static_cast<size_t>(callsWhileIdle + 4) * 256u * 2u; ++i)
        ASSERT_EQ(captured[0][i], static_cast<float>(i)) << i;

    // Stopped while idle, started again: still idle until withdrawn.
    ASSERT_EQ(AudioDeviceSetIOProcIdle(out, proc, true), noErr);
    EXPECT_EQ(AudioDeviceStop(out, proc), noErr);
    const int callsAtStop = ramp.calls.load();
    ASSERT_EQ(AudioDeviceStart(out, proc), noErr);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(ramp.calls.load(), callsAtStop);
    EXPECT_EQ(AudioDeviceDestroyIOProcID(out, proc), noErr) << "a sleeping procedure is destroyed";
}

TEST_F(VirtualAudioTest, EveryStreamGetsItsOwnInterleavedBufferOfTheFrameSize)
{
    AudioDeviceDescription d;
    d.outputStreams = { 2, 1, 4 };
    d.frameSize = 100;
    d.frameSizeRanges = { { 14, 4096 } };
    const AudioObjectID id = VirtualAudio::addDevice(d);
    VirtualAudio::setManualMode(id, true);
    struct Shape
    {
        std::vector<std::pair<uint32_t, uint32_t>> seen;
        static OSStatus proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                             AudioBufferList* out, const AudioTimeStamp*, void* client)
        {
            auto* self = static_cast<Shape*>(client);
            for (uint32_t i = 0; i < out->mNumberBuffers; ++i)
                self->seen.emplace_back(out->mBuffers[i].mNumberChannels, out->mBuffers[i].mDataByteSize);
            throw std::runtime_error("stays inside the layer");
        }
    } shape;
    AudioDeviceIOProcID proc = 0;
    AudioDeviceCreateIOProcID(id, &Shape::proc, &shape, &proc);
    AudioDeviceStart(id, proc);
    EXPECT_EQ(VirtualAudio::render(id, 1), 1);
    const std::vector<std::pair<uint32_t, uint32_t>> expected { { 2, 800 }, { 1, 400 }, { 4, 1600 } };
    EXPECT_EQ(shape.seen, expected);
    AudioDeviceDestroyIOProcID(id, proc);
}

TEST_F(VirtualAudioTest, DefaultChangeIsAnnouncedWithTheExactAddress)
{
    struct Seen
    {
        std::mutex lock;
        std::vector<AudioObjectPropertyAddress> addresses;
        static OSStatus proc(AudioObjectID, uint32_t n, const AudioObjectPropertyAddress* a, void* client)
        {
            auto* self = static_cast<Seen*>(client);
            std::lock_guard<std::mutex> guard(self->lock);
            self->addresses.insert(self->addresses.end(), a, a + n);
            return noErr;
        }
    } seen;
    const auto dOut = address(kAudioHardwarePropertyDefaultOutputDevice);
    AudioObjectAddPropertyListener(kAudioObjectSystemObject, &dOut, &Seen::proc, &seen);
    const AudioObjectID id = VirtualAudio::addDevice({});
    VirtualAudio::setDefaultOutputDevice(id);
    VirtualAudio::waitForNotifications();
    AudioObjectID now = 0;
    EXPECT_EQ(readValue(kAudioObjectSystemObject, dOut, now), noErr);
    EXPECT_EQ(now, id);
    // Removing the default makes the virtual output the default again.
    VirtualAudio::removeDevice(id);
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(readValue(kAudioObjectSystemObject, dOut, now), noErr);
    EXPECT_EQ(now, VirtualAudio::outputDevice());
    AudioObjectRemovePropertyListener(kAudioObjectSystemObject, &dOut, &Seen::proc, &seen);
    ASSERT_EQ(seen.addresses.size(), 2u);
    EXPECT_EQ(seen.addresses[0], dOut);
    EXPECT_EQ(seen.addresses[1], dOut);
}

TEST_F(VirtualAudioTest, RemovedDeviceReadsAsNotAliveAndRefusesTheRest)
{
    const AudioObjectID id = VirtualAudio::addDevice({});
    ASSERT_TRUE(VirtualAudio::removeDevice(id));
    uint32_t alive = 1;
    EXPECT_EQ(readValue(id, address(kAudioDevicePropertyDeviceIsAlive), alive), noErr);
    EXPECT_EQ(alive, 0u);
    double rate = 0;
    EXPECT_EQ(readValue(id, address(kAudioDevicePropertyNominalSampleRate), rate), kAudioHardwareBadObjectError);
    AudioDeviceIOProcID proc = 0;
    EXPECT_NE(AudioDeviceCreateIOProcID(id, &RampProc::proc, nullptr, &proc), noErr);
}

TEST_F(VirtualAudioTest, ListenerMayRemoveItselfWhileCalled)
{
    struct SelfRemoving
    {
        AudioObjectID device = 0;
        std::atomic<int> calls { 0 };
        static OSStatus proc(AudioObjectID object, uint32_t, const AudioObjectPropertyAddress*, void* client)
        {
            auto* self = static_cast<SelfRemoving*>(client);
            ++self->calls;
            const auto rate = address(kAudioDevicePropertyNominalSampleRate);
            AudioObjectRemovePropertyListener(object, &rate, &SelfRemoving::proc, client);
            return noErr;
        }
    } listener;
    const AudioObjectID id = VirtualAudio::addDevice({});
    const auto rate = address(kAudioDevicePropertyNominalSampleRate);
    AudioObjectAddPropertyListener(id, &rate, &SelfRemoving::proc, &listener);
    VirtualAudio::setNominalSampleRate(id, 48000.0);
    VirtualAudio::setNominalSampleRate(id, 44100.0);
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(listener.calls.load(), 1);
}

TEST_F(VirtualAudioTest, DataSourcesVolumesAndChannelNamesAnswerAsDescribed)
{
    AudioDeviceDescription d;
    d.outputStreams = { 2 };
    d.outputChannelNames = { "Links ä", "" };
    d.outputDataSources = { { 7, "Garden" } };
    d.volumeScalars = { { 1, 0.5f } };
    const AudioObjectID id = VirtualAudio::addDevice(d);

    char name[64] = {};
    uint32_t size = sizeof(name);
    const auto first = address(kAudioObjectPropertyElementName, kAudioObjectPropertyScopeOutput, 1);
    EXPECT_EQ(AudioObjectGetPropertyData(id, &first, 0, nullptr, &size, name), noErr);
    EXPECT_EQ(std::string(name), "Links ä");
    const auto second = address(kAudioObjectPropertyElementName, kAudioObjectPropertyScopeOutput, 2);
    size = sizeof(name);
    EXPECT_EQ(AudioObjectGetPropertyData(id, &second, 0, nullptr, &size, name), kAudioHardwareUnknownPropertyError);

    uint32_t source = 7;
    char sourceName[256] = {};
    AudioValueTranslation translation { &source, sizeof(source), sourceName, sizeof(sourceName) };
    size = sizeof(translation);
    const auto sscn = address(kAudioDevicePropertyDataSourceNameForID, kAudioObjectPropertyScopeOutput);
    EXPECT_EQ(AudioObjectGetPropertyData(id, &sscn, 0, nullptr, &size, &translation), noErr);
    EXPECT_EQ(std::string(sourceName), "Garden");

    const auto master = address(kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 0);
    const auto channel1 = address(kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 1);
    EXPECT_FALSE(AudioObjectHasProperty(id, &master));
    EXPECT_TRUE(AudioObjectHasProperty(id, &channel1));
    const float quiet = 0.125f;
    EXPECT_EQ(AudioHardwareServiceSetPropertyData(id, &channel1, 0, nullptr, sizeof(quiet), &quiet), noErr);
    EXPECT_NE(AudioHardwareServiceSetPropertyData(id, &master, 0, nullptr, sizeof(quiet), &quiet), noErr);
    EXPECT_EQ(VirtualAudio::description(id).volumeScalars.at(1), 0.125f);
}

TEST_F(VirtualAudioTest, ListenerAddedAfterAChangeDoesNotHearOfIt)
{
    VirtualAudio::addDevice({});
    ListenerLog log;
    const auto devices =
        address(kAudioHardwarePropertyDevices, kAudioObjectPropertyScopeWildcard, kAudioObjectPropertyElementWildcard);
    AudioObjectAddPropertyListener(kAudioObjectSystemObject, &devices, &ListenerLog::proc, &log);
    VirtualAudio::waitForNotifications();
    EXPECT_EQ(log.count(), 0u);
    AudioObjectRemovePropertyListener(kAudioObjectSystemObject, &devices, &ListenerLog::proc, &log);
}

} // namespace
} // namespace oc
