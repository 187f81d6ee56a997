#include "coreaudio/oc_CoreAudio.h"
#include "coreaudio/oc_VirtualAudio.h"

#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace oc
{
namespace
{

// One second of a 440 Hz tone on both channels, then silence; tells when the second is out.
struct Tone
{
    double rate = 44100.0;
    uint64_t frame = 0;
    std::atomic<bool> secondWritten { false };
    std::atomic<int> calls { 0 };

    static float sample(uint64_t n, double rate)
    {
        return static_cast<float>(0.5 * std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / rate));
    }

    static OSStatus proc(AudioObjectID, const AudioTimeStamp*, const AudioBufferList*, const AudioTimeStamp*,
                         AudioBufferList* out, const AudioTimeStamp*, void* client)
    {
        auto* self = static_cast<Tone*>(client);
        AudioBuffer& b = out->mBuffers[0];
        auto* data = static_cast<float*>(b.mData);
        const uint32_t frames = b.mDataByteSize / (sizeof(float) * b.mNumberChannels);
        const auto total = static_cast<uint64_t>(self->rate);
        for (uint32_t i = 0; i < frames; ++i, ++self->frame)
            for (uint32_t c = 0; c < b.mNumberChannels; ++c)
                data[i * b.mNumberChannels + c] = self->frame < total ? sample(self->frame, self->rate) : 0.0f;
        if (self->frame >= total)
            self->secondWritten = true;
        ++self->calls;
        return noErr;
    }
};

AudioObjectID defaultOutput()
{
    const AudioObjectPropertyAddress a { kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal,
                                         0 };
    AudioObjectID id = 0;
    uint32_t size = sizeof(id);
    AudioObjectGetPropertyData(kAudioObjectSystemObject, &a, 0, nullptr, &size, &id);
    return id;
}

std::string nameOf(AudioObjectID device)
{
    const AudioObjectPropertyAddress a { kAudioDevicePropertyDeviceName, kAudioObjectPropertyScopeWildcard, 0 };
    char name[256] = {};
    uint32_t size = sizeof(name);
    AudioObjectGetPropertyData(device, &a, 0, nullptr, &size, name);
    return name;
}

// Without a sound card: the test's ALSA configuration makes the default PCM the file plugin over null.
TEST(AlsaOutput, ToneThroughTheDefaultDeviceLandsInTheFile)
{
    test::TempDir dir;
    const auto output = dir.path() / "out.raw";
    const auto config = dir.path() / "asound.conf";
    {
        std::ofstream conf(config);
        conf << "pcm.null { type null }\n"
             << "pcm.!default { type file slave.pcm \"null\" file \"" << output.string() << "\" format \"raw\" }\n";
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    VirtualAudio::setAlsaHidden(false);

    const AudioObjectID device = defaultOutput();
    ASSERT_NE(device, VirtualAudio::outputDevice());
    EXPECT_EQ(nameOf(device), "Default");

    Tone tone;
    const AudioObjectPropertyAddress rate { kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal, 0 };
    ASSERT_EQ(AudioObjectSetPropertyData(device, &rate, 0, nullptr, sizeof(tone.rate), &tone.rate), noErr);
    AudioDeviceIOProcID proc = 0;
    ASSERT_EQ(AudioDeviceCreateIOProcID(device, &Tone::proc, &tone, &proc), noErr);
    ASSERT_EQ(AudioDeviceStart(device, proc), noErr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!tone.secondWritten && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // Idle: the card plays out what it has and the procedure is no longer called (bar the cycle under way);
    // withdrawn, the calls go on.
    ASSERT_EQ(AudioDeviceSetIOProcIdle(device, proc, true), noErr);
    const int callsAtHint = tone.calls.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(tone.calls.load(), callsAtHint + 1);
    ASSERT_EQ(AudioDeviceSetIOProcIdle(device, proc, false), noErr);
    while (tone.calls.load() <= callsAtHint + 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(tone.calls.load(), callsAtHint + 2);
    EXPECT_EQ(AudioDeviceStop(device, proc), noErr);
    EXPECT_EQ(AudioDeviceDestroyIOProcID(device, proc), noErr);
    ASSERT_TRUE(tone.secondWritten);

    VirtualAudio::setAlsaHidden(true);
    EXPECT_EQ(defaultOutput(), VirtualAudio::outputDevice());
    unsetenv("ALSA_CONFIG_PATH");

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44100u * 2u * sizeof(float));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    for (size_t n = 0; n < 44100; ++n)
    {
        ASSERT_EQ(samples[n * 2], Tone::sample(n, 44100.0)) << n;
        ASSERT_EQ(samples[n * 2 + 1], Tone::sample(n, 44100.0)) << n;
    }
}

} // namespace
} // namespace oc
