/*
 * Checks how AudioThumbnailImage turns a thumbnail's figures into one wide overview picture, or
 * into tile files, and how it informs its listeners. All tests but the last use a scripted
 * thumbnail and a thread that is never started, so they decide themselves when a slice or a timer
 * tick happens. Control takes a fixed path: a refresh puts the image on the thread, slices draw
 * tile after tile until the image leaves the thread, and the next tick reports the end. The last
 * test follows the same path with a real MP3, a running thread and the message loop.
 */
#include "oc_WaveformTestSupport.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_engine/waveform/oc_AudioThumbnailImage.h"
#include "oc_engine/waveform/oc_SimpleGraphics.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

// Columns per tile at resolution 1. The 15503 columns of the scripted track split into 15 whole
// tiles and a last one of 143, and the tile counts and widths expected below depend on that split.
constexpr int tileWidth = 1024;
// 15503 thumbnail samples of 512 frames and 464 frames more: three minutes at 44100 Hz.
constexpr int64_t threeMinutes = 7938000;

// A thumbnail whose figures the test sets; it draws, in every tile, the first half of the columns white
// from top to bottom, and records each call.
class ScriptedThumbnail : public IWaveFormThumbnail
{
public:
    // One recorded call, with start and end in seconds. Comparing the end of one call with the
    // start of the next shows whether tiles leave a gap or overlap.
    struct Draw
    {
        unsigned long width;
        unsigned long height;
        double start;
        double end;
        bool oneSided;
    };

    explicit ScriptedThumbnail(TimeSliceThread& thread) : thread(thread) {}

    int32_t getNumberOfChannels() const override { return 2; }
    double getSampleRate() const override { return sampleRate; }
    int64_t getLengthInFrames() const override { return length; }
    // Both getters hand out the same index, to which nothing here adds envelopes; the picture
    // comes from draw() alone.
    ReferenceCountedObjectPtr<IEnvelopeIndex> getEnvelopes() override { return envelopes; }
    ReferenceCountedObjectPtr<IEnvelopeIndex> getLoResEnvelopes() override { return envelopes; }
    // Counted in source frames, not in thumbnail samples: 512 of them make one column that can be
    // drawn.
    int64_t getNumSamplesFinished() const override { return framesFinished; }
    // Ties frames to columns: 7938000 / 512 gives the 15503 columns expected below. The setter
    // ignores its argument, so this figure stays put during a test.
    int getSourceSamplesPerThumbnailSample() const override { return 512; }
    void setSourceSamplesPerThumbnailSample(int) override {}
    int getSourceSamplesPerLoResThumbnailSample() const override { return 0; }
    void setSourceSamplesPerLoResThumbnailSample(int) override {}
    int getLoResTargetThumbnailCount() const override { return 0; }
    void setLoResTargetThumbnailCount(int) override {}
    bool getEQ() const override { return false; }
    void drawOneChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height, double start,
                        double end, int) override
    {
        draw(g, x, width, height, start, end, true);
    }
    void drawChannel(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height, double start,
                     double end, int) override
    {
        draw(g, x, width, height, start, end, false);
    }
    TimeSliceThread& getTimeSliceThread() override { return thread; }
    bool getFinished() const override { return finished; }

    double sampleRate = 44100.0;
    int64_t length = threeMinutes;
    // Set apart from length and finished, so that a test can play a source still being analysed or
    // one that ended before its announced length.
    int64_t framesFinished = threeMinutes;
    bool finished = true;
    std::vector<Draw> draws;

private:
    // Both public draw calls end here and differ only in the flag, so a test can tell which form
    // the image asked for. The lit half makes a tile's place and scale visible: a width of 1024
    // gives 512 white columns and leaves the other 512 untouched.
    void draw(SimpleGraphics& g, unsigned long x, unsigned long width, unsigned long height, double start, double end,
              bool oneSided)
    {
        draws.push_back({ width, height, start, end, oneSided });
        // The halving is in whole numbers, so the last tile's 143 columns give 71 lit ones.
        for (unsigned long i = 0; i < width / 2; ++i)
            g.drawVerticalLine(255, 255, 255, 255, int(x + i), 0.0f, float(height));
    }

    TimeSliceThread& thread;
    ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes = IEnvelopeIndex::New();
};

