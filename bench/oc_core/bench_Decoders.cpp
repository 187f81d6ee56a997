// Decoding a 10-minute MP3 and AAC recording with the system's decoders, with the ffmpeg tool and with bare
// loops over the libraries themselves, all in the same run, to the same interleaved 32-bit float samples.
// The figures to read are the ratios of our time to each other's (below 1 means faster): "ratio" to the
// tool, "ratio_mpg123" to a bare libmpg123 loop in feed mode, as our decoder uses it (MP3 only) and "ratio_libav" to a bare libavformat and
// libavcodec loop. What our decoders add over the bare loops is their own cost.
#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_BenchFfmpeg.h"

#include <benchmark/benchmark.h>
#include <mpg123.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
// Ten minutes of two tones a channel; OC_BENCH_DECODE_SECONDS makes it shorter for a run that only checks the
// bench works.
std::string recordingSource()
{
    const char* asked = std::getenv("OC_BENCH_DECODE_SECONDS");
    const int seconds = asked != nullptr && std::atoi(asked) > 0 ? std::atoi(asked) : 600;
    return "aevalsrc=0.5*sin(2*PI*440*t)+0.2*sin(2*PI*1237*t)|0.4*sin(2*PI*660*t)+0.1*sin(2*PI*97*t):d=" +
           std::to_string(seconds) + ":s=44100";
}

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
    std::filesystem::path mp3() const { return folder / "recording.mp3"; }
    std::filesystem::path aac() const { return folder / "recording.aac"; }

private:
    Recordings()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "oc-bench-decoders-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no temporary folder");
        folder = pattern;
        const std::string source = recordingSource();
        runFfmpeg({ "-f", "lavfi", "-i", source, "-c:a", "libmp3lame", "-b:a", "128k", mp3().string() });
        runFfmpeg({ "-f", "lavfi", "-i", source, "-c:a", "aac", "-b:a", "128k", "-f", "adts",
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

// Bare libmpg123 the way our decoder drives it: in feed mode, the file read in 4096-byte pieces and handed
// over as the library asks for more, one frame stepped to and decoded at a time, to float samples. Letting
// the library read the file itself (mpg123_open) is another, slower way in, and no baseline for ours.
int64_t decodeWithBareMpg123(const std::filesystem::path& file)
{
    int error = MPG123_OK;
    std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> handle(mpg123_new(nullptr, &error), mpg123_delete);
    if (handle == nullptr || mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0) != MPG123_OK ||
        mpg123_format_none(handle.get()) != MPG123_OK)
        throw std::runtime_error("no mpg123 handle");
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(handle.get()) != MPG123_OK)
        throw std::runtime_error("mpg123 cannot open a feed");
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> input(std::fopen(file.string().c_str(), "rb"), std::fclose);
    if (input == nullptr)
        throw std::runtime_error("cannot open the file");
    std::vector<unsigned char> piece(4096);
    int64_t total = 0;
    for (;;)
    {
        const int stepped = mpg123_framebyframe_next(handle.get());
        if (stepped == MPG123_NEED_MORE)
        {
            const size_t got = std::fread(piece.data(), 1, piece.size(), input.get());
            if (got == 0 || mpg123_feed(handle.get(), piece.data(), got) != MPG123_OK)
                break;
            continue;
        }
        if (stepped != MPG123_OK && stepped != MPG123_NEW_FORMAT)
            throw std::runtime_error("mpg123 failed to decode");
        off_t frameNumber = 0;
        unsigned char* audio = nullptr;
        size_t audioBytes = 0;
        if (mpg123_framebyframe_decode(handle.get(), &frameNumber, &audio, &audioBytes) != MPG123_OK)
            throw std::runtime_error("mpg123 failed to decode");
        benchmark::DoNotOptimize(audio);
        total += static_cast<int64_t>(audioBytes);
    }
    return total;
}

