/*
 * Plays one second of a tone through the default output that ALSA provides and compares the file
 * ALSA writes with the formula, sample by sample. The order matters: the configuration is written
 * and ALSA made visible before the default device is looked up, and the device is closed before
 * the file is read. ToneCallback counts frames while the I/O runs and raises a flag once the
 * second is complete, which the test polls.
 */
#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudio.h"

#include "oc_DeviceTestHelpers.h"

#include "coreaudio/oc_CoreAudio.h"
#include "coreaudio/oc_VirtualAudio.h"

#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace oc
{
namespace
{

// One second of 440 Hz on both channels (starting at its peak, so its start can be found), then silence.
class ToneCallback : public AudioIODeviceCallback
{
public:
    // Depends on nothing but n, so the test can compute the very same float again when it checks
    // the file. Frame 0 gives 0.5.
    static float sample(uint64_t n)
    {
        return static_cast<float>(0.5 * std::cos(2.0 * M_PI * 440.0 * static_cast<double>(n) / 44100.0));
    }

    void audioDeviceIOCallback(const float**, int, float** outputs, int numOutputs, int numSamples) override
    {
        // The counter moves once per frame, not per channel, and carries on from block to block.
        // With 512 frames a block, the second ends inside the 87th, and the flag goes up when the
        // counter stands at 44544.
        for (int i = 0; i < numSamples; ++i, ++frame)
            for (int c = 0; c < numOutputs; ++c)
                outputs[c][i] = frame < 44100 ? sample(frame) : 0.0f;
        if (frame >= 44100)
            secondWritten = true;
    }
    void audioDeviceAboutToStart(AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    uint64_t frame = 0;
    // Written while the I/O runs and read by the waiting test, hence atomic.
    std::atomic<bool> secondWritten { false };
};

// Without a sound card: the test's ALSA configuration makes the default PCM the file plugin over null.
TEST(CoreAudioIODeviceOnAlsa, OneSecondOfToneThroughTheDefaultDeviceLandsInTheFile)
{
    test::TempDir dir;
    const auto output = dir.path() / "tone.raw";
    const auto config = dir.path() / "asound.conf";
    {
        std::ofstream conf(config);
        conf << "pcm.null { type null }\n"
             << "pcm.!default { type file slave.pcm \"null\" file \"" << output.string() << "\" format \"raw\" }\n";
    }
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    VirtualAudio::setAlsaHidden(false);

    const AudioObjectPropertyAddress defaultOut { kAudioHardwarePropertyDefaultOutputDevice,
                                                  kAudioObjectPropertyScopeGlobal, 0 };
    AudioObjectID id = 0;
    uint32_t size = sizeof(id);
    ASSERT_EQ(AudioObjectGetPropertyData(kAudioObjectSystemObject, &defaultOut, 0, nullptr, &size, &id), noErr);
    // The default must be the ALSA device now; with the simulated output nothing would reach the
    // file.
    ASSERT_NE(id, VirtualAudio::outputDevice());
    {
        CoreAudioClasses::CoreAudioIODevice device("Default", 0, -1, id, 0);
        EXPECT_EQ(device.getOutputChannelNames(), (std::vector<std::string> { "Output 1", "Output 2" }));
        ASSERT_EQ(device.open({}, test::channels({ 0, 1 }), 44100, 512), "");
        ToneCallback tone;
        device.start(&tone);
        // The limit turns a stalled device into a failed check instead of a test that hangs.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!tone.secondWritten && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Ends the I/O before tone goes out of scope and before the file is read.
        device.close();
        EXPECT_TRUE(tone.secondWritten);
    }
    VirtualAudio::setAlsaHidden(true);
    unsetenv("ALSA_CONFIG_PATH");

    std::ifstream in(output, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(bytes.size(), 44100u * 2u * sizeof(float));
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    // The I/O starts before the callback is installed, so a little silence may come first.
    size_t start = 0;
    // Steps by whole stereo frames, so start stays even and the left sample remains at start, the
    // right one at start + 1.
    while (start < samples.size() && samples[start] == 0.0f)
        start += 2;
    ASSERT_GE(samples.size(), start + 44100u * 2u);
    for (size_t n = 0; n < 44100; ++n)
    {
        ASSERT_EQ(samples[start + n * 2], ToneCallback::sample(n)) << n;
        ASSERT_EQ(samples[start + n * 2 + 1], ToneCallback::sample(n)) << n;
    }
}

} // namespace
} // namespace oc
