// The waveform thumbnail of a 3-minute MP3 recording, driven slice by slice to its end, against decoding the
// same file alone with the system's decoder, in the same run. The figure to read is the counter "ratio":
// the thumbnail's time over the plain decode's (the thumbnail also scans the file once and analyses it).
#include "../oc_core/oc_BenchFfmpeg.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace
{
class Recording
{
public:
    static const std::filesystem::path& mp3()
    {
        static Recording recording;
        return recording.file;
    }

private:
    Recording()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-waveform-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        file = folder / "three-minutes.mp3";
        oc::bench::runFfmpeg({ "-f", "lavfi", "-i",
                               "aevalsrc=0.5*sin(2*PI*440*t)+0.2*sin(2*PI*1237*t)|0.4*sin(2*PI*660*t):d=180:s=44100",
                               "-c:a", "libmp3lame", "-b:a", "128k", file.string() });
    }
    ~Recording() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::filesystem::path file;
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t decodeAlone(const std::filesystem::path& file)
{
    oc::ReferenceCountedObjectPtr<oc::Decoder> decoder =
        oc::Decoder::Create("audio/mpeg", oc::FileReader::Create(oc::File(file.string())));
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

int64_t makeThumbnail(const std::filesystem::path& file)
{
    // Never started: the slices run here, one after another, as the thread would run them.
    oc::TimeSliceThread thread("Waveform Thread");
    oc::ReferenceCountedObjectPtr<oc::WaveFormThumbnail> thumbnail =
        oc::WaveFormThumbnail::New(oc::File(file.string()), "audio/mpeg", thread, true, 512, 0);
    oc::TimeSliceClient* source = thread.getClient(0);
    while (source->useTimeSlice() >= 0)
    {
    }
    thread.removeTimeSliceClient(source);
    return thumbnail->getEnvelopes()->Size();
}

void BM_ThumbnailOfThreeMinutes(benchmark::State& state)
{
    oc::Decoder::InitDecoders();
    const std::filesystem::path& file = Recording::mp3();
    double thumbnail = 0.0;
    double decode = 0.0;
    int64_t envelopes = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        envelopes = makeThumbnail(file);
        const double now = secondsSince(start);
        thumbnail += now;
        state.SetIterationTime(now);

        start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(decodeAlone(file));
        decode += secondsSince(start);
    }
    state.counters["envelopes"] = benchmark::Counter(static_cast<double>(envelopes));
    state.counters["decode_s"] = benchmark::Counter(decode / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(decode > 0.0 ? thumbnail / decode : 0.0);
}
} // namespace

BENCHMARK(BM_ThumbnailOfThreeMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
