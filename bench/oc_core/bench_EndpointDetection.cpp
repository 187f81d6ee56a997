// The song-boundary search over a 30 s search window of a 128 kbit/s MP3 recording, the recorder's
// default. The figure to read is the counter "x_realtime": seconds of window searched per second of work.
// Neither window holds silence, so the search runs all three passes (silence, coarse and fine loudness)
// over its one decode. The tone window is cheap to decode; the noise window is the engine bench's stream
// (a 20 s loop of pink noise), which costs mpg123 about twice as much. "DecodeOnly" is the decoder alone
// over the noise window: what the search adds to the decode is the difference. "SongBoundarySearch" is the
// recorder's search (the silence, then the join near the title), over the same windows; run with
// --benchmark_repetitions and --benchmark_enable_random_interleaving to alternate them.
#include "oc_BenchFfmpeg.h"
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_EndpointDetection.h"
#include "oc_core/audio/oc_SongBoundarySearch.h"
#include "oc_core/io/oc_SubregionReader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace
{
constexpr double windowSeconds = 30.0;
// The recorder's window size for 30 s at 128 kbit/s, counting 1024 bits per kbit as it does; the stream
// runs at 128000 bit/s, so the window holds 30.72 s of audio and is counted as such.
constexpr int64_t noiseWindowBytes = 30 * 128 * 1024 / 8;
constexpr double noiseBytesPerSecond = 128000.0 / 8.0;
constexpr double noiseWindowSeconds = static_cast<double>(noiseWindowBytes) / noiseBytesPerSecond;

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
    // The stream of the engine bench written three times over; the window starts inside a frame.
    const std::filesystem::path& noise() const { return noiseFile; }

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
        const std::filesystem::path loop = folder / "loop.mp3";
        oc::bench::runFfmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=20:c=pink:r=44100:a=0.3:seed=5", "-ac", "2", "-c:a",
                               "libmp3lame", "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0",
                               loop.string() });
        std::ifstream in(loop, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        noiseFile = folder / "noise.mp3";
        std::ofstream out(noiseFile, std::ios::binary);
        for (int i = 0; i < 3; ++i)
            out << bytes;
    }
    ~Window() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::filesystem::path file;
    std::filesystem::path noiseFile;
};

void searchWindow(benchmark::State& state, const std::filesystem::path& path, int64_t start, int64_t end,
                  double audioSeconds)
{
    oc::Decoder::InitDecoders();
    const oc::File media(path.string());
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto began = std::chrono::steady_clock::now();
        oc::ReferenceCountedObjectPtr<oc::SubregionReader> reader = oc::SubregionReader::Create(media, start, end);
        reader->Open();
        oc::EndpointDetection detection(1000, 20);
        detection.Init("audio/mpeg", reader);
        detection.FindSilenceEndpoints();
        if (detection.Endpoints().empty())
            detection.FindLoudnessChangeEndpoints();
        benchmark::DoNotOptimize(detection.EndpointByteOffset());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds > 0.0 ? audioSeconds * static_cast<double>(state.iterations()) / seconds : 0.0);
}

void songBoundarySearch(benchmark::State& state, const std::filesystem::path& path, int64_t start, int64_t end,
                        double audioSeconds)
{
    oc::Decoder::InitDecoders();
    const oc::File media(path.string());
    oc::SongBoundaryRequest request;
    request.start = start;
    request.end = end;
    request.titlePoint = start + (end - start) / 2;
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto began = std::chrono::steady_clock::now();
        std::string failure;
        benchmark::DoNotOptimize(oc::findSongBoundary(media, "audio/mpeg", request, failure));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["x_realtime"] =
        benchmark::Counter(seconds > 0.0 ? audioSeconds * static_cast<double>(state.iterations()) / seconds : 0.0);
}

void BM_SongBoundarySearchIn30sWindow(benchmark::State& state)
{
    const std::filesystem::path& mp3 = Window::get().mp3();
    songBoundarySearch(state, mp3, 0, static_cast<int64_t>(std::filesystem::file_size(mp3)), windowSeconds);
}

void BM_SongBoundarySearchIn30sNoiseWindow(benchmark::State& state)
{
    songBoundarySearch(state, Window::get().noise(), 100001, 100001 + noiseWindowBytes, noiseWindowSeconds);
}

void BM_FindBoundaryIn30sWindow(benchmark::State& state)
{
    const std::filesystem::path& mp3 = Window::get().mp3();
    searchWindow(state, mp3, 0, static_cast<int64_t>(std::filesystem::file_size(mp3)), windowSeconds);
}

void BM_FindBoundaryIn30sNoiseWindow(benchmark::State& state)
{
    searchWindow(state, Window::get().noise(), 100001, 100001 + noiseWindowBytes, noiseWindowSeconds);
}

void BM_DecodeOnly30sNoiseWindow(benchmark::State& state)
{
    oc::Decoder::InitDecoders();
    const oc::File media(Window::get().noise().string());
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto began = std::chrono::steady_clock::now();
        oc::ReferenceCountedObjectPtr<oc::SubregionReader> reader =
            oc::SubregionReader::Create(media, 100001, 100001 + noiseWindowBytes);
        reader->Open();
        oc::ReferenceCountedObjectPtr<oc::Decoder> decoder = oc::Decoder::Create("audio/mpeg", reader);
        decoder->setup();
        unsigned char* data = nullptr;
        unsigned long bytes = 0;
        while (decoder->Decode(&data, &bytes))
            benchmark::DoNotOptimize(data);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    }
    state.counters["x_realtime"] = benchmark::Counter(
        seconds > 0.0 ? noiseWindowSeconds * static_cast<double>(state.iterations()) / seconds : 0.0);
}
} // namespace

BENCHMARK(BM_FindBoundaryIn30sWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindBoundaryIn30sNoiseWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOnly30sNoiseWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongBoundarySearchIn30sWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SongBoundarySearchIn30sNoiseWindow)->Unit(benchmark::kMillisecond);
