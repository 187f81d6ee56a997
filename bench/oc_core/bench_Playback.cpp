// The playback chain against bare FFmpeg in the same run: the resampler against a plain swr_convert loop,
// a stream pulled at 48 kHz against the ffmpeg tool decoding and resampling the same 10-minute MP3, and
// the output scanner's index build against a full decode. The figure to read is the counter "ratio":
// our time over the reference's.
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioOutScanner2.h"
#include "oc_core/audio/oc_AudioStream2.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_core/audio/oc_FFmpegResampler.h"
#include "oc_core/audio/oc_IGaplessDecoder.h"
#include "oc_core/audio/oc_OrvaAudioBlock.h"
#include "oc_BenchFfmpeg.h"
#include "../../tests/support/oc_TestTrackMedia.h"
#include "../../tests/support/oc_TestTrackRef.h"

// Times our code and a reference back to back inside one benchmark iteration, sums both times over
// the iterations and hands only ours to the library as the iteration's time. The stream and
// scanner measurements share one encoded recording, made before their loops start so that the
// encoding is never timed, and both initialise the decoders first. The resampler measurement needs
// no file: both of its sides are fed the same generated block. The helpers that do the work return
// their own seconds, so each decides which part of its setup and teardown is counted.
extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
// The bar separates the expressions of the two channels. The length and rate here, 600 s at 44100
// Hz, are repeated in tenMinuteBlocks and finishedMedia, so a change has to be made in all three.
constexpr const char* tenMinutesOfAudio =
    "aevalsrc=0.5*sin(2*PI*440*t)+0.2*sin(2*PI*1237*t)|0.4*sin(2*PI*660*t)+0.1*sin(2*PI*97*t):d=600:s=44100";
constexpr int blockFrames = 1152;
// Integer division drops the last partial block: 26,460,000 / 1152 = 22968.75 becomes 22968
// blocks, which is 864 frames short of ten minutes.
constexpr int tenMinuteBlocks = 600 * 44100 / blockFrames;

using oc::bench::runFfmpeg;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The 10-minute MP3, made once per run in a folder of its own and removed at exit.
class Recording
{
public:
    // The first call encodes the recording and blocks until that is done, so the benchmarks call
    // it ahead of their timed loops. The static lives until exit, which keeps the path returned by
    // mp3() valid throughout.
    static Recording& get()
    {
        static Recording recording;
        return recording;
    }
    const std::filesystem::path& mp3() const { return file; }

private:
    Recording()
    {
        // mkdtemp writes the name it picks over the six X characters, so the pattern has to be a
        // modifiable string, and it holds the real folder name afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-playback-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        file = folder / "ten-minutes.mp3";
        // With -write_xing 0 the encoder leaves out the Xing header frame, so the file itself
        // states neither its frame count nor the encoder's delay and padding.
        runFfmpeg({ "-f", "lavfi", "-i", tenMinutesOfAudio, "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0",
                    file.string() });
    }
    ~Recording() { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    std::filesystem::path file;
};

// Presents a complete file as a recording that has ended: the write offset equals the file size
// and writing is marked finished. The length is the nominal 600 * 44100 = 26,460,000 frames, not
// counted from the file, so this fits only the ten-minute recording.
oc::ReferenceCountedObjectPtr<oc::test::TestTrackMedia> finishedMedia(const std::filesystem::path& file)
{
    oc::ReferenceCountedObjectPtr<oc::test::TestTrackMedia> media(new oc::test::TestTrackMedia(oc::File(file.string())));
    const auto size = static_cast<int64_t>(std::filesystem::file_size(file));
    media->setOutOffset(size);
    media->setFileSize(size);
    media->setLengthInFrames(600 * 44100);
    media->setWritingHasFinished(true);
    return media;
}

// One block of a stereo signal handed out again and again, as the decode-ahead hands out decoded blocks.
class RepeatingSource : public oc::IGaplessDecoder
{
public:
    RepeatingSource() : left(blockFrames), right(blockFrames)
    {
        for (int i = 0; i < blockFrames; ++i)
        {
            // The steps are radians per frame: 0.0627 * 44100 / (2 * pi) is about 440 Hz, and
            // 0.0939 gives about 659 Hz on the right.
            left[static_cast<size_t>(i)] = static_cast<float>(0.5 * std::sin(i * 0.0627));
            right[static_cast<size_t>(i)] = static_cast<float>(0.4 * std::sin(i * 0.0939));
        }
    }
    // Copies the same samples each time but moves the frame position on, so the blocks are stamped
    // 0, 1152, 2304 and so on, like a continuous stream. The block passed in needs room for 1152
    // frames in each of two channels.
    void Read(oc::OrvaAudioBlock& block) override
    {
        block.Reset();
        std::copy(left.begin(), left.end(), block.Channel(0));
        std::copy(right.begin(), right.end(), block.Channel(1));
        block.Update(frame, blockFrames, 0, 0, 44100, 32, 0);
        frame += blockFrames;
    }
    int64_t Seek(int64_t f) override { return f; }
    int64_t CurrentFrame() override { return frame; }
    int64_t CurrentInputStart() override { return 0; }
    int64_t CurrentInputEnd() override { return 0; }
    int32_t NumberOfChannels() override { return 2; }
    long SampleRate() override { return 44100; }
    uint16_t BitsPerSample() override { return 32; }