// Counts the three kinds of notice and can also write them to a log shared by several listeners,
// which shows the order between them. onNotice runs inside the notice, so a test can change the
// image or its listeners while the image is still going through its list.
class CountingListener : public AudioThumbnailImage::Listener
{
public:
    CountingListener(std::vector<std::string>* log = nullptr, std::string name = {}) : log(log), name(name) {}

    void imageChanged(std::shared_ptr<AudioThumbnailImage> image) override { note(changed, "changed", image); }
    void imageUpdated(std::shared_ptr<AudioThumbnailImage> image) override { note(updated, "updated", image); }
    void imageFinished(std::shared_ptr<AudioThumbnailImage> image) override { note(finished, "finished", image); }

    std::atomic<int> changed { 0 };
    std::atomic<int> updated { 0 };
    std::atomic<int> finished { 0 };
    // Shares ownership: an image that has sent a notice stays alive for as long as this pointer
    // holds it, even after the test has reset its own.
    std::shared_ptr<AudioThumbnailImage> lastImage;
    std::function<void()> onNotice;

private:
    // The counter goes up before onNotice runs, so a hook reads counts that include the current
    // notice and can use them to act just once.
    void note(std::atomic<int>& counter, const char* what, std::shared_ptr<AudioThumbnailImage> image)
    {
        ++counter;
        lastImage = image;
        if (log != nullptr)
            log->push_back(name + " " + what);
        if (onNotice)
            onNotice();
    }

    // Not owned and may be null, in which case notices are only counted.
    std::vector<std::string>* log;
    std::string name;
};

class AudioThumbnailImageTest : public ::testing::Test
{
protected:
    // Images made in one test share the fixture's thread and thumbnail, so the list of draws keeps
    // growing from one image to the next until the test clears it.
    std::shared_ptr<AudioThumbnailImage> makeImage(bool oneSided = false, bool tileFiles = false)
    {
        return std::make_shared<AudioThumbnailImage>(thread, thumbnail, oneSided, tileFiles, tileWidth);
    }

    // Never started: the test runs the refresh steps itself.
    TimeSliceThread thread { "Waveform Thread" };
    // Has to be declared after thread: members are built in this order, and the thumbnail keeps a
    // reference to the thread.
    ReferenceCountedObjectPtr<ScriptedThumbnail> thumbnail { new ScriptedThumbnail(thread) };
};

// Row 50 is the middle of the 100 rows of an overview. The threshold leaves a little room for the
// scaling, which need not give pure white.
bool lit(const SimpleGraphics& g, int x, int y = 50)
{
    return test::pixel(g, x, y).getBrightness() > 0.9f;
}

// Resolution changes how many columns a tile is drawn with, not the size of the overview: at 2.0 a
// whole tile is drawn 2048 wide and squeezed into 1024 columns. Setting the resolution is enough
// to get the picture rendered, as no refresh is triggered by hand here.
TEST_F(AudioThumbnailImageTest, OverviewHasOneColumnPerThumbnailSampleDrawnInTilesScaledIntoPlace)
{
    for (const double resolution : { 1.0, 2.0 })
    {
        SCOPED_TRACE("resolution " + std::to_string(resolution));
        // The thumbnail serves both passes, so the 16 calls of the first must go before those of
        // the second are counted.
        thumbnail->draws.clear();
        std::shared_ptr<AudioThumbnailImage> image = makeImage();
        image->setResolution(resolution);
        test::runTimeSlices(thread, 100);
        ASSERT_EQ(thread.getNumClients(), 0);

        EXPECT_EQ(image->getOverviewWidth(), 15503);
        EXPECT_EQ(image->getOverviewHeight(), 100);
        std::shared_ptr<const SimpleGraphics> overview = image->getOverview();
        ASSERT_EQ(overview->getWidth(), 15503);
        ASSERT_EQ(overview->getHeight(), 100);

        // 15 whole tiles and the rest of 143 columns, each drawn with `resolution` times the columns.
        ASSERT_EQ(thumbnail->draws.size(), 16u);
        double renderedUpTo = 0.0;
        for (size_t i = 0; i < thumbnail->draws.size(); ++i)
        {
            const ScriptedThumbnail::Draw& draw = thumbnail->draws[i];
            const double columns = i < 15 ? 1024.0 : 143.0;
            EXPECT_EQ(draw.width, static_cast<unsigned long>(columns * resolution)) << "tile " << i;
            EXPECT_EQ(draw.height, 100u);
            EXPECT_FALSE(draw.oneSided);
            // A tile begins exactly where the one before it ended; otherwise a stretch of sound
            // would be missing or shown twice at the seam.
            EXPECT_DOUBLE_EQ(draw.start, renderedUpTo);
            renderedUpTo = draw.end;
        }
        // The columns are spread over the whole length. 15503 thumbnail samples of 512 frames end
        // at about 179.99 s, and the 464 frames left over bring the end to 180 s.
        EXPECT_NEAR(renderedUpTo, 180.0, 1e-9);
        // Each tile's lit first half lands on the first half of its place in the overview.
        for (int tile = 0; tile < 15; ++tile)
        {
            // White ends at column 512 of each tile. The probes keep at least 8 columns away from
            // that edge and 10 from the seams, where scaling may blend neighbouring columns.
            EXPECT_TRUE(lit(*overview, tile * 1024 + 10)) << "tile " << tile;
            EXPECT_TRUE(lit(*overview, tile * 1024 + 500)) << "tile " << tile;
            EXPECT_FALSE(lit(*overview, tile * 1024 + 520)) << "tile " << tile;
            EXPECT_FALSE(lit(*overview, tile * 1024 + 1010)) << "tile " << tile;
        }
    }
}

