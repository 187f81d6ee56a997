/*
 * Gives playback tests encoded recordings, finished media over copies of them, a way to pull a
 * stream to its end and a record of its events. The samples from pullUntilEnd can be set beside
 * those of decodeAndResample for the same file, both being planar stereo. The reference uses the
 * project's own decoder, so such a comparison speaks for the steps after decoding and not for the
 * decoder itself.
 */
#pragma once

// Recordings, track media and pulling helpers shared by the playback-chain tests.

#include "oc_DecoderTestSupport.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_AudioStream2.h"
#include "support/oc_TestTrackMedia.h"
#include "support/oc_TestTrackRef.h"

// These are plain C headers; without C linkage the calls would be compiled under C++ names and
// fail to link.
extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

namespace oc::test
{

// Polls a condition (draining the queue first, when given) until it holds or a generous limit passes.
inline bool waitFor(const std::function<bool()>& condition, CallQueue* queue = nullptr,
                    std::chrono::seconds limit = std::chrono::seconds(60))
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;)
    {
        // Runs before the check, so that work already queued can make the condition true in this
        // same round.
        if (queue != nullptr)
            queue->synchronize();
        if (condition())
            return true;
        // Tested after the condition, so the condition is checked at least once even with a limit
        // of zero.
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The recordings of one test run, each encoded once by the ffmpeg tool.
class Recordings
{
public:
    static Recordings& instance()
    {
        // Built on first use and kept until the process exits, so tests in one executable share
        // the encoded files. The map has no lock, so get() must not be called from two threads at
        // once.
        static Recordings recordings;
        return recordings;
    }

    // name: "stereo44.mp3", "mono44.mp3", "stereo48.mp3", "stereo44.aac", "stereo48.aac", "long44.mp3"
    std::filesystem::path get(const std::string& name)
    {
        auto found = made.find(name);
        if (found != made.end())
            return found->second;
        const std::filesystem::path path = dir / name;
        const bool aac = name.ends_with(".aac");
        // The name alone picks the content: a leading "long" means 120 seconds instead of 10, a
        // leading "mono" one channel, and "48" anywhere the higher rate.
        const int seconds = name.starts_with("long") ? 120 : 10;
        std::string source = name.starts_with("mono") ? monoSignal(seconds) : stereoSignal(seconds);
        // The signal text ends in its sample rate, so the search from the back hits that and no
        // earlier part of the expression.
        if (name.find("48") != std::string::npos)
            source.replace(source.rfind("44100"), 5, "48000");
        encode(path, source, aac ? adtsAac() : plainMp3());
        made[name] = path;
        return path;
    }

private:
    TempDir dir;
    std::map<std::string, std::filesystem::path> made;
};

inline std::string contentTypeOf(const std::filesystem::path& path)
{
    // Any extension other than .aac counts as MP3. The decoder is chosen from this string, so a
    // new format needs a case here as well as in get().
    return path.extension() == ".aac" ? "audio/aacp" : "audio/mpeg";
}

// A finished media over a copy of the recording (so side files of one test stay apart from the others').
inline ReferenceCountedObjectPtr<TestTrackMedia> finishedMedia(const std::filesystem::path& recording,
                                                              const std::filesystem::path& copy)
{
    std::filesystem::copy_file(recording, copy, std::filesystem::copy_options::overwrite_existing);
    ReferenceCountedObjectPtr<TestTrackMedia> media(new TestTrackMedia(File(copy.string())));
    media->setContentType(contentTypeOf(copy));
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(copy));
    // Offset and size both equal the length of the file, so together with the finished flag the
    // media presents itself as completely written.
    media->setOutOffset(size);
    media->setFileSize(size);
    media->setWritingHasFinished(true);
    return media;
}

// Planar float samples.
struct Planar
{
    // Both channels must have the same length, as frames() looks at the left one alone.
    std::vector<float> left;
    std::vector<float> right;
    size_t frames() const { return left.size(); }
};

