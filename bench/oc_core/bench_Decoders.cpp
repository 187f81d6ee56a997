// Decoding a 10-minute MP3 and AAC recording with the system's decoders and with the ffmpeg tool in the same
// run. The figure to read is the counter "ratio": our time over the tool's (below 1 means faster).
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_BenchFfmpeg.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr const char* tenMinutesOfAudio =
    "aevalsrc=0.5*sin(2*PI*440*t)+0.2*sin(2*PI*1237*t)|0.4*sin(2*PI*660*t)+0.1*sin(2*PI*97*t):d=600:s=44100";

using oc::bench::runFfmpeg;

// The two recordings, made once per run in a folder of their own and removed at exit.
class Recordings
{
public:
    static Recordings& get()
    {
        static Recordings recordings;
        return recordings;
    }
    std::filesystem::path mp3() const { return folder / "ten-minutes.mp3"; }
    std::filesystem::path aac() const { return folder / "ten-minutes.aac"; }

private:
    Recordings()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-decoders-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        runFfmpeg({ "-f", "lavfi", "-i", tenMinutesOfAudio, "-c:a", "libmp3lame", "-b:a", "128k", mp3().string() });
        runFfmpeg({ "-f", "lavfi", "-i", tenMinutesOfAudio, "-c:a", "aac", "-b:a", "128k", "-f", "adts",
                    aac().string() });
    }
    ~Recordings() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t decodeWithOurDecoder(const std::string& contentType, const std::filesystem::path& file)
{
    oc::ReferenceCountedObjectPtr<oc::Decoder> decoder =
        oc::Decoder::Create(contentType, oc::FileReader::Create(oc::File(file.string())));
    if (decoder == nullptr || !decoder->setup())
        throw std::runtime_error("no decoder");
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    int64_t total = 0;
    while (decoder->Decode(&data, &bytes))
    {
        benchmark::DoNotOptimize(data);
        total += static_cast<int64_t>(bytes);
    }
    return total;
}

void decodeWithTheTool(const std::filesystem::path& file)
{
    runFfmpeg({ "-threads", "1", "-i", file.string(), "-f", "f32le", "-c:a", "pcm_f32le", "/dev/null" });
}

void BM_DecodeTenMinutes(benchmark::State& state, const std::string& contentType, bool mp3)
{
    oc::Decoder::InitDecoders();
    Recordings& recordings = Recordings::get();
    std::filesystem::path file = mp3 ? recordings.mp3() : recordings.aac();
    double ours = 0.0;
    double tool = 0.0;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        bytes += decodeWithOurDecoder(contentType, file);
        double oursNow = secondsSince(start);
        ours += oursNow;
        state.SetIterationTime(oursNow);

        start = std::chrono::steady_clock::now();
        decodeWithTheTool(file);
        tool += secondsSince(start);
    }
    state.SetBytesProcessed(bytes);
    state.counters["ffmpeg_s"] = benchmark::Counter(tool / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(tool > 0.0 ? ours / tool : 0.0);
}
} // namespace

BENCHMARK_CAPTURE(BM_DecodeTenMinutes, mp3, std::string("audio/mpeg"), true)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_DecodeTenMinutes, aac, std::string("audio/aacp"), false)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
