#pragma once

// Recordings made at test time, a track reference over a file, a drawing surface that records what is
// drawn, and a way to run a time-slice thread's clients on the test's own thread.

#include "oc_basics/files/oc_File.h"
#include "oc_basics/files/oc_IFileReader.h"
#include "oc_basics/files/oc_IFileWriter.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/waveform/oc_SimpleGraphics.h"
#include "support/oc_Fixtures.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

inline std::filesystem::path encodeMp3(const std::filesystem::path& path, const std::string& source,
                                       const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args { "-f", "lavfi", "-i", source };
    args.insert(args.end(), extra.begin(), extra.end());
    args.insert(args.end(), { "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0",
                              path.string() });
    ffmpeg(args);
    return path;
}

// Calls the clients of a thread that is not started, as the thread would, until none is left or the
// limit of rounds is reached; a client answering with a negative value leaves. Returns the rounds run.
inline int runTimeSlices(TimeSliceThread& thread, int maxRounds = 1000000)
{
    int rounds = 0;
    for (; rounds < maxRounds && thread.getNumClients() > 0; ++rounds)
    {
        TimeSliceClient* client = thread.getClient(rounds % thread.getNumClients());
        if (client != nullptr && client->useTimeSlice() < 0)
            thread.removeTimeSliceClient(client);
    }
    return rounds;
}

// Runs one client's slices until it leaves or the limit is reached.
inline void runClient(TimeSliceThread& thread, TimeSliceClient& client, int maxCalls)
{
    for (int i = 0; i < maxCalls; ++i)
        if (client.useTimeSlice() < 0)
        {
            thread.removeTimeSliceClient(&client);
            return;
        }
}

// Every vertical line drawn, in order.
class RecordingGraphics : public SimpleGraphics
{
public:
    struct Line
    {
        int red, green, blue, alpha, x;
        float top, bottom;
    };

    int getWidth() const override { return 1; }
    int getHeight() const override { return 1; }
    void drawVerticalLine(int red, int green, int blue, int alpha, int x, float top, float bottom) override
    {
        lines.push_back({ red, green, blue, alpha, x, top, bottom });
    }
    void drawGraphics(const SimpleGraphics&, int, int, int, int, int, int, int, int) const override {}
    void drawJuceGraphics(juce::Graphics&, int, int, int, int, int, int, int, int) const override {}
    const juce::Image& getJuceImage() const override { return image; }
    void clear(int, int, int, int) override {}
    bool save(const File&) const override { return false; }

    std::vector<Line> lines;

private:
    juce::Image image;
};

inline juce::Colour pixel(const SimpleGraphics& g, int x, int y)
{
    return g.getJuceImage().getPixelAt(x, y);
}

inline bool isColour(juce::Colour c, int red, int green, int blue)
{
    return c.getRed() == red && c.getGreen() == green && c.getBlue() == blue;
}

// The first and the last row of a column that is not black; -1 for both when there is none. The last
// row counts one past a partly covered row, as the line's bottom coordinate does.
inline std::pair<int, int> paintedRows(const SimpleGraphics& g, int x)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < g.getHeight(); ++y)
        if (!isColour(pixel(g, x, y), 0, 0, 0))
        {
            top = top < 0 ? y : top;
            bottom = y + 1;
        }
    return { top, bottom };
}

class MediaOnlyTrackRef : public ITrackRef
{
public:
    explicit MediaOnlyTrackRef(ReferenceCountedObjectPtr<ITrackMedia> media) : media(media) {}

    int64_t getTrackRefID() const override { return 0; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    // The track type has no definition yet, so no pointer to one can be made; the waveform never asks.
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { std::abort(); }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return {}; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id) const override { return {}; }

private:
    ReferenceCountedObjectPtr<ITrackMedia> media;
};

} // namespace oc::test