// The flag given at construction has to reach the draw call of each tile. Without the check for an
// empty list the loop could pass without having looked at a single call.
TEST_F(AudioThumbnailImageTest, OneSidedImageDrawsTheOneSidedForm)
{
    std::shared_ptr<AudioThumbnailImage> image = makeImage(true);
    image->triggerWaveformRefresh();
    test::runTimeSlices(thread, 100);
    ASSERT_FALSE(thumbnail->draws.empty());
    for (const ScriptedThumbnail::Draw& draw : thumbnail->draws)
        EXPECT_TRUE(draw.oneSided);
}

// Drawing and reporting are separate: slices draw, and a tick tells the listeners. After 15 slices
// a tick brings just an update; after the sixteenth the finish still waits for the next tick. That
// makes three updates: one from the refresh and two from the ticks made by hand.
TEST_F(AudioThumbnailImageTest, FinishedArrivesOnceAtTheFirstTickAfterTheLastTileAndTheTimerStops)
{
    std::shared_ptr<AudioThumbnailImage> image = makeImage();
    CountingListener listener;
    image->addListener(&listener);
    EXPECT_FALSE(image->isTimerRunning());

    image->triggerWaveformRefresh();
    // The refresh tells of the new picture and ticks once at once.
    EXPECT_EQ(listener.changed, 1);
    EXPECT_EQ(listener.updated, 1);
    EXPECT_EQ(listener.lastImage, image);
    EXPECT_TRUE(image->isTimerRunning());
    EXPECT_EQ(image->getTimerInterval(), 100);

    // All tiles but the last.
    test::runClient(thread, *image, 15);
    EXPECT_EQ(thread.getNumClients(), 1);
    image->timerCallback();
    EXPECT_EQ(listener.finished, 0);
    EXPECT_TRUE(image->isTimerRunning());

    // The last tile takes the image off the thread.
    test::runClient(thread, *image, 1);
    EXPECT_EQ(thread.getNumClients(), 0);
    EXPECT_EQ(listener.finished, 0);
    image->timerCallback();
    EXPECT_EQ(listener.updated, 3);
    EXPECT_EQ(listener.finished, 1);
    EXPECT_FALSE(image->isTimerRunning());
    image->removeListener(&listener);
}

