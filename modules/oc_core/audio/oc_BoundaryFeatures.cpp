#include "oc_core/audio/oc_BoundaryFeatures.h"

#include "oc_core/audio/oc_Decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

extern "C"
{
#include <libavutil/tx.h>
}

namespace oc
{

namespace
{

// The spectrum is taken of the mix at a quarter of the rate, 256 points a window (a 20 ms window holds 220).
constexpr int boundaryDecimation = 4;
constexpr int boundaryTransformSize = 256;
constexpr int boundaryFirstBin = 2;
constexpr int boundaryLastBin = 120;
constexpr int boundaryBandCount = 20;

// The first bin of each band and, last, the end of the last band: geometric steps of a few semitones.
std::vector<int> boundaryBandEdges()
{
    std::vector<int> edges { boundaryFirstBin };
    const double ratio = std::pow(static_cast<double>(boundaryLastBin) / boundaryFirstBin, 1.0 / boundaryBandCount);
    for (int b = 1; b <= boundaryBandCount; ++b)
        edges.push_back(std::max(edges.back() + 1, static_cast<int>(std::lround(boundaryFirstBin * std::pow(ratio, b)))));
    return edges;
}

// Sums the power of one window at a time over decoded blocks of any size and takes the spectrum of the
// window's mix.
class BoundaryFeatureMeter
{
public:
    BoundaryFeatureMeter(BoundaryFeatures& features, int channels)
        : out(features), stereo(channels == 2), window(static_cast<unsigned long>(features.framesPerWindow)),
          edges(boundaryBandEdges())
    {
        out.bands = boundaryBandCount;
        const float scale = 1.0f;
        // Aligned buffers let the transform take its vector code.
        if (av_tx_init(&transform, &run, AV_TX_FLOAT_RDFT, 0, boundaryTransformSize, &scale, 0) < 0)
            transform = nullptr;
        mixed.resize(window);
        const size_t taken = std::min<size_t>(boundaryTransformSize, window / boundaryDecimation);
        taper.resize(taken);
        for (size_t i = 0; i < taken; ++i)
            taper[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / static_cast<double>(taken)));
    }
    ~BoundaryFeatureMeter() { av_tx_uninit(&transform); }
    BoundaryFeatureMeter(const BoundaryFeatureMeter&) = delete;
    BoundaryFeatureMeter& operator=(const BoundaryFeatureMeter&) = delete;

    void add(const float* samples, unsigned long frames)
    {
        while (frames > 0)
        {
            const unsigned long taken = std::min(frames, window - buffered);
            if (stereo)
                accumulate<2>(samples, taken);
            else
                accumulate<1>(samples, taken);
            samples += taken * (stereo ? 2 : 1);
            frames -= taken;
            buffered += taken;
            if (buffered == window)
                finishWindow();
        }
    }

private:
    // The power is summed over the window's samples whatever their channel, in eight sums, so that the
    // additions do not wait on each other and run as vector code; a window holds few enough samples for
    // sums of floats. The mix is kept for the window's spectrum.
    template <int channels> void accumulate(const float* samples, unsigned long frames)
    {
        const unsigned long count = frames * channels;
        float sums[8] = {};
        unsigned long i = 0;
        for (; i + 8 <= count; i += 8)
            for (int k = 0; k < 8; ++k)
                sums[k] += samples[i + k] * samples[i + k];
        for (; i < count; ++i)
            sums[0] += samples[i] * samples[i];
        power += static_cast<double>((sums[0] + sums[1]) + (sums[2] + sums[3])) +
                 static_cast<double>((sums[4] + sums[5]) + (sums[6] + sums[7]));
        float* mix = mixed.data() + buffered;
        if constexpr (channels == 2)
            for (unsigned long f = 0; f < frames; ++f)
                mix[f] = samples[2 * f] + samples[2 * f + 1];
        else
            std::copy(samples, samples + frames, mix);
    }

    void finishWindow()
    {
        const double frames = static_cast<double>(window);
        out.power.push_back(static_cast<float>(power / frames / (stereo ? 2.0 : 1.0)));
        measureSpectrum();
        out.spectrum.insert(out.spectrum.end(), bandPowers.begin(), bandPowers.end());
        power = 0.0;
        buffered = 0;
    }

    // The mix taken down by summing groups of frames (a window's last frames that make no whole group are
    // left out), tapered, and its power in each band.
    void measureSpectrum()
    {
        std::fill(input.begin(), input.end(), 0.0f);
        for (size_t i = 0; i < taper.size(); ++i)
        {
            const float* group = mixed.data() + i * boundaryDecimation;
            float sum = 0.0f;
            for (int k = 0; k < boundaryDecimation; ++k)
                sum += group[k];
            input[i] = sum * taper[i];
        }
        if (transform != nullptr)
            run(transform, output.data(), input.data(), sizeof(AVComplexFloat));
        // Each bin's power first, in one pass that runs as vector code, then the bands' sums.
        for (size_t k = 0; k < binPowers.size(); ++k)
            binPowers[k] = output[k].re * output[k].re + output[k].im * output[k].im;
        for (size_t b = 0; b + 1 < edges.size(); ++b)
        {
            float band = 0.0f;
            for (int k = edges[b]; k < edges[b + 1]; ++k)
                band += binPowers[static_cast<size_t>(k)];
            bandPowers[b] = band;
        }
    }

    BoundaryFeatures& out;
    bool stereo;
    unsigned long window;
    unsigned long buffered = 0;
    double power = 0.0;
    std::vector<int> edges;
    std::vector<float> taper;
    std::vector<float> mixed;
    alignas(64) std::array<float, boundaryTransformSize> input {};
    alignas(64) std::array<AVComplexFloat, boundaryTransformSize / 2 + 1> output {};
    alignas(64) std::array<float, boundaryTransformSize / 2 + 1> binPowers {};
    std::vector<float> bandPowers = std::vector<float>(boundaryBandCount, 0.0f);
    AVTXContext* transform = nullptr;
    av_tx_fn run = nullptr;
};

} // namespace

BoundaryFeatures measureBoundaryFeatures(const std::string& contentType, ReferenceCountedObjectPtr<IFileReader> reader,
                                         int windowMs)
{
    BoundaryFeatures features;
    ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(contentType, reader);
    if (decoder == nullptr || !decoder->setup())
        return features;
    std::unique_ptr<BoundaryFeatureMeter> meter;
    int channels = 0;
    unsigned char* data = nullptr;
    unsigned long bytes = 0;
    while (decoder->Decode(&data, &bytes))
    {
        if (!decoder->FormatDetected() || bytes == 0)
            continue;
        if (meter == nullptr)
        {
            features.sampleRate = decoder->SampleRate();
            features.framesPerWindow =
                static_cast<int32_t>(static_cast<double>(features.sampleRate) / 1000.0 * windowMs);
            if (features.sampleRate <= 0 || features.framesPerWindow <= 0)
                return BoundaryFeatures();
            channels = decoder->NumberOfChannels() >= 2 ? 2 : 1;
            meter = std::make_unique<BoundaryFeatureMeter>(features, channels);
        }
        meter->add(reinterpret_cast<const float*>(data),
                   bytes / (sizeof(float) * static_cast<unsigned long>(channels)));
    }
    features.index = decoder->FrameIndex();
    return features;
}

} // namespace oc
