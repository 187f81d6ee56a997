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

#include <cmath>

namespace oc
{

namespace
{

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

private:
    void InitResampleContext();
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
    outputSampleRate = rate;
    swr_free(&context);
    context = allocateContext();
    initialized = false;
}

void FFmpegResamplerImpl::InitResampleContext()
{
    if (initialized && context != nullptr)
    {
        swr_free(&context);
        context = allocateContext();
    }
    inputChannels = input->NumberOfChannels();
    inputSampleRate = static_cast<int>(input->SampleRate());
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
    {
        InitResampleContext();
        initialized = true;
    }
    const int64_t delay = swr_get_delay(context, inputSampleRate);
    const int needed = static_cast<int>(
        av_rescale_rnd(delay + input->Fill(), outputSampleRate, inputSampleRate, AV_ROUND_UP));
    if (block.Capacity() < needed || block.NumberOfChannels() != outputChannels)
        block.Resize(outputChannels, needed);
    const int converted =
        swr_convert(context, reinterpret_cast<uint8_t**>(const_cast<float**>(block.Channels())), block.Capacity(),
                    const_cast<const uint8_t**>(reinterpret_cast<uint8_t**>(const_cast<float**>(input->Channels()))),
                    input->Fill());
    block.Update(input->StartFrame(), converted > 0 ? converted : 0, input->InputStart(), input->InputEnd(),
                 input->SampleRate(), input->BitsPerSample(), input->Tag());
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
