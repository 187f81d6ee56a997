#pragma once

// The true timeline of a test station's mount and the figures of a recording of it. Made songs are found in
// the raw capture of the mount by cross-correlating the envelope of each song's melody tone with the same
// envelope of the capture, and a station ID is what lies between two songs on its mount; the items of real
// recordings are found by their own sound (oc_StationAlignment.h). A recorded track is placed by finding
// its first and last bytes in the capture (the server hands every listener the same bytes), so a track of
// any recorder whose files are pieces of the stream is placed exactly. The capture holds the titles too:
// where each came is the title's own position, against which a cut is judged.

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
    ItemKind kind = ItemKind::Song;
    double presenterSeconds = 0.0;
    // When the item's title came in the capture; negative when it did not.
    double titleAt = -1.0;
};

struct StationFigures
{
    // Cut errors of the boundaries inside the recording, in seconds: the distance from the nearest cut to
    // the join, the gap between the songs or the middle of their crossfade.
    std::vector<double> errors;
    double medianError = 0.0;
    double worstError = 0.0;
    // How much further the cut lies from the boundary than the title did, at its worst (negative when every
    // cut is closer than its title); boundaries whose title came are counted.
    double worstBeyondTitle = 0.0;
    int titled = 0;
    // The most audio of another item inside one track (beyond a crossfade it shares), in seconds.
    double worstNeighbourSeconds = 0.0;
    // Station IDs and short items inside the recording, and how many of them are a track of their own (the
    // one track that holds most of them holds at least 80% of them).
    int stationIds = 0;
    int stationIdsOwn = 0;
    int shortItems = 0;
    int shortItemsOwn = 0;
    // Songs with a presenter over their start, and how many keep it (the cut within 1 s of the song's start).
    int intros = 0;
    int introsKept = 0;
    int tracks = 0;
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
    void placeByMelody(const StationMount& mount, const std::vector<float>& capture);
    void placeBySound(const StationMount& mount, const std::vector<float>& capture);
};

} // namespace oc::test
