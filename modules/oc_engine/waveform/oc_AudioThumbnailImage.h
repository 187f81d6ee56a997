#pragma once

#include "oc_basics/events/oc_Timer.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/threads/oc_ReadWriteMutex.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_engine/waveform/oc_IWaveFormThumbnail.h"

#include <memory>
#include <vector>

namespace juce
{
class Graphics;
}

namespace oc
{

class SimpleGraphics;

// Renders a waveform thumbnail, tile by tile on the time-slice thread, into one overview picture of one
// pixel per thumbnail sample and 100 pixels height (or into PNG tile files in the cache folder), and
// paints any time range of it scaled into a JUCE graphics context. Owned by a shared pointer; painting,
// refresh triggers, listeners and the timer belong to the message thread.
class AudioThumbnailImage : public Timer, public TimeSliceClient, public std::enable_shared_from_this<AudioThumbnailImage>
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The picture starts anew.
        virtual void imageChanged(std::shared_ptr<AudioThumbnailImage>) {}
        // Every timer tick while rendering.
        virtual void imageUpdated(std::shared_ptr<AudioThumbnailImage>) {}
        // Once, when the whole thumbnail is drawn.
        virtual void imageFinished(std::shared_ptr<AudioThumbnailImage>) {}
    };

    AudioThumbnailImage(TimeSliceThread& thread, ReferenceCountedObjectPtr<IWaveFormThumbnail> thumbnail,
                        bool oneSided, bool tileFiles, int tileWidth);
    ~AudioThumbnailImage() override;

    // Starts rendering from the beginning.
    void triggerWaveformRefresh();
    // Tile pixels per overview pixel; restarts the rendering.
    void setResolution(double resolution);
    void drawImageAtTime(juce::Graphics& g, int x, int y, int width, int height, double startSeconds,
                         double durationSeconds);
    // Null and listeners already added are ignored.
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    void timerCallback() override;
    // One refresh step.
    int useTimeSlice() override;

    // For inspection: the overview's size and the tiles written so far.
    int getOverviewWidth() const;
    int getOverviewHeight() const;
    std::shared_ptr<const SimpleGraphics> getOverview() const;
    std::vector<File> getTileFiles() const;
    // The model it draws.
    ReferenceCountedObjectPtr<IWaveFormThumbnail> getThumbnail() const { return thumbnail; }

    static constexpr int overviewHeight = 100;
    static constexpr int timerIntervalMs = 100;

private:
    // False while the thumbnail's rate or length is not known yet.
    bool initialise();
    void renderNextTile();
    void drawTile(int tilePixels, int height, double from, double to);
    void deleteTileFiles();
    File saveTile();

    enum class Notice
    {
        changed,
        updated,
        finished
    };
    void notify(Notice notice);

    TimeSliceThread& thread;
    ReferenceCountedObjectPtr<IWaveFormThumbnail> thumbnail;
    bool oneSided;
    bool tileFilesWanted;
    int32_t tileWidth;
    int32_t width = 1;
    int32_t height = 1;
    bool initialised = false;
    bool finished = true;
    double sampleRate = 44100.0;
    double secondsPerSample = 1.0 / 44100.0;
    double lengthInSeconds = 0.0;
    double inverseLength = 0.0;
    double renderedUpTo = 0.0;
    double resolution = 1.0;
    mutable ReadWriteMutex lock;
    std::shared_ptr<SimpleGraphics> overview;
    // Only the time-slice thread touches it.
    std::shared_ptr<SimpleGraphics> tile;
    std::vector<File> tileFiles;
    std::vector<Listener*> listeners;
};

} // namespace oc
