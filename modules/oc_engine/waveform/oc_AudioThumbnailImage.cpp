/*
 * Turns a waveform thumbnail into a picture step by step. A refresh resets the state and registers
 * the object with the time-slice thread; a slice then draws at most one tile, starting at
 * renderedUpTo, and scales it into the overview or saves it as a PNG file. The finished flag joins
 * the two threads: the rendering step sets it and leaves the thread, and a later timer tick reads
 * it, stops the timer and tells the listeners. Painting and the getters hold the lock shared,
 * while changes to the picture and its size hold it exclusively.
 */
#include "oc_engine/waveform/oc_AudioThumbnailImage.h"

#include "oc_basics/containers/oc_Random.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_engine/waveform/oc_SimpleGraphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <shared_mutex>

namespace oc
{

namespace
{
// Halves go to the even neighbour (the default rounding mode).
int roundToInt(double value)
{
    return static_cast<int>(std::lrint(value));
}

File tileFolder()
{
    // The caches folder is already the program's own ($XDG_CACHE_HOME/Orvane).
    const File folder = File::getSpecialLocation(File::tempDirectory).getChildFile("Waveforms");
    // Tiles of an earlier run are of no use: the first save of a process starts with an empty folder.
    static std::once_flag emptied;
    // Later calls must not empty the folder again, because other images of this process may have
    // tiles in it by then.
    std::call_once(emptied, [&folder] { folder.deleteRecursively(); });
    folder.createDirectory();
    return folder;
}

void blackOut(SimpleGraphics& g)
{
    g.clear(0, 0, 0, 255);
}
} // namespace

// A tile width of at least 1 keeps the duration of a tile above zero. The 1 by 1 overview gives
// painting a valid surface before the first initialise succeeds.
AudioThumbnailImage::AudioThumbnailImage(TimeSliceThread& thread, ReferenceCountedObjectPtr<IWaveFormThumbnail> thumbnail,
                                         bool oneSided, bool tileFiles, int tileWidth)
    : thread(thread), thumbnail(thumbnail), oneSided(oneSided), tileFilesWanted(tileFiles),
      tileWidth(std::max(tileWidth, 1)), overview(SimpleGraphics::New(1, 1, true))
{
}

AudioThumbnailImage::~AudioThumbnailImage()
{
    // Leaving the thread comes first: a step still running could otherwise add a tile file after
    // the list was deleted, or use members that are going.
    thread.removeTimeSliceClient(this);
    stopTimer();
    deleteTileFiles();
}

void AudioThumbnailImage::triggerWaveformRefresh()
{
    // No refresh step runs while the state is reset.
    thread.removeTimeSliceClient(this);
    {
        std::unique_lock<ReadWriteMutex> guard(lock);
        // The old overview and its size stay until initialise succeeds in a later step, so
        // painting can go on showing the previous picture meanwhile.
        initialised = false;
        finished = false;
        renderedUpTo = 0.0;
    }
    notify(Notice::changed);
    thread.addTimeSliceClient(this, 0);
    // Called directly so that listeners get an update at once instead of after the first 100 ms.
    timerCallback();
    startTimer(timerIntervalMs);
}

void AudioThumbnailImage::setResolution(double newResolution)
{
    {
        // A step on the time-slice thread may be reading the resolution. The restart below then
        // draws the whole picture with the new value.
        std::unique_lock<ReadWriteMutex> guard(lock);
        resolution = newResolution;
    }
    triggerWaveformRefresh();
}

void AudioThumbnailImage::drawImageAtTime(juce::Graphics& g, int x, int y, int destWidth, int destHeight,
                                          double startSeconds, double durationSeconds)
{
    if (destWidth <= 0 || destHeight <= 0)
        return;
    std::shared_lock<ReadWriteMutex> guard(lock);
    // Times become overview pixels as a share of the length: with 200 s in 1000 pixels, a start of
    // 50 s and a duration of 20 s give source x 250 and width 100. Before the first initialise
    // inverseLength is 0, and so is the source width.
    const int sourceX = roundToInt(startSeconds * inverseLength * width);
    const int sourceWidth = roundToInt(durationSeconds * inverseLength * width);
    overview->drawJuceGraphics(g, x, y, destWidth, destHeight, sourceX, 0, sourceWidth, height);
}

void AudioThumbnailImage::addListener(Listener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void AudioThumbnailImage::removeListener(Listener* listener)
{
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void AudioThumbnailImage::timerCallback()
{
    // Listeners are called without the lock: one that starts a new refresh from here waits for the
    // running refresh step, which may be waiting for the lock.
    notify(Notice::updated);
    bool done = false;
    {
        std::shared_lock<ReadWriteMutex> guard(lock);
        done = finished;
    }
    if (!done)
        return;
    // Stopped first, so that a listener that starts a new refresh keeps that refresh's timer.
    stopTimer();
    notify(Notice::finished);
}

int AudioThumbnailImage::useTimeSlice()
{
    renderNextTile();
    // The return value stays 0 even at the end; renderNextTile takes the client off the thread
    // itself.
    return 0;
}

// Takes no lock itself: renderNextTile calls it with the write lock held, and tries again in later
// steps as long as it returns false.
bool AudioThumbnailImage::initialise()
{
    if (tileFilesWanted)
        deleteTileFiles();
    const double rate = thumbnail->getSampleRate();
    // Written as a negation so that NaN is refused as well as zero and negative rates.
    if (!(rate > 0.0))
        return false;
    sampleRate = rate;
    secondsPerSample = 1.0 / rate;
    const int64_t frames = thumbnail->getLengthInFrames();
    lengthInSeconds = static_cast<double>(frames) * secondsPerSample;
    if (!(lengthInSeconds > 0.0))
        return false;
    inverseLength = 1.0 / lengthInSeconds;
    const int samplesPerColumn = std::max(thumbnail->getSourceSamplesPerThumbnailSample(), 1);
    // One pixel per full thumbnail sample: 1,000,000 frames at 512 per column give 1953.125, cut
    // to 1953. Very short tracks still get one pixel.
    width = std::max(static_cast<int>(static_cast<float>(frames) / static_cast<float>(samplesPerColumn)), 1);
    height = overviewHeight;
    // With tile files the overview keeps its old surface, but width and height still set the
    // geometry of the tiles.
    if (!tileFilesWanted)
        overview = SimpleGraphics::New(width, height, true);
    initialised = true;
    return true;
}

// Locks are taken in short sections, and the tile itself is drawn without one, so that painting on
// the message thread is not held up by the slow part.
void AudioThumbnailImage::renderNextTile()
{
    // Read before the finished frames: once the source has finished, the count read after it is final.
    const bool sourceFinished = thumbnail->getFinished();
    bool known = false;
    {
        std::unique_lock<ReadWriteMutex> guard(lock);
        known = initialised || initialise();
        // A source that has finished without a length (an undecodable file) has nothing to draw.
        if (!known && sourceFinished)
            finished = true;
    }
    const int64_t framesDone = thumbnail->getNumSamplesFinished();
    if (known && framesDone > 0)
    {
        int overviewWidth = 1;
        int rows = 1;
        double tileResolution = 1.0;
        {
            std::shared_lock<ReadWriteMutex> guard(lock);
            overviewWidth = width;
            rows = height;
            tileResolution = resolution;
        }
        const double from = renderedUpTo;
        // The time that tileWidth overview pixels cover: 100 of 1000 pixels in a 200 s track are
        // 20 s.
        const double tileDuration = tileWidth * (lengthInSeconds / overviewWidth);
        const double available = static_cast<double>(framesDone) * secondsPerSample - from;
        // All that the source will ever give is there: draw the rest, whether or not it reaches the length.
        const bool lastOfSource = sourceFinished && available <= tileDuration;
        // A step of 0 means too little is computed yet, and a later slice tries again. With 20 s
        // tiles in a 200 s track and renderedUpTo at 40 s, 55 s computed draws nothing, while 65 s
        // draws up to 60 s.
        double step = 0.0;
        if (available > tileDuration)
            step = tileDuration;
        else if (from + available >= lengthInSeconds || lastOfSource)
            step = available;
        const double end = from + step;
        // Both edges are rounded from absolute times, not added up from tile widths, so a tile
        // starts at the very pixel where the one before it ended.
        const int startPx = roundToInt(overviewWidth * from * inverseLength);
        const int endPx = roundToInt(overviewWidth * end * inverseLength);
        const int tilePixels = roundToInt((endPx - startPx) * tileResolution);
        // A stretch that rounds to no pixels leaves renderedUpTo alone, so the next step starts
        // from the same point.
        if (tilePixels > 0)
        {
            drawTile(tilePixels, rows, from, end);
            std::unique_lock<ReadWriteMutex> guard(lock);
            if (tileFilesWanted)
            {
                const File saved = saveTile();
                if (!saved.getFullPathName().empty())
                    tileFiles.push_back(saved);
            }
            else
                overview->drawGraphics(*tile, startPx, 0, endPx - startPx, rows, 0, 0, tilePixels, rows);
            renderedUpTo = end;
        }
        // Compared in whole frames because the times in seconds carry rounding errors. A source
        // that ended short of its stated length finishes through lastOfSource.
        if (std::llrint(sampleRate * end) == thumbnail->getLengthInFrames() || lastOfSource)
        {
            std::unique_lock<ReadWriteMutex> guard(lock);
            finished = true;
        }
    }
    bool done = false;
    {
        std::shared_lock<ReadWriteMutex> guard(lock);
        done = finished;
    }
    if (done)
        thread.removeTimeSliceClient(this);
}

void AudioThumbnailImage::drawTile(int tilePixels, int tileHeight, double from, double to)
{
    // The surface is reused while the width stays the same; the height is overviewHeight for every
    // tile. It is created uncleared because blackOut fills it in either case.
    if (tile == nullptr || tile->getWidth() != tilePixels)
        tile = SimpleGraphics::New(tilePixels, tileHeight, false);
    blackOut(*tile);
    const auto columns = static_cast<unsigned long>(tilePixels);
    const auto rows = static_cast<unsigned long>(tileHeight);
    if (oneSided)
        thumbnail->drawOneChannel(*tile, 0, columns, rows, from, to, 0);
    else
        thumbnail->drawChannel(*tile, 0, columns, rows, from, to, 0);
}

// Returns an empty File on failure; renderNextTile recognises it by its empty path and does not
// list it.
File AudioThumbnailImage::saveTile()
{
    const File folder = tileFolder();
    const File file =
        folder.getNonexistentChildFile(StringUtils::ToHexString(Random::getSystemRandom().nextInt()), ".png");
    if (tile->save(file))
        return file;
    // Skipped: a tile that cannot be written is no loss.
    file.deleteFile();
    return File();
}

// Takes no lock: the destructor calls it after leaving the thread, and initialise calls it under
// the write lock.
void AudioThumbnailImage::deleteTileFiles()
{
    for (const File& file : tileFiles)
        file.deleteFile();
    tileFiles.clear();
}

void AudioThumbnailImage::notify(Notice notice)
{
    // Holding this pointer keeps the image alive if a listener drops the last other reference.
    // When no shared pointer owns the image, the result is null, where shared_from_this would
    // throw.
    const std::shared_ptr<AudioThumbnailImage> self = weak_from_this().lock();
    // Listeners may add or remove entries during the calls, which would invalidate iterators into
    // the member list. One added meanwhile is first called with the next notice.
    const std::vector<Listener*> snapshot = listeners;
    // From the last added to the first; one removed meanwhile is skipped.
    for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it)
    {
        if (std::find(listeners.begin(), listeners.end(), *it) == listeners.end())
            continue;
        switch (notice)
        {
        case Notice::changed:
            (*it)->imageChanged(self);
            break;
        case Notice::updated:
            (*it)->imageUpdated(self);
            break;
        case Notice::finished:
            (*it)->imageFinished(self);
            break;
        }
    }
}

int AudioThumbnailImage::getOverviewWidth() const
{
    std::shared_lock<ReadWriteMutex> guard(lock);
    return width;
}

int AudioThumbnailImage::getOverviewHeight() const
{
    std::shared_lock<ReadWriteMutex> guard(lock);
    return height;
}

std::shared_ptr<const SimpleGraphics> AudioThumbnailImage::getOverview() const
{
    // The lock covers the copy of the pointer, not the surface: tiles drawn later still appear in
    // the returned picture until a refresh replaces it.
    std::shared_lock<ReadWriteMutex> guard(lock);
    return overview;
}

std::vector<File> AudioThumbnailImage::getTileFiles() const
{
    std::shared_lock<ReadWriteMutex> guard(lock);
    return tileFiles;
}

} // namespace oc
