#include "oc_core/audio/oc_FFmpegResampler.h"

#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_core/audio/oc_IGaplessDecoder.h"

extern "C"
{
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace oc
{

namespace
{

// The most frames one decode delivers: an HE-AAC frame (an MP3 frame has 1152).
constexpr int largestDecodedFrames = 2048;
// Room for what the filter holds back, in input frames.
constexpr int filterDelayFrames = 256;

SwrContext* allocateContext()
{
    SwrContext* context = swr_alloc();
    if (context == nullptr)
        OC_THROW("Can't allocate FFmepg resampling context.");
    return context;
}

class FFmpegResamplerImpl : public FFmpegResampler
{
public:
    FFmpegResamplerImpl(IGaplessDecoder* source, OrvaAudioBlockPool& pool, int channels, int sampleRate);
    ~FFmpegResamplerImpl() override;
    FFmpegResamplerImpl(const FFmpegResamplerImpl&) = delete;
    FFmpegResamplerImpl& operator=(const FFmpegResamplerImpl&) = delete;

    void Read(OrvaAudioBlock& block) override;
    void UpdateSampleRate(float sampleRate) override;
    void Prepare(int channels, long sampleRate) override;
    int OutputCapacity() const override;

private:
    void InitResampleContext();
    void setUp(int channels, int sampleRate);
    void warmUp();
    void flush();
    int prependFlushed(OrvaAudioBlock& block, int needed);
    bool needsSetUp();
    void convert(OrvaAudioBlock& block);

    IGaplessDecoder* source;
    OrvaAudioBlockPool& pool;
    int outputChannels;
    int outputSampleRate;
    OrvaAudioBlock* input;
    SwrContext* context;
    bool initialized = false;
    int inputChannels;
    int inputSampleRate;
    // Output frames of the warm-up's silence that the filter still holds: the next blocks drop them.
    int64_t warmUpFrames = 0;
    // What the old conversion still held when the output rate changed: played before the new conversion's
    // frames, so that the sound before the change ends as one conversion of it would.
    std::vector<float> flushed[2];
    int flushedFrames = 0;
    // A block of the media went through the conversion since it was set up: a warm-up alone holds no sound.
    bool converting = false;
};

FFmpegResamplerImpl::FFmpegResamplerImpl(IGaplessDecoder* gaplessSource, OrvaAudioBlockPool& blockPool, int channels,
                                         int sampleRate)
    : source(gaplessSource), pool(blockPool), outputChannels(channels), outputSampleRate(sampleRate),
      input(blockPool.acquireBuffer(audioBlockChannels, audioBlockFrames)), context(nullptr),
      inputChannels(channels), inputSampleRate(sampleRate)
{
    input->SampleRate(44100);
    try
    {
        context = allocateContext();
    }
    catch (...)
    {
        pool.releaseBuffer(input);
        throw;
    }
}

FFmpegResamplerImpl::~FFmpegResamplerImpl()
{
    swr_free(&context);
    pool.releaseBuffer(input);
}

void FFmpegResamplerImpl::UpdateSampleRate(float sampleRate)
{
    const int rate = static_cast<int>(sampleRate);
    if (rate == outputSampleRate)
        return;
    // With the input known the new rate is set up here, not by the first block the audio thread converts.
    if (initialized)
    {
        flush();
        outputSampleRate = rate;
        try
        {
            setUp(inputChannels, inputSampleRate);
            warmUp();
        }
        catch (const OrvaException&)
        {
            // The set-up is tried again, and fails where a failure is handled: at the next block.
            initialized = false;
        }
        return;
    }
    outputSampleRate = rate;
    swr_free(&context);
    context = allocateContext();
}

// Off the audio thread: the frames the filter holds back at the old rate, taken out before it goes.
void FFmpegResamplerImpl::flush()
{
    if (!converting)
        return;
    const int64_t held = swr_get_delay(context, outputSampleRate) + 16;
    for (std::vector<float>& channel : flushed)
        channel.resize(static_cast<size_t>(flushedFrames + held));
    uint8_t* out[2] = { reinterpret_cast<uint8_t*>(flushed[0].data() + flushedFrames),
                        reinterpret_cast<uint8_t*>(flushed[1].data() + flushedFrames) };
    const int converted = swr_convert(context, out, static_cast<int>(held), nullptr, 0);
    if (converted <= 0)
        return;
    // A warm-up's silence that no block has pushed out yet is no sound of the media.
    const int silent = static_cast<int>(std::min<int64_t>(warmUpFrames, converted));
    for (std::vector<float>& channel : flushed)
        std::copy(channel.begin() + flushedFrames + silent, channel.begin() + flushedFrames + converted,
                  channel.begin() + flushedFrames);
    flushedFrames += converted - silent;
    warmUpFrames = 0;
}

void FFmpegResamplerImpl::Prepare(int channels, long sampleRate)
{
    if (channels <= 0 || sampleRate <= 0)
        return;
    // The source reads into the input block without resizing it.
    if (input->NumberOfChannels() != channels || input->Capacity() < largestDecodedFrames)
        input->Resize(channels, std::max(largestDecodedFrames, input->Capacity()));
    input->SampleRate(sampleRate);
    if (initialized && channels == inputChannels && static_cast<int>(sampleRate) == inputSampleRate)
        return;
    setUp(channels, static_cast<int>(sampleRate));
    warmUp();
}

// libswresample sizes its buffers at its first conversions: that is done here, with silence, instead of by
// the first blocks on the audio thread. Three stretches of silence as long as the largest block, each rounded up
// to a whole period of the two rates where that is not too long, so that the filter's phase stays where a new
// context would have it; their output, the part the filter holds back included, is dropped.
void FFmpegResamplerImpl::warmUp()
{
    const int64_t divisor = std::gcd(static_cast<int64_t>(inputSampleRate), static_cast<int64_t>(outputSampleRate));
    const int64_t period = divisor > 0 ? inputSampleRate / divisor : 1;
    int64_t frames = largestDecodedFrames;
    if (period <= 8 * largestDecodedFrames)
        frames = (largestDecodedFrames + period - 1) / period * period;
    const int64_t outputFrames = av_rescale_rnd(frames, outputSampleRate, inputSampleRate, AV_ROUND_NEAR_INF);
    std::vector<float> silence(static_cast<size_t>(frames), 0.0f);
    std::vector<float> sink(static_cast<size_t>(outputFrames + filterDelayFrames * 8), 0.0f);
    std::vector<const uint8_t*> in(static_cast<size_t>(inputChannels), reinterpret_cast<const uint8_t*>(silence.data()));
    uint8_t* out[2] = { reinterpret_cast<uint8_t*>(sink.data()), reinterpret_cast<uint8_t*>(sink.data()) };
    int64_t held = 0;
    for (int pass = 0; pass < 3; ++pass)
    {
        const int converted =
            swr_convert(context, out, static_cast<int>(sink.size()), in.data(), static_cast<int>(frames));
        if (converted < 0)
            return;
        held += outputFrames - converted;
    }
    warmUpFrames = std::max<int64_t>(held, 0);
}

int FFmpegResamplerImpl::OutputCapacity() const
{
    const int rate = inputSampleRate > 0 ? inputSampleRate : outputSampleRate;
    return flushedFrames + static_cast<int>(av_rescale_rnd(largestDecodedFrames + filterDelayFrames,
                                                           outputSampleRate, rate, AV_ROUND_UP));
}

void FFmpegResamplerImpl::InitResampleContext()
{
    setUp(input->NumberOfChannels(), static_cast<int>(input->SampleRate()));
}

void FFmpegResamplerImpl::setUp(int channels, int sampleRate)
{
    if (initialized && context != nullptr)
    {
        swr_free(&context);
        initialized = false;
        context = allocateContext();
    }
    inputChannels = channels;
    inputSampleRate = sampleRate;
    warmUpFrames = 0;
    converting = false;
    // A one-channel block has no second plane to read, whatever the source says of its format.
    const bool mono = inputChannels == 1;
    AVChannelLayout inLayout {};
    AVChannelLayout outLayout {};
    av_channel_layout_from_mask(&inLayout, mono ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO);
    av_channel_layout_from_mask(&outLayout, AV_CH_LAYOUT_STEREO);
    av_opt_set_chlayout(context, "in_chlayout", &inLayout, 0);
    av_opt_set_int(context, "in_sample_rate", inputSampleRate, 0);
    av_opt_set_sample_fmt(context, "in_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    av_opt_set_chlayout(context, "out_chlayout", &outLayout, 0);
    av_opt_set_int(context, "out_sample_rate", outputSampleRate, 0);
    av_opt_set_sample_fmt(context, "out_sample_fmt", AV_SAMPLE_FMT_FLTP, 0);
    if (swr_init(context) < 0)
        OC_THROW("Failed to initialize FFmpeg resampling context");
    initialized = true;
}

bool FFmpegResamplerImpl::needsSetUp()
{
    if (!initialized)
        return true;
    return source->FormatDetected() &&
           (input->NumberOfChannels() != inputChannels || static_cast<int>(input->SampleRate()) != inputSampleRate);
}

void FFmpegResamplerImpl::convert(OrvaAudioBlock& block)
{
    if (needsSetUp())
        InitResampleContext();
    const int64_t delay = swr_get_delay(context, inputSampleRate);
    const int needed = static_cast<int>(
        av_rescale_rnd(delay + input->Fill(), outputSampleRate, inputSampleRate, AV_ROUND_UP));
    const int before = prependFlushed(block, needed);
    converting = true;
    float* out[2] = { block.Channel(0) + before, block.Channel(1) + before };
    int converted =
        swr_convert(context, reinterpret_cast<uint8_t**>(out), block.Capacity() - before,
                    const_cast<const uint8_t**>(reinterpret_cast<uint8_t**>(const_cast<float**>(input->Channels()))),
                    input->Fill());
    converted = std::max(converted, 0);
    // The warm-up's silence comes out first: it is taken out from behind the flushed frames.
    const int dropped = static_cast<int>(std::min<int64_t>(warmUpFrames, converted));
    warmUpFrames -= dropped;
    if (dropped > 0 && before > 0)
        for (float* channel : out)
            std::copy(channel + dropped, channel + converted, channel);
    block.Update(input->StartFrame(), before + converted - (before > 0 ? dropped : 0), input->InputStart(),
                 input->InputEnd(), input->SampleRate(), input->BitsPerSample(), input->Tag());
    if (before == 0 && dropped > 0)
        block.Advance(dropped);
}

// Sizes the block for the flushed frames and what this conversion gives, and puts the flushed ones first.
int FFmpegResamplerImpl::prependFlushed(OrvaAudioBlock& block, int needed)
{
    const int before = flushedFrames;
    if (block.Capacity() < before + needed || block.NumberOfChannels() != outputChannels)
        block.Resize(outputChannels, before + needed);
    for (int c = 0; c < outputChannels && before > 0; ++c)
        std::copy(flushed[c].begin(), flushed[c].begin() + before, block.Channel(c));
    flushedFrames = 0;
    return before;
}

void FFmpegResamplerImpl::Read(OrvaAudioBlock& block)
{
    block.Reset();
    source->Read(*input);
    if (input->Fill() > 0)
    {
        convert(block);
        return;
    }
    block.Update(input->StartFrame(), 0, input->InputStart(), input->InputEnd(), input->SampleRate(),
                 input->BitsPerSample(), input->Tag());
}

} // namespace

ReferenceCountedObjectPtr<IResampler> FFmpegResampler::New(IGaplessDecoder* source, OrvaAudioBlockPool& pool,
                                                           int channels, int sampleRate)
{
    return ReferenceCountedObjectPtr<IResampler>(new FFmpegResamplerImpl(source, pool, channels, sampleRate));
}

} // namespace oc
