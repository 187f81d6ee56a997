/*
 * Runs a real seek bar in a temporary desktop window against doubles of the playback core, so what
 * goes in and what comes out can both be observed. Track references, prepared regions and play
 * positions enter as transport reports, which reach the bar only once pump() has delivered them.
 * The tests then read the bar's texts, handle and stored position, or call its mouse handlers
 * directly and compare the seeks the mixer double recorded. The usual order is therefore report,
 * pump, then check or press.
 */
#include "oc_PlaybackDoubles.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/nowplaying/oc_SeekBar.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_TempHome.h"
#include "support/oc_TestTrackRef.h"

#include <gtest/gtest.h>

namespace oc::test
{
namespace
{

// Frames per second of the reported tracks, so frame values read as seconds: seekRate * 60 is
// 2,646,000 frames and shows as 01:00.
constexpr long seekRate = 44100;

class CountingSeekBar : public SeekBar
{
public:
    using SeekBar::SeekBar;
    // Counts before forwarding, so a test can tell whether a report led to a repaint while the bar
    // still draws itself normally.
    void paint(juce::Graphics& g) override
    {
        ++paints;
        SeekBar::paint(g);
    }
    int paints = 0;
};

class SeekBarTest : public ::testing::Test
{
protected:
    // Options and the default look and feel are global and are set before the components that are
    // built on them. The final pump delivers whatever open() queued, so tests start from a settled
    // bar.
    SeekBarTest()
    {
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // The factory ignores what it is offered and returns the fixture's own core, so the bar
        // talks to the same transport and mixer doubles the tests inspect.
        coreView = std::make_unique<CoreView>(
            nullptr, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                            ReferenceCountedObjectPtr<LogProvider>, ReferenceCountedObjectPtr<VoteProvider>,
                            ReferenceCountedObjectPtr<IAudioMixer>) { return ReferenceCountedObjectPtr<IOVCore>(core.get()); });
        bar = std::make_unique<CountingSeekBar>(*coreView);
        bar->setBounds(20, 20, 300, 20);
        // JUCE paints a component only through a native window, so the paint counter depends on
        // this.
        bar->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        bar->setVisible(true);
        bar->open();
        pump();
    }
    // Takes down in reverse order: the bar leaves its transport first, then calls still queued run
    // while the core view exists. The default look and feel is cleared here because the theme
    // member is destroyed after this body.
    ~SeekBarTest() override
    {
        bar->aboutToClose();
        bar.reset();
        coreView->flush();
        coreView.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
    }

    void pump()
    {
        // A flush may post messages and a message may queue further calls, so one round is not
        // enough; each round flushes, then dispatches for 10 ms.
        for (int i = 0; i < 5; ++i)
        {
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
    }

    PostingTransport& transport() { return *core->transport; }
    SeekingMixer& mixer() { return *core->mixer; }

    static ReferenceCountedObjectPtr<ITrackRef> newRef()
    {
        return ReferenceCountedObjectPtr<ITrackRef>(new TestTrackRef(nullptr));
    }

    // Reports the reference before the region, because the bar ignores a prepared report for a
    // reference that isn't its current one.
    void prepare(const ReferenceCountedObjectPtr<ITrackRef>& ref, int64_t in, int64_t out, int64_t length)
    {
        transport().reportCurrentTrackRef(ref);
        transport().reportPrepared(ref, in, out, length, seekRate);
        pump();
    }

    // x is in the bar's own coordinates, and y is fixed at the middle of its 20 pixel height.
    juce::MouseEvent mouseAt(int x, bool dragged = false)
    {
        const juce::Point<float> position(static_cast<float>(x), 10.0f);
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                0.0f, bar.get(), bar.get(), now, position, now, 1, dragged);
    }
    void press(int x)
    {
        bar->mouseDown(mouseAt(x));
        bar->mouseUp(mouseAt(x));
    }
    // Keeps the order of the seeks and drops their references.
    std::vector<int64_t> seekFrames()
    {
        std::vector<int64_t> frames;
        for (const auto& seek : mixer().getSeeks())
            frames.push_back(seek.second);
        return frames;
    }

