// The mixer's device callback during a crossfade of two MP3 streams resampled from 44100 to 48000 Hz,
// driven by the virtual device in manual mode with 512-frame buffers. The figure to read is the counter
// "share": time per callback over the buffer's duration.
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_BenchFfmpeg.h"
#include "../../tests/support/oc_TestTrackMedia.h"
#include "../../tests/support/oc_TestTrackRef.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{
constexpr int bufferFrames = 512;
constexpr double deviceRate = 48000.0;

// Two one-minute MP3s, made once per run in a folder of their own and removed at exit.
class Recordings
{
public:
    static Recordings& get()
    {
        static Recordings recordings;
        return recordings;
    }
    std::filesystem::path first, second;

private:
    Recordings()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-mixer-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        first = folder / "first.mp3";
        second = folder / "second.mp3";
        oc::bench::runFfmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:duration=60:sample_rate=44100", "-ac", "2",
                               "-c:a", "libmp3lame", "-b:a", "128k", first.string() });
        oc::bench::runFfmpeg({ "-f", "lavfi", "-i", "sine=frequency=660:duration=60:sample_rate=44100", "-ac", "2",
                               "-c:a", "libmp3lame", "-b:a", "128k", second.string() });
    }
    ~Recordings() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

oc::ReferenceCountedObjectPtr<oc::ITrackRef> trackRefOf(const std::filesystem::path& file)
{
    oc::ReferenceCountedObjectPtr<oc::test::TestTrackMedia> media(new oc::test::TestTrackMedia(oc::File(file.string())));
    const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
    media->setOutOffset(size);
    media->setFileSize(size);
    media->setLengthInFrames(60 * 44100);
    media->setWritingHasFinished(true);
    return new oc::test::TestTrackRef(media.get());
}

void CrossfadeCallback(benchmark::State& state)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    namespace VirtualAudio = oc::VirtualAudio;
    VirtualAudio::reset();
    oc::AudioDeviceDescription description;
    description.name = "Bench Output";
    description.nominalSampleRate = deviceRate;
    description.frameSize = bufferFrames;
    const oc::AudioObjectID device = VirtualAudio::addDevice(description);
    VirtualAudio::setManualMode(device, true);
    VirtualAudio::setDefaultOutputDevice(device);
    VirtualAudio::setCapturing(device, false);
    VirtualAudio::waitForNotifications();

    oc::OCGuiCallQueue gui;
    oc::ReferenceCountedObjectPtr<oc::BufferPoolHolder> pool(new oc::BufferPoolHolder());
    {
        oc::ReferenceCountedObjectPtr<oc::AudioMixerImpl> mixer(
            dynamic_cast<oc::AudioMixerImpl*>(oc::AudioMixer::New(gui, *pool).get()));
        mixer->setCurrentTrackRef(trackRefOf(Recordings::get().first), nullptr, 0.0f, 0.0f, true, -1, 1.0f);
        mixer->waitForManagerThread();
        VirtualAudio::render(device, 50);
        mixer->setCurrentTrackRef(trackRefOf(Recordings::get().second), nullptr, 4.0f, 4.0f, true, -1, 1.0f);
        mixer->waitForManagerThread();
        VirtualAudio::render(device, 5);

        int64_t callbacks = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state)
        {
            VirtualAudio::render(device, 1);
            ++callbacks;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.counters["share"] = callbacks == 0 ? 0.0 : (seconds / static_cast<double>(callbacks)) / (bufferFrames / deviceRate);
    }
    VirtualAudio::reset();
    // Devices closed on the mixer's thread hand their last small objects to the message loop: let it run once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    juce::MessageManager::deleteInstance();
}
BENCHMARK(CrossfadeCallback)->Unit(benchmark::kMicrosecond);

} // namespace