// The hook starts a new refresh from within the tick that reports the end of the first. That tick
// must not stop the timer the new refresh has started, or the second picture would never be
// reported as finished.
TEST_F(AudioThumbnailImageTest, RefreshStartedWhenFinishedRendersAgainWithItsOwnTimer)
{
    std::shared_ptr<AudioThumbnailImage> image = makeImage();
    CountingListener listener;
    image->addListener(&listener);
    image->triggerWaveformRefresh();
    test::runTimeSlices(thread, 100);
    listener.onNotice = [&] {
        // True just once: the new refresh raises changed to 2 before the hook is entered again,
        // which keeps setResolution from being called over and over.
        if (listener.finished == 1 && listener.changed == 1)
            image->setResolution(2.0);
    };
    image->timerCallback();
    EXPECT_EQ(listener.finished, 1);
    EXPECT_EQ(listener.changed, 2);
    EXPECT_TRUE(image->isTimerRunning());
    EXPECT_EQ(thread.getNumClients(), 1);
    listener.onNotice = nullptr;
    test::runTimeSlices(thread, 100);
    image->timerCallback();
    EXPECT_EQ(listener.finished, 2);
    EXPECT_FALSE(image->isTimerRunning());
    // The last tile's 143 columns are drawn with 286, so the second picture was made with the new
    // resolution.
    EXPECT_EQ(thumbnail->draws.back().width, 286u);
    image->removeListener(&listener);
}

// The listener second is added twice, yet one removal has to be enough to silence it, and the null
// pointer must not be called.
TEST_F(AudioThumbnailImageTest, ListenersAreCalledLastAddedFirstAndOnesRemovedMeanwhileAreSkipped)
{
    std::shared_ptr<AudioThumbnailImage> image = makeImage();
    std::vector<std::string> log;
    CountingListener first(&log, "first");
    CountingListener second(&log, "second");
    CountingListener third(&log, "third");
    image->addListener(&first);
    image->addListener(&second);
    image->addListener(&second);
    image->addListener(nullptr);
    image->addListener(&third);
    // third hears of the change before the others and takes second out while that notice is still
    // under way, so second must be passed over in the same round. The hook runs again at the
    // update, where removing a listener that is already gone must do no harm.
    third.onNotice = [&] { image->removeListener(&second); };

    image->triggerWaveformRefresh();
    EXPECT_EQ(log, (std::vector<std::string> { "third changed", "first changed", "third updated", "first updated" }));
    image->removeListener(&first);
    image->removeListener(&third);
    image->timerCallback();
    EXPECT_EQ(log.size(), 4u);
}

// A refresh may come before the source knows its rate and length. The image then stays on the
// thread and tries again instead of finishing with nothing, and its overview is one pixel wide
// until the real width can be worked out.
TEST_F(AudioThumbnailImageTest, RenderingWaitsUntilRateAndLengthAreKnown)
{
    thumbnail->sampleRate = 0.0;
    thumbnail->length = 0;
    thumbnail->framesFinished = 0;
    thumbnail->finished = false;
    std::shared_ptr<AudioThumbnailImage> image = makeImage();
    image->triggerWaveformRefresh();
    test::runClient(thread, *image, 20);
    EXPECT_EQ(thread.getNumClients(), 1);
    EXPECT_TRUE(thumbnail->draws.empty());
    EXPECT_EQ(image->getOverviewWidth(), 1);

    thumbnail->sampleRate = 44100.0;
    thumbnail->length = threeMinutes;
    test::runClient(thread, *image, 5);
    EXPECT_EQ(image->getOverviewWidth(), 15503);
    EXPECT_TRUE(thumbnail->draws.empty());

    // Only what is finished is drawn, a tile at a time.
    thumbnail->framesFinished = 3 * 1024 * 512 + 100;
    // 1572964 finished frames make 3072 whole columns, which is three tiles. The 100 frames beyond
    // them fill no column, and ten slices must not draw part of a fourth tile while the source is
    // unfinished.
    test::runClient(thread, *image, 10);
    EXPECT_EQ(thumbnail->draws.size(), 3u);
    thumbnail->framesFinished = threeMinutes;
    thumbnail->finished = true;
    test::runTimeSlices(thread, 100);
    EXPECT_EQ(thumbnail->draws.size(), 16u);
}