// The plain way to use libavformat and libavcodec: demux the file, decode every packet of its audio stream
// on one thread and convert each frame to interleaved float stereo at its own rate, as our decoder hands out.
class BareLibavDecoding
{
public:
    explicit BareLibavDecoding(const std::filesystem::path& file)
    {
        if (avformat_open_input(&format, file.string().c_str(), nullptr, nullptr) < 0 ||
            avformat_find_stream_info(format, nullptr) < 0)
            throw std::runtime_error("libavformat cannot open the file");
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        if (stream < 0 || codec == nullptr)
            throw std::runtime_error("no audio stream");
        context = avcodec_alloc_context3(codec);
        if (context == nullptr || avcodec_parameters_to_context(context, format->streams[stream]->codecpar) < 0)
            throw std::runtime_error("no codec context");
        context->thread_count = 1;
        if (avcodec_open2(context, codec, nullptr) < 0)
            throw std::runtime_error("the codec does not open");
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        AVChannelLayout stereo {};
        av_channel_layout_default(&stereo, 2);
        if (packet == nullptr || frame == nullptr ||
            swr_alloc_set_opts2(&converter, &stereo, AV_SAMPLE_FMT_FLT, context->sample_rate, &context->ch_layout,
                                context->sample_fmt, context->sample_rate, 0, nullptr) < 0 ||
            swr_init(converter) < 0)
            throw std::runtime_error("no converter");
    }
    ~BareLibavDecoding()
    {
        av_freep(&converted);
        swr_free(&converter);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    BareLibavDecoding(const BareLibavDecoding&) = delete;
    BareLibavDecoding& operator=(const BareLibavDecoding&) = delete;

    int64_t run()
    {
        while (av_read_frame(format, packet) >= 0)
        {
            if (packet->stream_index == stream && avcodec_send_packet(context, packet) >= 0)
                receiveFrames();
            av_packet_unref(packet);
        }
        avcodec_send_packet(context, nullptr);
        receiveFrames();
        return total;
    }

private:
    void receiveFrames()
    {
        while (avcodec_receive_frame(context, frame) == 0)
        {
            const int frames = frame->nb_samples + static_cast<int>(swr_get_delay(converter, frame->sample_rate));
            if (frames > capacity)
            {
                av_freep(&converted);
                if (av_samples_alloc(&converted, nullptr, 2, frames, AV_SAMPLE_FMT_FLT, 0) < 0)
                    throw std::runtime_error("no sample buffer");
                capacity = frames;
            }
            const int done = swr_convert(converter, &converted, capacity,
                                         const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples);
            benchmark::DoNotOptimize(converted);
            if (done > 0)
                total += static_cast<int64_t>(done) * 2 * static_cast<int64_t>(sizeof(float));
            av_frame_unref(frame);
        }
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* converter = nullptr;
    uint8_t* converted = nullptr;
    int capacity = 0;
    int stream = -1;
    int64_t total = 0;
};

int64_t decodeWithBareLibav(const std::filesystem::path& file)
{
    BareLibavDecoding decoding(file);
    return decoding.run();
}

// A bare loop that hands out a clearly different amount of audio than ours is not measuring the same work.
bool sameAudio(int64_t ours, int64_t bare)
{
    return ours > 0 && std::abs(static_cast<double>(bare - ours)) <= 0.01 * static_cast<double>(ours);
}

void decodeWithTheTool(const std::filesystem::path& file)
{
    runFfmpeg({ "-threads", "1", "-i", file.string(), "-f", "f32le", "-c:a", "pcm_f32le", "/dev/null" });
}

double timed(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return secondsSince(start);
}

void BM_DecodeTenMinutes(benchmark::State& state, const std::string& contentType, bool mp3)
{
    oc::Decoder::InitDecoders();
    Recordings& recordings = Recordings::get();
    std::filesystem::path file = mp3 ? recordings.mp3() : recordings.aac();
    double ours = 0.0;
    double tool = 0.0;
    double mpg123 = 0.0;
    double libav = 0.0;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        int64_t oursNow = 0;
        const double oursTime = timed([&] { oursNow = decodeWithOurDecoder(contentType, file); });
        bytes += oursNow;
        ours += oursTime;
        state.SetIterationTime(oursTime);

        tool += timed([&] { decodeWithTheTool(file); });

        int64_t bare = 0;
        if (mp3)
        {
            mpg123 += timed([&] { bare = decodeWithBareMpg123(file); });
            if (!sameAudio(oursNow, bare))
            {
                state.SkipWithError("the bare libmpg123 loop decoded another amount of audio");
                return;
            }
        }
        libav += timed([&] { bare = decodeWithBareLibav(file); });
        if (!sameAudio(oursNow, bare))
        {
            state.SkipWithError("the bare libavcodec loop decoded another amount of audio");
            return;
        }
    }
    const auto perIteration = [&](double seconds)
    { return benchmark::Counter(seconds / static_cast<double>(state.iterations())); };
    const auto ratioTo = [&](double seconds) { return benchmark::Counter(seconds > 0.0 ? ours / seconds : 0.0); };
    state.SetBytesProcessed(bytes);
    state.counters["ffmpeg_s"] = perIteration(tool);
    state.counters["ratio"] = ratioTo(tool);
    if (mp3)
    {
        state.counters["mpg123_s"] = perIteration(mpg123);
        state.counters["ratio_mpg123"] = ratioTo(mpg123);
    }
    state.counters["libav_s"] = perIteration(libav);
    state.counters["ratio_libav"] = ratioTo(libav);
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
