#pragma once

#include <cstdint>
#include <vector>

namespace oc
{

// Finds the runs of analysis windows whose level stays below a threshold for at least a minimum length.
class SilenceDetector
{
public:
    class Region
    {
    public:
        Region() = default;
        Region(uint64_t start, uint64_t end) : start(start), end(end) {}

        uint64_t getStartInFrames() const { return start; }
        void setStartInFrames(uint64_t frame) { start = frame; }
        // Exclusive.
        uint64_t getEndInFrames() const { return end; }
        void setEndInFrames(uint64_t frame) { end = frame; }
        uint64_t getLengthInFrames() const { return end - start; }

    private:
        uint64_t start = 0;
        uint64_t end = 0;
    };

    SilenceDetector(double threshold, unsigned long minimumLengthInFrames);

    // One window of `frames` frames at `level`; a level equal to the threshold (or NaN) is sound.
    void Process(double level, unsigned long frames);
    // Frames that are not looked at.
    void Skip(unsigned long frames);
    // Counts a silence still open at the end.
    void Finished();
    const std::vector<Region>& getSilentRegions() const { return silentRegions; }
    // The end frame of the shortest silent region (the earliest of equally short ones), -1 for none.
    long getEndpoint() const;

private:
    enum class State
    {
        Initial,
        Sound,
        Silence
    };

    void keepCurrentRegionIfLongEnough();

    double threshold;
    uint64_t minimumLength;
    uint64_t position = 0;
    State state = State::Initial;
    Region current;
    std::vector<Region> silentRegions;
};

} // namespace oc