// Once the source is finished, the image has to make do with the frames there are: 7838000 / 512
// gives 15308 columns. With no length there is nothing to draw, but the finish must still be
// reported, or a listener would wait for ever.
TEST_F(AudioThumbnailImageTest, FinishesWhenTheSourceEndsShortOfItsLengthOrHasNoLength)
{
    struct Case
    {
        std::string name;
        int64_t length;
        int64_t framesFinished;
        size_t draws;
        unsigned long lastWidth;
    };
    const Case cases[] = {
        // The decoded frames stop 100000 frames (195 columns) short of the scanned length: 14 tiles and
        // the 972 columns there are.
        { "short of its length", threeMinutes, threeMinutes - 100000, 15, 972 },
        { "undecodable", 0, 0, 0, 0 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        thumbnail->draws.clear();
        thumbnail->length = c.length;
        thumbnail->framesFinished = c.framesFinished;
        thumbnail->finished = true;
        std::shared_ptr<AudioThumbnailImage> image = makeImage();
        CountingListener listener;
        image->addListener(&listener);
        image->triggerWaveformRefresh();
        // A count below the limit shows that the image gave up the thread by itself rather than
        // being called until the limit was reached.
        EXPECT_LT(test::runTimeSlices(thread, 1000), 1000);
        EXPECT_EQ(thread.getNumClients(), 0);
        ASSERT_EQ(thumbnail->draws.size(), c.draws);
        if (c.draws > 0)
        {
            EXPECT_EQ(thumbnail->draws.back().width, c.lastWidth);
        }
        image->timerCallback();
        EXPECT_EQ(listener.finished, 1);
        image->removeListener(&listener);
    }
}

// The tile shrinks from 1024 columns to 200 pixels, so white ends at x 200 and the tile at x 300.
// The probes at 110 to 290 check start and scale; those at x 50 and y 2 check that nothing lands
// outside the rectangle.
TEST_F(AudioThumbnailImageTest, PaintingScalesTheRequestedTimeRangeIntoTheRectangle)
{
    std::shared_ptr<AudioThumbnailImage> image = makeImage();
    image->triggerWaveformRefresh();
    test::runTimeSlices(thread, 100);

    juce::Image screen(juce::Image::RGB, 400, 60, true, juce::SoftwareImageType());
    juce::Graphics g(screen);
    const double secondsPerColumn = 180.0 / 15503.0;
    // Columns 1024 to 2048 (one tile: lit first half) into 200 pixels at x 100.
    image->drawImageAtTime(g, 100, 5, 200, 50, 1024 * secondsPerColumn, 1024 * secondsPerColumn);
    // A rectangle without width must be accepted and leave the picture as it is.
    image->drawImageAtTime(g, 0, 0, 0, 50, 0.0, 10.0);
    EXPECT_TRUE(screen.getPixelAt(110, 30).getBrightness() > 0.9f);
    EXPECT_TRUE(screen.getPixelAt(190, 30).getBrightness() > 0.9f);
    EXPECT_TRUE(screen.getPixelAt(210, 30).getBrightness() < 0.1f);
    EXPECT_TRUE(screen.getPixelAt(290, 30).getBrightness() < 0.1f);
    EXPECT_TRUE(screen.getPixelAt(50, 30).getBrightness() < 0.1f);
    EXPECT_TRUE(screen.getPixelAt(150, 2).getBrightness() < 0.1f);
}

// With tile files on, each tile is a PNG of its own and the image owns the files: both a new
// refresh and the end of the image delete them.
TEST_F(AudioThumbnailImageTest, TileFilesLandInTheCacheFolderAndGoWithTheImage)
{
    test::TempHome home;
    const fs::path folder = home.cacheHome() / "Orvane" / "Waveforms";
    // Declared outside the block so that the paths can still be checked after the image is
    // destroyed at the block's end.
    std::vector<File> tiles;
    {
        std::shared_ptr<AudioThumbnailImage> image = makeImage(false, true);
        image->triggerWaveformRefresh();
        test::runTimeSlices(thread, 100);
        tiles = image->getTileFiles();
        ASSERT_EQ(tiles.size(), 16u);
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const fs::path path = tiles[i].getFullPathName();
            EXPECT_EQ(path.parent_path(), folder);
            EXPECT_EQ(path.extension(), ".png");
            const juce::Image png = juce::ImageFileFormat::loadFrom(juce::File(path.string()));
            ASSERT_TRUE(png.isValid()) << path;
            EXPECT_EQ(png.getWidth(), i < 15 ? 1024 : 143);
            EXPECT_EQ(png.getHeight(), 100);
            EXPECT_TRUE(png.getPixelAt(10, 50).getBrightness() > 0.9f);
        }
        // The overview is not built from tile files.
        EXPECT_EQ(image->getOverview()->getWidth(), 1);

        // A new refresh replaces the tiles.
        image->triggerWaveformRefresh();
        test::runTimeSlices(thread, 100);
        for (const File& old : tiles)
            EXPECT_FALSE(old.exists());
        // Takes the second set of names, because the check after the block has to look at the
        // files the image still owned when it was destroyed.
        tiles = image->getTileFiles();
        EXPECT_EQ(size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator())), 16u);
    }
    for (const File& tile : tiles)
        EXPECT_FALSE(tile.exists());
    EXPECT_TRUE(fs::is_empty(folder));
}

