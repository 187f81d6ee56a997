// Remuxing a 10-minute ADTS AAC recording into MP4 with the export transcoder against the ffmpeg tool's
// "-c copy -bsf:a aac_adtstoasc", in the same run. The figure to read is the counter "ratio": our time over
// the tool's (below 1 means faster).
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_ITranscoder.h"
#include "oc_BenchFfmpeg.h"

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
class Recording
{
public:
    static Recording& get()
    {
        static Recording recording;
        return recording;
    }
    std::filesystem::path aac() const { return folder / "ten-minutes.aac"; }
    std::filesystem::path ours() const { return folder / "ours.m4a"; }
    std::filesystem::path tool() const { return folder / "tool.m4a"; }

private:
    Recording()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-transcoder-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        // One minute encoded and repeated: ADTS frames stand alone, so the copies join into one stream, and
        // the run does not spend its seconds on encoding.
        const std::filesystem::path minute = folder / "one-minute.aac";
        oc::bench::runFfmpeg({ "-f", "lavfi", "-i",
                               "aevalsrc=0.5*sin(2*PI*440*t)+0.2*sin(2*PI*1237*t)|0.4*sin(2*PI*660*t):d=60:s=44100",
                               "-c:a", "aac", "-b:a", "128k", "-f", "adts", minute.string() });
        std::ifstream in(minute, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(aac(), std::ios::binary);
        for (int copy = 0; copy < 10; ++copy)
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~Recording() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RemuxTenMinutesOfAac(benchmark::State& state)
{
    Recording& recording = Recording::get();
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(recording.aac()));
    double ours = 0.0;
    double tool = 0.0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        oc::ReferenceCountedObjectPtr<oc::ITranscoder> transcoder =
            oc::ITranscoder::New(oc::File(recording.aac().string()), 0, size, "audio/aacp",
                                 oc::File(recording.ours().string()), 0, 0.0f, 0.0f);
        transcoder->transcode();
        if (!transcoder->getSuccess())
            throw std::runtime_error("remux failed");
        const double oursNow = secondsSince(start);
        ours += oursNow;
        state.SetIterationTime(oursNow);

        start = std::chrono::steady_clock::now();
        oc::bench::runFfmpeg({ "-i", recording.aac().string(), "-c", "copy", "-bsf:a", "aac_adtstoasc",
                               recording.tool().string() });
        tool += secondsSince(start);
    }
    state.SetBytesProcessed(size * static_cast<int64_t>(state.iterations()));
    state.counters["ffmpeg_s"] = benchmark::Counter(tool / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(tool > 0.0 ? ours / tool : 0.0);
}
} // namespace

BENCHMARK(BM_RemuxTenMinutesOfAac)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
