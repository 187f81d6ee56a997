#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace oc
{

// The ReplayGain 1.0 loudness analysis: equal-loudness filtering, the level of every 50 ms window in a
// histogram of 0.01 dB steps, and the gain that brings the level reached by the loudest 5 % of the
// windows to the reference. Works in place on its own buffers; allocates nothing after construction.
class ReplayGain
{
public:
    static constexpr int maxChunkFrames = 1152;
    static constexpr int historyLength = 10;
    static constexpr int histogramBins = 12000;
    // GetTitleGain's answer when no window has been measured.
    static constexpr double noValue = 32767.0;

    ReplayGain();

    // false for a rate without filter set: the histories are cleared, everything else stays.
    bool Initialize(long sampleRate, double referenceDb);

    // Two planar channels; for mono pass the same channel twice.
    void Analyze(const float* left, const float* right, size_t frames);
    // Interleaved stereo.
    void Analyze(const float* samples, size_t frames);
    void Analyze(const double* samples, size_t frames);

    // Frames analysed since Initialize or the last title gain.
    uint64_t FramesAnalyzed() const { return framesAnalyzed; }
    // The gain in dB for everything analysed since Initialize; restarts the frame count and the peak.
    double GetTitleGain();
    double GetTitlePeak() const { return titlePeak; }

private:
    struct Channel
    {
        // Each buffer holds the history of historyLength samples followed by one chunk.
        std::array<double, historyLength + maxChunkFrames> input {};
        std::array<double, historyLength + maxChunkFrames> yule {};
        std::array<double, historyLength + maxChunkFrames> output {};
        double sum = 0.0;

        void clearHistory();
        void filter(size_t frames, int filterSet);
        void keepHistory(size_t frames);
    };

    template <typename ReadFrame> void analyzeChunked(size_t frames, ReadFrame readFrame);
    void analyzeChunk(size_t frames);
    void countWindow();
    void clearWindow();

    int filterSet = 4;
    double referenceDb = 89.0;
    size_t windowFrames = 2205;
    size_t framesInWindow = 0;
    Channel channels[2];
    double runningPeak = 0.0;
    double titlePeak = 0.0;
    uint64_t framesAnalyzed = 0;
    // 32-bit counts: 2^32 windows of 50 ms are more than six years of audio.
    std::array<uint32_t, histogramBins> histogram {};
};

} // namespace oc
