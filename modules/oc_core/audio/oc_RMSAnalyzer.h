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
        Accumulate(samples, frames);
        return Finish(frames);
    }

    // The same measure of a block handed over in pieces, in order: the sums are those of one Process.
    template <typename S> void Accumulate(const S* samples, unsigned long frames)
    {
        if (channels == 2)
        {
            for (unsigned long i = 0; i < frames; ++i)
            {
                const T first = samples[2 * i];
                const T second = samples[2 * i + 1];
                sumChannel1 += first * first;
                sumChannel2 += second * second;
            }
            return;
        }
        for (unsigned long i = 0; i < frames; ++i)
        {
            const T first = samples[i];
            sumChannel1 += first * first;
        }
    }

    // The RMS of the frames accumulated since the last Finish; starts the next block.
    T Finish(unsigned long frames)
    {
        rms = frames == 0 ? T(0) : std::sqrt((sumChannel1 + sumChannel2) / static_cast<T>(frames) / channels);
        sumChannel1 = 0;
        sumChannel2 = 0;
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
