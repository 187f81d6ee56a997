/*
 * Measures loudness by filtering the audio and sorting the level of each window into a histogram,
 * from which GetTitleGain reads the gain. The Analyze overloads differ only in how they fetch a
 * frame; analyzeChunked copies the input piece by piece behind each channel's history, and
 * analyzeChunk filters it and sums the squares. Histories and the open window carry over between
 * calls, so the way the input is split does not change the result. A new sample rate needs
 * Initialize first.
 */
#include "oc_core/audio/oc_ReplayGain.h"

#include "oc_core/audio/oc_ReplayGainFilters.h"

#include <algorithm>
#include <cmath>

namespace oc
{

ReplayGain::ReplayGain()
{
    Initialize(44100, 89.0);
}

// Clearing the history part is enough, because the rest of each buffer is written before it is
// read.
void ReplayGain::Channel::clearHistory()
{
    std::fill(input.begin(), input.begin() + historyLength, 0.0);
    std::fill(yule.begin(), yule.begin() + historyLength, 0.0);
    std::fill(output.begin(), output.begin() + historyLength, 0.0);
}

// The pointers start behind the history, so the filters can reach back to negative indices. The
// Butterworth stage reads what the Yule stage has just written, which fixes the order.
void ReplayGain::Channel::filter(size_t frames, int set)
{
    const ReplayGainFilterSet& filters = replayGainFilterSets[set];
    replayGainYuleFilter(input.data() + historyLength, yule.data() + historyLength, frames, filters.yule);
    replayGainButterFilter(yule.data() + historyLength, output.data() + historyLength, frames, filters.butter);
}

// With 3 frames, values 3 to 12 move to 0 to 9, which keeps seven old values and adds three new
// ones. The ranges can overlap; std::copy allows that because the destination begins before the
// source.
void ReplayGain::Channel::keepHistory(size_t frames)
{
    // The last historyLength values before the next chunk; a short chunk shifts the old history.
    for (auto* buffer : { &input, &yule, &output })
        std::copy(buffer->begin() + frames, buffer->begin() + frames + historyLength, buffer->begin());
}

bool ReplayGain::Initialize(long sampleRate, double reference)
{
    for (Channel& channel : channels)
        channel.clearHistory();
    // The peaks are reset before the rate is checked, so they are 0 afterwards even for a rate
    // without a filter set.
    runningPeak = 0.0;
    titlePeak = 0.0;

    const int set = replayGainFilterSetIndex(sampleRate);
    if (set < 0)
        return false;
    filterSet = set;
    referenceDb = reference;
    // Rounded up to whole frames: 11025 Hz gives 551.25 and thus 552 frames.
    windowFrames = static_cast<size_t>(std::ceil(sampleRate * 0.05));
    framesAnalyzed = 0;
    clearWindow();
    histogram.fill(0);
    return true;
}

void ReplayGain::clearWindow()
{
    channels[0].sum = 0.0;
    channels[1].sum = 0.0;
    framesInWindow = 0;
}

template <typename ReadFrame> void ReplayGain::analyzeChunked(size_t frames, ReadFrame readFrame)
{
    size_t done = 0;
    while (done < frames)
    {
        const size_t chunk = std::min<size_t>(frames - done, maxChunkFrames);
        double* left = channels[0].input.data() + historyLength;
        double* right = channels[1].input.data() + historyLength;
        for (size_t i = 0; i < chunk; ++i)
        {
            readFrame(done + i, left[i], right[i]);
            // The peak is taken from the samples as they come in, before any filtering.
            runningPeak = std::max({ runningPeak, std::fabs(left[i]), std::fabs(right[i]) });
        }
        analyzeChunk(chunk);
        done += chunk;
    }
}

void ReplayGain::Analyze(const float* left, const float* right, size_t frames)
{
    analyzeChunked(frames,
                   [left, right](size_t i, double& l, double& r)
                   {
                       l = left[i];
                       r = right[i];
                   });
}

void ReplayGain::Analyze(const float* samples, size_t frames)
{
    analyzeChunked(frames,
                   [samples](size_t i, double& l, double& r)
                   {
                       l = samples[2 * i];
                       r = samples[2 * i + 1];
                   });
}

void ReplayGain::Analyze(const double* samples, size_t frames)
{
    analyzeChunked(frames,
                   [samples](size_t i, double& l, double& r)
                   {
                       l = samples[2 * i];
                       r = samples[2 * i + 1];
                   });
}

void ReplayGain::analyzeChunk(size_t frames)
{
    for (Channel& channel : channels)
        channel.filter(frames, filterSet);

    const double* left = channels[0].output.data() + historyLength;
    const double* right = channels[1].output.data() + historyLength;
    for (size_t i = 0; i < frames; ++i)
    {
        channels[0].sum += left[i] * left[i];
        channels[1].sum += right[i] * right[i];
        // A window can end in the middle of a chunk or span several, so the count is checked at
        // each frame.
        if (++framesInWindow == windowFrames)
            countWindow();
    }

    for (Channel& channel : channels)
        channel.keepHistory(frames);
    framesAnalyzed += frames;
}

void ReplayGain::countWindow()
{
    // The factor 0.5 averages the two channels, so mono passed twice yields its own mean square.
    const double mean = (channels[0].sum + channels[1].sum) / static_cast<double>(windowFrames) * 0.5;
    // The level is in hundredths of a dB: a mean of 0.01 is -20 dB, gives -2000 and lands in bin
    // 2000, so lower bins are louder. The small addend keeps silence from becoming minus infinity;
    // it ends up in the last bin.
    const double level = 1000.0 * std::log10(mean + 1e-37);
    // Written so that NaN lands in bin 0 and huge values in the last bin, without an overflowing cast.
    const double below = level < 0.0 ? -level : 0.0;
    const int bin = below >= histogramBins - 1 ? histogramBins - 1 : static_cast<int>(below);
    ++histogram[static_cast<size_t>(bin)];
    clearWindow();
}

double ReplayGain::GetTitleGain()
{
    uint64_t total = 0;
    for (uint32_t count : histogram)
        total += count;
    if (total == 0)
        return noValue;

    // The walk starts at the loudest bin and stops where 5 % of the windows are reached: for 90
    // windows, 4.5 is rounded up to 5.
    auto threshold = static_cast<int64_t>(std::ceil(static_cast<double>(total) * 0.05));
    int bin = 0;
    for (; bin < histogramBins; ++bin)
    {
        threshold -= histogram[static_cast<size_t>(bin)];
        if (threshold <= 0)
            break;
    }
    // Bin 2000 with a reference of 89 gives 20 - 31.49 + 89 - 83 = -5.49 dB.
    const double gain = bin / 100.0 - 31.49 + referenceDb - 83.0;

    titlePeak = runningPeak;
    runningPeak = 0.0;
    framesAnalyzed = 0;
    // Samples of an unfinished window are dropped here, while the histogram stays and goes into
    // the next gain.
    clearWindow();
    return gain;
}

} // namespace oc
