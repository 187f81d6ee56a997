#pragma once

// The true timeline of a test station's mount and the figures of a recording of it. The songs are found in
// the raw capture of the mount by cross-correlating the envelope of each song's melody tone with the same
// envelope of the capture; a station ID is what lies between two songs on its mount. A recorded track is
// placed by finding its first and last bytes in the capture (the server hands every listener the same
// bytes), so a track of any recorder whose files are pieces of the stream is placed exactly.

#include "oc_TestStation.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{

// Bytes [in, out) of a recorded file.
struct RecordedTrack
{
    std::filesystem::path file;
    int64_t in = 0;
    int64_t out = 0;
};

// An item on the capture's timeline, in seconds: where its music is.
struct PlacedItem
{
    std::string title;
    double from = 0.0;
    double to = 0.0;
    bool song = true;
};

struct StationFigures
{
    // Cut errors of the boundaries inside the recording, in seconds: the distance from the nearest cut to
    // the join, the gap between the songs or the middle of their crossfade.
    std::vector<double> errors;
    double medianError = 0.0;
    double worstError = 0.0;
    // The most audio of another item inside one track (beyond a crossfade it shares), in seconds.
    double worstNeighbourSeconds = 0.0;
    int lost = 0;
    int split = 0;
    int unplaced = 0;
    std::string detail;
};

class StationTimeline
{
public:
    explicit StationTimeline(const StationMount& mount);

    const std::vector<PlacedItem>& items() const { return placed; }
    double captureSeconds() const { return seconds; }

    // The tracks of one recorder, in any order.
    StationFigures measure(const std::vector<RecordedTrack>& tracks) const;

private:
    struct Span
    {
        double from = 0.0;
        double to = 0.0;
        bool placed = false;
    };

    std::string captureBytes;
    std::vector<int64_t> frameStarts;
    double secondsPerFrame = 0.0;
    double seconds = 0.0;
    std::vector<PlacedItem> placed;

    Span place(const RecordedTrack& track, size_t& hint) const;
    double timeOfByte(int64_t byte) const;
};

} // namespace oc::test