    TempHome home;
    OVLookAndFeel theme;
    ReferenceCountedObjectPtr<PlaybackCore> core { new PlaybackCore() };
    std::unique_ptr<CoreView> coreView;
    std::unique_ptr<CountingSeekBar> bar;
};

// A press seeks only after a prepared report with the current reference and a length above zero.
TEST_F(SeekBarTest, ShowsPlaceholdersAndTakesNoPressUntilTheTrackIsPrepared)
{
    EXPECT_EQ(core->transport->calls.snapshot(), std::vector<std::string> { "addTransportListener" });
    EXPECT_EQ(bar->getLeftText(), "00:00");
    EXPECT_EQ(bar->getRightText(), "--:--");
    // A negative centre stands for having no handle position yet.
    EXPECT_LT(bar->getHandleCentre(), 0.0f);
    const auto ref = newRef();
    transport().reportCurrentTrackRef(ref);
    // A report for another reference and one without length change nothing.
    transport().reportPrepared(newRef(), 0, seekRate * 60, seekRate * 60, seekRate);
    transport().reportPrepared(ref, 0, seekRate * 60, 0, seekRate);
    pump();
    EXPECT_EQ(bar->getLength(), 0);
    press(200);
    EXPECT_TRUE(mixer().getSeeks().empty());

    transport().reportPrepared(ref, 0, seekRate * 60, seekRate * 60, seekRate);
    pump();
    EXPECT_EQ(bar->getRightText(), "01:00");
    press(200);
    ASSERT_EQ(mixer().getSeeks().size(), 1u);
    EXPECT_EQ(mixer().getSeeks()[0].first, ref);
}

TEST_F(SeekBarTest, ATrimmedTrackCountsFromItsInFrameAndSeeksOnlyWithinItsRegion)
{
    const auto ref = newRef();
    const int64_t in = seekRate * 10, out = seekRate * 70, length = seekRate * 100;
    prepare(ref, in, out, length);
    EXPECT_EQ(bar->getDuration(), 60);
    EXPECT_EQ(bar->getRightText(), "01:00");
    // The left text is the position minus the in frame, so the in frame itself reads 00:00.
    transport().reportPosition(ref, in);
    pump();
    EXPECT_EQ(bar->getLeftText(), "00:00");
    transport().reportPosition(ref, in + seekRate * 5);
    pump();
    EXPECT_EQ(bar->getLeftText(), "00:05");

    // Left of the in frame's place, at the far right, and then at the stored position.
    press(static_cast<int>(bar->getBarLeft()) + 1);
    // The right edge is held to the last frame of the region: out - 1 is 3,086,999. The later
    // press at 0 is held to the in frame, 441,000, which is already the stored position, so it
    // adds no third seek.
    press(bar->getWidth());
    transport().reportPosition(ref, in);
    pump();
    press(0);
    EXPECT_EQ(seekFrames(), (std::vector<int64_t> { in, out - 1 }));
}

// The track's own time, never more than its length: a position past its out point shows the length.
TEST_F(SeekBarTest, APositionPastTheOutPointShowsTheTracksLength)
{
    const auto ref = newRef();
    const int64_t in = seekRate * 5, out = seekRate * 24, length = seekRate * 40;
    prepare(ref, in, out, length);
    EXPECT_EQ(bar->getRightText(), "00:19");
    // Second 29 less the 5 seconds before the in frame would be 24, which is capped at the
    // region's 19.
    transport().reportPosition(ref, seekRate * 29);
    pump();
    EXPECT_EQ(bar->getLeftText(), "00:19");
    transport().reportPosition(ref, in + seekRate * 18);
    pump();
    EXPECT_EQ(bar->getLeftText(), "00:18");
}

TEST_F(SeekBarTest, AReportWithinTheSameSecondNeitherStoresNorRepaints)
{
    const auto ref = newRef();
    prepare(ref, 0, seekRate * 60, seekRate * 60);
    transport().reportPosition(ref, seekRate * 5 + 10);
    pump();
    const float handle = bar->getHandleCentre();
    const int paints = bar->paints;
    // Frames 220,510 and 250,500 both fall in second 5, so the first stays stored; second 6 begins
    // at 264,600 and is taken.
    transport().reportPosition(ref, seekRate * 5 + 30000);
    pump();
    EXPECT_EQ(bar->getPlayPosition(), seekRate * 5 + 10);
    EXPECT_EQ(bar->getHandleCentre(), handle);
    EXPECT_EQ(bar->paints, paints);
    transport().reportPosition(ref, seekRate * 6);
    pump();
    EXPECT_EQ(bar->getPlayPosition(), seekRate * 6);
    EXPECT_GT(bar->paints, paints);
}

TEST_F(SeekBarTest, ATrackChangeDuringADragStopsSeekingUntilTheNextPress)
{
    const auto first = newRef();
    const auto second = newRef();
    prepare(first, 0, seekRate * 60, seekRate * 60);
    // Only the button going down, which seeks at once; it stays held while the track changes
    // underneath it.
    bar->mouseDown(mouseAt(100));
    ASSERT_EQ(mixer().getSeeks().size(), 1u);
    prepare(second, 0, seekRate * 60, seekRate * 60);
    bar->mouseDrag(mouseAt(150, true));
    bar->mouseDrag(mouseAt(180, true));
    EXPECT_EQ(mixer().getSeeks().size(), 1u);
    bar->mouseUp(mouseAt(180));
    // A fresh press ends the block: press and drag each seek, now with the second reference and in
    // rising order.
    bar->mouseDown(mouseAt(120));
    bar->mouseDrag(mouseAt(140, true));
    bar->mouseUp(mouseAt(140));
    const auto seeks = mixer().getSeeks();
    ASSERT_EQ(seeks.size(), 3u);
    EXPECT_EQ(seeks[1].first, second);
    EXPECT_EQ(seeks[2].first, second);
    EXPECT_LT(seeks[1].second, seeks[2].second);
}

TEST_F(SeekBarTest, LongRecordingsKeepTheirFramesAndShowHours)
{
    const auto ref = newRef();
    // About 8.59 billion frames, some 54 hours, which needs 64 bits. The cast comes before the
    // shift because a plain int can't be shifted that far.
    const int64_t length = int64_t(1) << 33;
    prepare(ref, 0, length, length);
    const float leftBefore = bar->getBarLeft();
    transport().reportPosition(ref, seekRate * 3600);
    pump();
    EXPECT_EQ(bar->getLeftText(), "1:00:00");
    // The hour text is wider than 00:00, so the bar's left end gives way to it.
    EXPECT_GT(bar->getBarLeft(), leftBefore);
    press(bar->getWidth());
    EXPECT_EQ(seekFrames(), (std::vector<int64_t> { length - 1 }));
    EXPECT_GT(length - 1, int64_t(1) << 31);
}

TEST_F(SeekBarTest, ABarWithoutRoomForItsTrackTakesNoPress)
{
    const auto ref = newRef();
    prepare(ref, 0, seekRate * 60, seekRate * 60);
    // At 60 pixels the two time texts leave no span between them to map a press onto a frame.
    bar->setSize(60, 20);
    EXPECT_LE(bar->getBarRight() - bar->getBarLeft(), 0.0f);
    press(30);
    press(0);
    EXPECT_TRUE(mixer().getSeeks().empty());
}

TEST_F(SeekBarTest, ClosingLeavesTheTransportItRegisteredWith)
{
    // Opening again takes no second transport and closing again removes no second listener. A bar
    // that was never opened has nothing to remove, so the call count stays at 2.
    bar->open();
    EXPECT_EQ(core->transportHandOuts, 1);
    bar->aboutToClose();
    bar->aboutToClose();
    EXPECT_EQ(core->transport->calls.snapshot(),
              (std::vector<std::string> { "addTransportListener", "removeTransportListener" }));
    SeekBar unopened(*coreView);
    unopened.aboutToClose();
    EXPECT_EQ(core->transport->calls.snapshot().size(), 2u);
}

} // namespace
} // namespace oc::test