// What the project's decoder delivers for the whole file, resampled by libswresample in one piece.
inline Planar decodeAndResample(const std::filesystem::path& path, int outputRate)
{
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(contentTypeOf(path), openReader(path));
    EXPECT_TRUE(decoder->setup());
    const Decoded decoded = decodeAll(*decoder);
    const int channels = decoder->NumberOfChannels();
    const int inputRate = static_cast<int>(decoder->SampleRate());
    const int frames = static_cast<int>(decoded.samples.size() / static_cast<size_t>(channels));
    std::vector<std::vector<float>> input(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(frames)));
    // Splits the interleaved samples into one plane per channel, as the planar input format set
    // below requires. In stereo, the right sample of frame 3 comes from index 3 * 2 + 1 = 7.
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            input[static_cast<size_t>(c)][static_cast<size_t>(i)] = decoded.samples[static_cast<size_t>(i * channels + c)];

    SwrContext* context = swr_alloc();
    AVChannelLayout inLayout {};
    AVChannelLayout outLayout {};
    av_channel_layout_from_mask(&inLayout, channels == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO);
    // The output is stereo even for mono input, so both planes of the result get filled.
    av_channel_layout_from_mask(&outLayout, AV_CH_LAYOUT_STEREO);
    av_opt_set_chlayout(context, "in_chlayout", &inLayout, 0);
    av_opt_set_int(context, "in_sample_rate", inputRate, 0);
    av_opt_set_sample_fmt(context, "in_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    av_opt_set_chlayout(context, "out_chlayout", &outLayout, 0);
    av_opt_set_int(context, "out_sample_rate", outputRate, 0);
    av_opt_set_sample_fmt(context, "out_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    // The options take effect here, so they must be set before this call.
    EXPECT_GE(swr_init(context), 0);
    // The product needs 64 bits: 10 seconds at 44100 going to 48000 is 441000 * 48000, about 21
    // billion, which gives 480000 frames plus 4096 to spare.
    const int capacity = static_cast<int>(static_cast<int64_t>(frames) * outputRate / inputRate + 4096);
    Planar out;
    out.left.resize(static_cast<size_t>(capacity));
    out.right.resize(static_cast<size_t>(capacity));
    uint8_t* outPlanes[2] = { reinterpret_cast<uint8_t*>(out.left.data()), reinterpret_cast<uint8_t*>(out.right.data()) };
    std::vector<const uint8_t*> inPlanes;
    for (auto& plane : input)
        inPlanes.push_back(reinterpret_cast<const uint8_t*>(plane.data()));
    // One call takes the whole input and no flushing call follows, so a tail still held inside the
    // resampler is not part of the result.
    const int converted = swr_convert(context, outPlanes, capacity, inPlanes.data(), frames);
    swr_free(&context);
    // A negative error code becomes an empty result here; cast directly to size_t it would ask for
    // an enormous vector.
    out.left.resize(static_cast<size_t>(std::max(converted, 0)));
    out.right.resize(static_cast<size_t>(std::max(converted, 0)));
    return out;
}

// Pulls a stream the way the device callback does, blockFrames at a time, appending what it delivers.
// Gives up waiting for the decode-ahead after a generous limit.
inline Planar pullUntilEnd(AudioStream2& stream, int blockFrames = 512, size_t maxFrames = SIZE_MAX)
{
    juce::AudioBuffer<float> buffer(2, blockFrames);
    Planar out;
    // The limit runs from the last delivery: a busy machine decodes slowly, a stuck stream delivers nothing.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // The limit is checked between blocks, so the result can run past it: with 512-frame blocks, a
    // maxFrames of 1000 can end at 1024.
    while (!stream.EOS() && out.frames() < maxFrames)
    {
        const int delivered = stream.FillBufferImpl(buffer, true, blockFrames);
        // Takes just the delivered frames, as the rest of the buffer does not belong to this
        // block.
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + delivered);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + delivered);
        if (delivered > 0)
            deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        // The end is asked for again because the call above may have reached it; an empty last
        // block is no stall.
        if (delivered == 0 && !stream.EOS())
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                // Marks the test as failed without leaving the function, so the caller still gets
                // the samples gathered so far.
                ADD_FAILURE() << "the stream delivered nothing for too long";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return out;
}

// Records what a stream tells its listeners.
class StreamEvents : public IAudioStream2::Listener
{
public:
    // The numbers follow the order of the callback's arguments, and unused ones stay 0. A
    // "prepared" event fills all four with in, out, length and rate, while "play" holds 1 or 0 in
    // the first.
    struct Event
    {
        std::string kind;
        int64_t a = 0;
        int64_t b = 0;
        int64_t c = 0;
        int64_t d = 0;
        // Lets a test compare whole lists of events, kind included, with one equality check.
        bool operator==(const Event&) const = default;
    };

    void OnPlay(IAudioStream2*, bool play) override { events.push_back({ "play", play ? 1 : 0 }); }
    void OnPlayPos(IAudioStream2*, int64_t frame) override { events.push_back({ "pos", frame }); }
    void OnPrepared(IAudioStream2*, int64_t in, int64_t out, int64_t length, long rate) override
    {
        events.push_back({ "prepared", in, out, length, rate });
    }
    void OnEnvelopesPrepared(IAudioStream2*, ReferenceCountedObjectPtr<IEnvelopeIndex>) override
    {
        events.push_back({ "envelopes" });
    }

    // Returns copies in order of arrival, so the result stays as it is when more events come in.
    std::vector<Event> of(const std::string& kind) const
    {
        std::vector<Event> found;
        for (const Event& event : events)
            if (event.kind == kind)
                found.push_back(event);
        return found;
    }

    // Has no lock, so the callbacks and the reading test must not run at the same time.
    std::vector<Event> events;
};

} // namespace oc::test
