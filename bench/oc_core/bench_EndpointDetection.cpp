// The song-boundary search over a 30 s search window of a 128 kbit/s MP3 recording, the recorder's
// default. The figure to read is the counter "x_realtime": seconds of window searched per second of work.
// The window holds no silence, so the search runs all three passes (silence, coarse and fine loudness) over
// its one decode.
#include "oc_BenchFfmpeg.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_EndpointDetection.h"
#include "oc_core/io/oc_SubregionReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{
constexpr double windowSeconds = 30.0;

// Two songs with a step of loudness at 15 s.
constexpr const char* searchWindowAudio =
    "aevalsrc=(0.1+0.4*gte(t\\,15))*sin(2*PI*440*t)|(0.1+0.4*gte(t\\,15))*sin(2*PI*660*t):d=30:s=44100";

class Window
{
public:
    static Window& get()
    {
        static Window window;
        return window;
    }
    const std::filesystem::path& mp3() const { return file; }

private:
    Window()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-endpoints-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        file = folder / "window.mp3";
        oc::bench::runFfmpeg(
            { "-f", "lavfi", "-i", searchWindowAudio, "-c:a", "libmp3lame", "-b:a", "128k", file.string() });
    }
    ~Window() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::filesystem::path file;
};

void BM_FindBoundaryIn30sWindow(benchmark::State& state)
{
    oc::Decoder::InitDecoders();
    const oc::File media(Window::get().mp3().string());
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        oc::ReferenceCountedObjectPtr<oc::SubregionReader> reader =
            oc::SubregionReader::Create(media, 0, media.getSize());
        reader->Open();
        oc::EndpointDetection detection(1000, 20);
        detection.Init("audio/mpeg", reader);
        detection.FindSilenceEndpoints();
        if (detection.Endpoints().empty())
            detection.FindLoudnessChangeEndpoints();
        benchmark::DoNotOptimize(detection.EndpointByteOffset());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds > 0.0 ? windowSeconds * static_cast<double>(state.iterations()) / seconds : 0.0);
}
} // namespace

BENCHMARK(BM_FindBoundaryIn30sWindow)->Unit(benchmark::kMillisecond);
