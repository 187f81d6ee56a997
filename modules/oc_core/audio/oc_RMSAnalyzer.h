#pragma once

#include <cmath>

namespace oc
{

// The RMS of one block of interleaved samples of one or two channels.
template <typename T> class RMSAnalyzer
{
public:
    explicit RMSAnalyzer(int channels) : channels(channels < 2 ? 1 : 2) {}

    // sqrt((sum of channel-1 squares + sum of channel-2 squares) / frames / channels).
    T Process(const T* samples, unsigned long frames)
    {
        sumChannel1 = 0;
        sumChannel2 = 0;
        for (unsigned long i = 0; i < frames; ++i)
        {
            const T first = samples[i * channels];
            sumChannel1 += first * first;
            if (channels == 2)
            {
                const T second = samples[i * channels + 1];
                sumChannel2 += second * second;
            }
        }
        rms = frames == 0 ? T(0) : std::sqrt((sumChannel1 + sumChannel2) / static_cast<T>(frames) / channels);
        return rms;
    }

    T Rms() const { return rms; }

private:
    int channels;
    T rms = 0;
    T sumChannel1 = 0;
    T sumChannel2 = 0;
};

} // namespace oc