class MusicWaveform : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }
    test::TempDir folder;
};

// Slices now come from the running thread and ticks from the message loop, so the test can't count
// steps. It waits with limits and then looks at the result.
TEST_F(MusicWaveform, RendersOnTheWaveformThreadAndFinishesOnTheMessageThread)
{
    // Beats, a melody that swells and a noisy hi-hat: something that looks like music.
    const std::string music = "aevalsrc=0.7*sin(2*PI*55*t)*exp(-6*mod(t\\,0.5))"
                              "+0.3*sin(2*PI*(440+110*floor(mod(t\\,2)))*t)*(0.4+0.6*abs(sin(2*PI*0.1*t)))"
                              "+0.15*(2*random(0)-1)*exp(-30*mod(t+0.25\\,0.5)):s=44100:d=20";
    const fs::path file = test::encodeMp3(folder / "music.mp3", music, { "-ac", "2" });
    TimeSliceThread thread("Waveform Thread");
    thread.startThread(1);
    ReferenceCountedObjectPtr<IWaveFormThumbnail> thumbnail(
        WaveFormThumbnail::New(File(file.string()), "audio/mpeg", thread, true, 512, 0).get());
    std::shared_ptr<AudioThumbnailImage> image =
        std::make_shared<AudioThumbnailImage>(thread, thumbnail, false, false, tileWidth);
    CountingListener listener;
    image->addListener(&listener);
    image->triggerWaveformRefresh();
    // The timer's ticks arrive through the message loop, so the wait has to run it; sleeping alone
    // would never bring the finish notice. The limit is 600 rounds of 100 ms, about a minute.
    for (int i = 0; i < 600 && listener.finished == 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(100);
    ASSERT_EQ(listener.finished, 1);
    EXPECT_FALSE(image->isTimerRunning());
    // The source leaves the thread at its next call after finishing.
    for (int i = 0; i < 600 && thread.getNumClients() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(thread.getNumClients(), 0);
    // Three more timer intervals, time enough for a timer left running to send a second finish
    // notice.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    EXPECT_EQ(listener.finished, 1);

    std::shared_ptr<const SimpleGraphics> overview = image->getOverview();
    EXPECT_EQ(overview->getWidth(), int(thumbnail->getLengthInFrames() / 512));
    // Counts columns with at least one painted row; paintedRows gives a negative first row where
    // there is none. Up to a tenth of the columns may stay empty.
    int paintedColumns = 0;
    for (int x = 0; x < overview->getWidth(); ++x)
        paintedColumns += test::paintedRows(*overview, x).first >= 0 ? 1 : 0;
    EXPECT_GT(paintedColumns, overview->getWidth() * 9 / 10);

    const fs::path png = folder / "overview.png";
    ASSERT_TRUE(overview->save(File(png.string())));
    const juce::Image loaded = juce::ImageFileFormat::loadFrom(juce::File(png.string()));
    EXPECT_EQ(loaded.getWidth(), overview->getWidth());
    EXPECT_EQ(loaded.getHeight(), 100);
    // Setting OC_KEEP_WAVEFORM_PNG to a file path keeps a copy of the picture for looking at, as
    // the original lies in a temporary folder.
    if (const char* keep = std::getenv("OC_KEEP_WAVEFORM_PNG"))
        fs::copy_file(png, keep, fs::copy_options::overwrite_existing);

    image->removeListener(&listener);
    image = nullptr;
    thumbnail = nullptr;
    thread.stopThread(-1);
}

} // namespace

} // namespace oc