    // Public because the bare swr_convert loop copies from them directly, without going through
    // Read.
    std::vector<float> left;
    std::vector<float> right;
    int64_t frame = 0;
};

// The pool and the source are declared before the resampler that is given them, so they outlive
// it. Creating it and setting the 48 kHz target come before the clock starts.
double resampleWithOurs()
{
    oc::OrvaAudioBlockPool pool;
    RepeatingSource source;
    auto resampler = oc::FFmpegResampler::New(&source, pool, 2, 44100);
    resampler->UpdateSampleRate(48000.0f);
    oc::OrvaAudioBlock block(2, 1184);
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < tenMinuteBlocks; ++n)
    {
        resampler->Read(block);
        benchmark::DoNotOptimize(block.Channel(0));
    }
    return secondsSince(start);
}

double resampleWithBareSwr()
{
    RepeatingSource source;
    // The layouts, rates and formats must all be set before swr_init, which builds the conversion
    // from them.
    SwrContext* context = swr_alloc();
    AVChannelLayout stereo {};
    av_channel_layout_from_mask(&stereo, AV_CH_LAYOUT_STEREO);
    av_opt_set_chlayout(context, "in_chlayout", &stereo, 0);
    av_opt_set_int(context, "in_sample_rate", 44100, 0);
    av_opt_set_sample_fmt(context, "in_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    av_opt_set_chlayout(context, "out_chlayout", &stereo, 0);
    av_opt_set_int(context, "out_sample_rate", 48000, 0);
    av_opt_set_sample_fmt(context, "out_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    swr_init(context);
    // One input block becomes about 1152 * 48000 / 44100 = 1254 frames, so 2048 leaves room to
    // spare. Each turn overwrites the previous output.
    std::vector<float> outLeft(2048);
    std::vector<float> outRight(2048);
    std::vector<float> inLeft(blockFrames);
    std::vector<float> inRight(blockFrames);
    // Planar float (FLTP) takes one pointer per channel, hence arrays of two rather than one
    // interleaved buffer.
    uint8_t* out[2] = { reinterpret_cast<uint8_t*>(outLeft.data()), reinterpret_cast<uint8_t*>(outRight.data()) };
    const uint8_t* in[2] = { reinterpret_cast<const uint8_t*>(inLeft.data()),
                             reinterpret_cast<const uint8_t*>(inRight.data()) };
    const auto start = std::chrono::steady_clock::now();
    for (int n = 0; n < tenMinuteBlocks; ++n)
    {
        // The same copy of a block that the decode-ahead's hand-out makes.
        std::copy(source.left.begin(), source.left.end(), inLeft.begin());
        std::copy(source.right.begin(), source.right.end(), inRight.begin());
        benchmark::DoNotOptimize(swr_convert(context, out, 2048, in, blockFrames));
    }
    const double seconds = secondsSince(start);
    swr_free(&context);
    return seconds;
}

void BM_ResampleTenMinutes(benchmark::State& state)
{
    double ours = 0.0;
    double bare = 0.0;
    for (auto _ : state)
    {
        const double oursNow = resampleWithOurs();
        ours += oursNow;
        state.SetIterationTime(oursNow);
        bare += resampleWithBareSwr();
    }
    state.counters["swr_convert_s"] = benchmark::Counter(bare / static_cast<double>(state.iterations()));
    // Both sums cover the same iterations, so the ratio needs no division by their number; the
    // seconds counter does.
    state.counters["ratio"] = benchmark::Counter(bare > 0.0 ? ours / bare : 0.0);
}

// The clock starts before the stream is made, so opening and preparing it count as our time, while
// stopping its thread does not.
double pullStreamToTheEnd(const std::filesystem::path& file)
{
    oc::OrvaAudioBlockPool pool;
    const auto start = std::chrono::steady_clock::now();
    oc::ReferenceCountedObjectPtr<oc::IAudioStream2> made = oc::IAudioStream2::New(
        oc::ReferenceCountedObjectPtr<oc::ITrackRef>(new oc::test::TestTrackRef(finishedMedia(file))), pool, false,
        0.0f, 1.0f);
    // The Impl methods are called on the concrete class. The raw pointer owns nothing; made keeps
    // the stream alive until the function returns.
    auto* stream = dynamic_cast<oc::AudioStream2*>(made.get());
    stream->PrepareToPlayImpl(48000.0f, 0.0f, nullptr, true);
    // Ten minutes at 48 kHz is 28,800,000 frames, so the loop needs at least 56,250 pulls of 512.
    juce::AudioBuffer<float> buffer(2, 512);
    while (!stream->EOS())
    {
        // A pull that delivers nothing is not the end, which only EOS() tells; yielding gives
        // other threads the processor before the next try.
        if (stream->FillBufferImpl(buffer, true, 512) == 0)
            std::this_thread::yield();
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double seconds = secondsSince(start);
    stream->stopThread();
    return seconds;
}

void BM_StreamTenMinutesAt48k(benchmark::State& state)
{
    oc::Decoder::InitDecoders();
    const std::filesystem::path& file = Recording::get().mp3();
    double ours = 0.0;
    double tool = 0.0;
    for (auto _ : state)
    {
        const double oursNow = pullStreamToTheEnd(file);
        ours += oursNow;
        state.SetIterationTime(oursNow);
        const auto start = std::chrono::steady_clock::now();
        // The -threads 1 before -i limits the tool's decoder to one thread, and the raw float
        // output goes to /dev/null so that no disk writing is timed.
        runFfmpeg({ "-threads", "1", "-i", file.string(), "-ar", "48000", "-f", "f32le", "-c:a", "pcm_f32le",
                    "/dev/null" });
        tool += secondsSince(start);
    }
    state.counters["ffmpeg_s"] = benchmark::Counter(tool / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(tool > 0.0 ? ours / tool : 0.0);
}

// Announcements reach the bench on a queue it drains itself.
class Announced : public oc::AudioOutScanner2::Listener
{
public:
    void OnAudioPropertiesChanged(oc::ReferenceCountedObjectPtr<oc::ITrackMedia>,
                                  oc::ReferenceCountedObjectPtr<oc::IFrameIndex>) override
    {
        done = true;
    }
    // Never reset, so each index build uses a fresh listener.
    bool done = false;
};

double buildIndexWithTheScanner(const std::filesystem::path& file)
{
    // Removes ten-minutes.sei beside the recording, so that no index from an earlier build is
    // there to be found. A missing file is no error to remove. The path is copied first because
    // replace_extension changes it in place.
    std::filesystem::remove(std::filesystem::path(file).replace_extension(".sei"));
    oc::ManualCallQueue queue("Bench Scanner Listener");
    Announced announced;
    oc::AudioOutScanner2 scanner;
    // Registered before the scan is requested, so the announcement cannot come before there is a
    // listener for it.
    scanner.AddListener(&announced, &queue);
    const auto start = std::chrono::steady_clock::now();
    scanner.Start();
    scanner.Scan(finishedMedia(file), oc::AudioOutScanner2::defaultPriority);
    while (!announced.done)
    {
        // Runs the queued announcements on this thread, which is what sets done; without this call
        // the loop would not end.
        queue.synchronize();
        std::this_thread::yield();
    }
    const double seconds = secondsSince(start);
    // The scanner is stopped and the listener removed before either local goes out of scope, and
    // neither step is timed.
    scanner.Stop();
    scanner.RemoveListener(&announced);
    return seconds;
}

// Opening the file and setting up the decoder are timed along with the decoding.
double decodeFully(const std::filesystem::path& file)
{
    const auto start = std::chrono::steady_clock::now();
    oc::ReferenceCountedObjectPtr<oc::Decoder> decoder =
        oc::Decoder::Create("audio/mpeg", oc::FileReader::Create(oc::File(file.string())));
    if (decoder == nullptr || !decoder->setup())
        throw std::runtime_error("no decoder");
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    while (decoder->Decode(&data, &bytes))
        benchmark::DoNotOptimize(data);
    return secondsSince(start);
}

void BM_ScannerIndexTenMinutes(benchmark::State& state)
{
    oc::Decoder::InitDecoders();
    const std::filesystem::path& file = Recording::get().mp3();
    double ours = 0.0;
    double decode = 0.0;
    for (auto _ : state)
    {
        const double oursNow = buildIndexWithTheScanner(file);
        ours += oursNow;
        state.SetIterationTime(oursNow);
        decode += decodeFully(file);
    }
    state.counters["decode_s"] = benchmark::Counter(decode / static_cast<double>(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(decode > 0.0 ? ours / decode : 0.0);
}
} // namespace

// Manual time makes the library report what SetIterationTime was given, leaving the reference's
// work out. A fixed count of one keeps it from repeating these long runs to reach its minimum
// time.
BENCHMARK(BM_ResampleTenMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamTenMinutesAt48k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ScannerIndexTenMinutes)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
