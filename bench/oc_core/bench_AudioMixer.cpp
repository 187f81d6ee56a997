// The mixer's device callback during a crossfade of two MP3 streams resampled from 44100 to 48000 Hz,
// driven by the virtual device in manual mode with 512-frame buffers. The figure to read is the counter
// "share": time per callback over the buffer's duration. Each callback is timed once both streams have
// decoded ahead, so that it mixes real frames (unpaced, the loop outruns the decoders and times
// callbacks that find nothing to play); the iterations stay within the 4 s of one crossfade.
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_AudioStream2Impl.h"
#include "oc_core/audio/oc_ThreadedAudioSource.h"
#include "oc_BenchFfmpeg.h"
#include "../../tests/support/oc_TestTrackMedia.h"
#include "../../tests/support/oc_TestTrackRef.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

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

oc::ReferenceCountedObjectPtr<oc::AudioStream2Impl> currentStream(oc::AudioMixerImpl& mixer)
{
    const oc::ReferenceCountedObjectPtr<oc::AudioSource> source = mixer.currentSource();
    if (source == nullptr)
        throw std::runtime_error("no current source");
    return dynamic_cast<oc::AudioStream2Impl*>(source->getAudioStream().get());
}

// Waits until every stream has decoded ahead (or ended).
void waitForDecodeAhead(const std::vector<oc::ReferenceCountedObjectPtr<oc::AudioStream2Impl>>& streams)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const auto& stream : streams)
        while (!stream->EOS() && stream->getDecodeAhead()->DecodedCount() < 2)
        {
            if (std::chrono::steady_clock::now() > deadline)
                throw std::runtime_error("a stream decodes nothing");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
}

constexpr int crossfadeCallbacks = 360; // within 4 s at 48000 Hz: 375 buffers of 512 frames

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
        std::vector<oc::ReferenceCountedObjectPtr<oc::AudioStream2Impl>> streams;
        mixer->setCurrentTrackRef(trackRefOf(Recordings::get().first), nullptr, 0.0f, 0.0f, true, -1, 1.0f);
        mixer->waitForManagerThread();
        VirtualAudio::render(device, 1);
        // The callback's takeover reaches the state record through the manager thread.
        mixer->waitForManagerThread();
        streams.push_back(currentStream(*mixer));
        for (int i = 0; i < 50; ++i)
        {
            waitForDecodeAhead(streams);
            VirtualAudio::render(device, 1);
        }
        mixer->setCurrentTrackRef(trackRefOf(Recordings::get().second), nullptr, 4.0f, 4.0f, true, -1, 1.0f);
        mixer->waitForManagerThread();
        VirtualAudio::render(device, 1);
        // The callback's takeover reaches the state record through the manager thread.
        mixer->waitForManagerThread();
        streams.push_back(currentStream(*mixer));

        int64_t callbacks = 0;
        double seconds = 0.0;
        for (auto _ : state)
        {
            waitForDecodeAhead(streams);
            const auto start = std::chrono::steady_clock::now();
            VirtualAudio::render(device, 1);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(took);
            seconds += took;
            ++callbacks;
        }
        if (streams.front()->EOS() || streams.back()->EOS())
            state.SkipWithError("a stream ended within the crossfade");
        state.counters["share"] = callbacks == 0 ? 0.0 : (seconds / static_cast<double>(callbacks)) / (bufferFrames / deviceRate);
        streams.clear();
    }
    VirtualAudio::reset();
    // Devices closed on the mixer's thread hand their last small objects to the message loop: let it run once.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    juce::MessageManager::deleteInstance();
}
BENCHMARK(CrossfadeCallback)->Iterations(crossfadeCallbacks)->UseManualTime()->Unit(benchmark::kMicrosecond);

// CPU time of the process's threads whose name begins with `prefix`, in seconds.
double threadCpuSeconds(const std::string& prefix)
{
    double seconds = 0.0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) != 0)
            continue;
        std::ifstream stat(task.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // After the name in parentheses: state and eleven fields, then utime and stime in clock ticks.
        std::istringstream fields(line.substr(line.rfind(')') + 2));
        std::string field;
        for (int i = 0; i < 11; ++i)
            fields >> field;
        double user = 0.0;
        double system = 0.0;
        fields >> user >> system;
        seconds += (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The mixer on the program's default output, the virtual device running on its own clock, with nothing to
// play: "percent_of_core" is the process's CPU time over the wall time, "io_thread_percent" that of the
// device's thread alone. Argument 0 runs the device as a program has it, capturing nothing; 1 with the
// capture of its output that the test interface's reset starts.
void IdleMixer(benchmark::State& state)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    oc::VirtualAudio::reset();
    if (state.range(0) == 0)
        oc::VirtualAudio::setCapturing(oc::VirtualAudio::outputDevice(), false);
    oc::OCGuiCallQueue gui;
    oc::ReferenceCountedObjectPtr<oc::BufferPoolHolder> pool(new oc::BufferPoolHolder());
    {
        oc::ReferenceCountedObjectPtr<oc::AudioMixerImpl> mixer(
            dynamic_cast<oc::AudioMixerImpl*>(oc::AudioMixer::New(gui, *pool).get()));
        mixer->waitForManagerThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (auto _ : state)
        {
            const double cpu = processCpuSeconds();
            const double io = threadCpuSeconds("Virtual Audio");
            const auto start = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(5));
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            state.SetIterationTime(wall);
            state.counters["percent_of_core"] = 100.0 * (processCpuSeconds() - cpu) / wall;
            state.counters["io_thread_percent"] = 100.0 * (threadCpuSeconds("Virtual Audio") - io) / wall;
        }
    }
    oc::VirtualAudio::reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    juce::MessageManager::deleteInstance();
}
BENCHMARK(IdleMixer)->Arg(1)->Arg(0)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
