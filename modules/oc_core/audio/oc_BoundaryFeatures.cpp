#include "oc_core/audio/oc_BoundaryFeatures.h"

#include "oc_core/audio/oc_Decoder.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace oc
{

namespace
{

constexpr double bassCornerHz = 200.0;
constexpr double trebleCornerHz = 2500.0;

// The coefficient of a one-pole low pass with the given corner.
double boundaryOnePole(double cornerHz, long sampleRate)
{
    return 1.0 - std::exp(-2.0 * M_PI * cornerHz / static_cast<double>(sampleRate));
}

// Sums the powers of one window at a time over decoded blocks of any size. The filters run on across
// windows and blocks, so a window's bands do not depend on where the decoder's blocks end.
class BoundaryFeatureMeter
{
public:
    BoundaryFeatureMeter(BoundaryFeatures& features, int channels)
        : out(features), stereo(channels == 2), bassPole(boundaryOnePole(bassCornerHz, features.sampleRate)),
          treblePole(boundaryOnePole(trebleCornerHz, features.sampleRate)),
          window(static_cast<unsigned long>(features.framesPerWindow))
    {
    }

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
    template <int channels> void accumulate(const float* samples, unsigned long frames)
    {
        double sum = power, lowSum = bass, highSum = treble;
        double low = bassState, high = trebleState;
        const double a = bassPole, b = treblePole;
        for (unsigned long i = 0; i < frames; ++i)
        {
            double mix = samples[i * channels];
            sum += mix * mix;
            if constexpr (channels == 2)
            {
                const double second = samples[i * 2 + 1];
                sum += second * second;
                mix = 0.5 * (mix + second);
            }
            low += a * (mix - low);
            high += b * (mix - high);
            const double top = mix - high;
            lowSum += low * low;
            highSum += top * top;
        }
        power = sum, bass = lowSum, treble = highSum;
        bassState = low, trebleState = high;
    }

    void finishWindow()
    {
        const double frames = static_cast<double>(window);
        out.power.push_back(static_cast<float>(power / frames / (stereo ? 2.0 : 1.0)));
        out.bass.push_back(static_cast<float>(bass / frames));
        out.treble.push_back(static_cast<float>(treble / frames));
        power = bass = treble = 0.0;
        buffered = 0;
    }

    BoundaryFeatures& out;
    bool stereo;
    double bassPole;
    double treblePole;
    unsigned long window;
    unsigned long buffered = 0;
    double power = 0.0, bass = 0.0, treble = 0.0;
    double bassState = 0.0, trebleState = 0.0;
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
