/*
 * Tests the overview with its two handles and the zoomed begin and end views together, without the
 * editor around them. A scripted stream reports lengths and positions on demand, and a recording
 * mixer keeps the seeks and play calls that the views make. Preparing the stream places the
 * handles; dragging a handle moves its zoomed view, and dragging a view moves its handle. A
 * finished drag also starts the preview, so tests check the points, the pixels and the mixer's
 * record. Preparation has to come first, because the handles stay hidden without a length and a
 * rate.
 */
#include "../library/oc_NavigationFixture.h"
#include "oc_WaveformTestKit.h"

#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_engine/waveform/oc_AudioThumbnailImage.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"
#include "oc_juceui/waveform/oc_DraggableWaveComponent.h"
#include "oc_juceui/waveform/oc_PositionableWaveComponent.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

constexpr long viewsRate = 44100;
// On the 800 px overview 200 s make 4 px per second, or 0.25 s per pixel, the scale behind the
// pixel numbers in the tests.
constexpr int64_t viewsTrackFrames = 200 * viewsRate;

// An overview 800 px wide and the two zoomed views in one window, wired as the trim editor wires them,
// over a scripted stream and a mixer that writes down its play calls.
class WaveformViewsTest : public test::NavigationFixture
{
protected:
    WaveformViewsTest()
    {
        thumbnail = WaveFormThumbnail::New(File(), "", thread, true, 512, 0);
        image = std::make_shared<AudioThumbnailImage>(thread, thumbnail, false, false, 1024);
        overview = std::make_unique<PositionableWaveComponent>(*coreView, mixer, stream, *image, thread);
        beginView = std::make_unique<DraggableWaveComponent>(*coreView, mixer, stream, *image);
        endView = std::make_unique<DraggableWaveComponent>(*coreView, mixer, stream, *image);
        auto& markers = overview->getMarkers();
        // Each pair is wired both ways: the view follows the marker's value, and the marker
        // follows what is dragged in the view.
        beginView->setValueToListenTo(markers.getBeginValue());
        markers.beginValueToListenTo(beginView->getDragValue());
        endView->setValueToListenTo(markers.getEndValue());
        // The end view previews from 3 s before its point, so that one hears the track run up to
        // its end.
        endView->setPlayPosOffset(-3.0);
        markers.endValueToListenTo(endView->getDragValue());
        host.addAndMakeVisible(*overview);
        host.addAndMakeVisible(*beginView);
        host.addAndMakeVisible(*endView);
        host.setBounds(0, 0, 800, 220);
        // Keeps the pointer away from the views before the window appears beneath it.
        test::movePointerIntoTheCorner();
        overview->setBounds(0, 0, 800, 100);
        beginView->setBounds(0, 110, 392, 100);
        endView->setBounds(408, 110, 392, 100);
        host.addToDesktop(0);
        host.setVisible(true);
    }
    ~WaveformViewsTest() override
    {
        // The views hold references to the image, and the image was built on the thumbnail, so
        // they go in that order. The thread, the first member declared, outlives them all.
        overview = nullptr;
        beginView = nullptr;
        endView = nullptr;
        image = nullptr;
        thumbnail = nullptr;
    }

    BeginEndMarkerComponent& markers() { return overview->getMarkers(); }
    static int64_t sampleOf(const juce::Value& value) { return static_cast<juce::int64>(value.getValue()); }
    static int64_t seconds(double s) { return static_cast<int64_t>(s * viewsRate); }
    juce::Point<int> centreOf(juce::Component& handle) { return handle.getBounds().getCentre(); }

    TimeSliceThread thread { "Waveform Thread" };
    ReferenceCountedObjectPtr<test::ScriptedStream> stream { new test::ScriptedStream() };
    ReferenceCountedObjectPtr<test::PlayRecordingMixer> mixer { new test::PlayRecordingMixer() };
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail;
    std::shared_ptr<AudioThumbnailImage> image;
    juce::Component host;
    std::unique_ptr<PositionableWaveComponent> overview;
    std::unique_ptr<DraggableWaveComponent> beginView;
    std::unique_ptr<DraggableWaveComponent> endView;
};

TEST_F(WaveformViewsTest, AStreamWithoutLengthKeepsTheHandlesHiddenAndEveryViewAtItsDefaults)
{
    // A missing length and a missing rate are tried separately, since either alone must count as
    // not prepared.
    for (const auto& [length, rate] : std::vector<std::pair<int64_t, long>> { { 0, viewsRate }, { viewsTrackFrames, 0 } })
    {
        SCOPED_TRACE(length);
        stream->prepare(0, length, length, rate);
        EXPECT_FALSE(markers().isVisible());
        EXPECT_EQ(markers().getSampleRate(), 44100.0);
        EXPECT_EQ(markers().getDurationSeconds(), 0.0);
        EXPECT_EQ(overview->getPlayhead().getSampleRate(), 44100.0);
        EXPECT_EQ(overview->getPlayhead().getDurationSeconds(), 0.0);
        for (auto* view : { beginView.get(), endView.get() })
        {
            EXPECT_EQ(view->getSampleRate(), 44100.0);
            EXPECT_EQ(view->getDurationSeconds(), 0.0);
        }
    }
    // A good preparation afterwards shows them.
    stream->prepare(0, viewsTrackFrames, viewsTrackFrames, 48000);
    EXPECT_TRUE(markers().isVisible());
    EXPECT_EQ(beginView->getSampleRate(), 48000.0);
}

TEST_F(WaveformViewsTest, HandlesDraggedToTheEdgesStopInsideTheOverviewFourPixelsIn)
{
    stream->prepare(seconds(20), seconds(180), viewsTrackFrames, viewsRate);
    ASSERT_TRUE(markers().isVisible());
    // 4 px per second: the begin handle's right edge at 80, the end handle's left edge at 720.
    EXPECT_EQ(markers().getBeginHandle().getRight(), 80);
    EXPECT_EQ(markers().getEndHandle().getX(), 720);

    // The handle is 4 px wide and marks the begin with its right edge. Stopped at x = 0, that edge
    // is at 4 px, which is 1 s or 44100 frames. The vertical part of the drag has no effect.
    test::dragThroughPeer(markers().getBeginHandle(), { 2, 50 }, { -300, 80 });
    pumpBriefly();
    EXPECT_EQ(markers().getBeginHandle().getBounds(), juce::Rectangle<int>(0, 0, 4, 100));
    EXPECT_EQ(sampleOf(markers().getBeginValue()), 44100);

    test::dragThroughPeer(markers().getEndHandle(), { 2, 50 }, { 400, -60 });
    pumpBriefly();
    EXPECT_EQ(markers().getEndHandle().getBounds(), juce::Rectangle<int>(796, 0, 4, 100));
    // The end is marked by the handle's left edge, so the furthest point is 796 px * 0.25 = 199 s,
    // one second short of the track's 200 s.
    EXPECT_EQ(sampleOf(markers().getEndValue()), static_cast<int64_t>(796 * 0.25 * viewsRate));
    // The zoomed views follow the handles.
    EXPECT_NEAR(beginView->getPositionSeconds(), 1.0, 1e-9);
    EXPECT_NEAR(endView->getPositionSeconds(), 199.0, 1e-9);

    // The same preparation reported again keeps the user's handles; a new one places them anew.
    stream->prepare(seconds(20), seconds(180), viewsTrackFrames, viewsRate);
    EXPECT_EQ(sampleOf(markers().getBeginValue()), 44100);
    EXPECT_EQ(markers().getEndHandle().getX(), 796);
    stream->prepare(seconds(30), seconds(180), viewsTrackFrames, viewsRate);
    EXPECT_EQ(sampleOf(markers().getBeginValue()), seconds(30));
    EXPECT_EQ(markers().getBeginHandle().getRight(), 120);
    EXPECT_EQ(markers().getEndHandle().getX(), 720);
}

TEST_F(WaveformViewsTest, ReleasingTheEndHandlePlaysTheLastThreeSecondsAndStopsAtTheEnd)
{
    stream->prepare(0, viewsTrackFrames, viewsTrackFrames, viewsRate);
    // From 796 to 40: 10 s.
    test::dragThroughPeer(markers().getEndHandle(), { 2, 50 }, { 2 - 756, 50 });
    pumpBriefly();
    ASSERT_EQ(markers().getEndHandle().getX(), 40);
    EXPECT_EQ(sampleOf(markers().getEndValue()), seconds(10));
    ASSERT_FALSE(mixer->getSeeks().empty());
    // Playback starts 3 s before the new end: 10 - 3 = 7. The drag first pauses the mixer, and the
    // release starts it again.
    EXPECT_EQ(mixer->getSeeks().back(), seconds(7));
    EXPECT_EQ(mixer->getPlays(), std::vector<bool>({ false, true }));

    // Positions reported up to the end keep it playing; the first past it stops it, once.
    stream->playPos(seconds(8));
    stream->playPos(seconds(10) - 1);
    EXPECT_EQ(mixer->getPlays().size(), 2u);
    stream->playPos(seconds(10) + 100);
    // A further position past the end must not add a second stop to the record.
    stream->playPos(seconds(11));
    EXPECT_EQ(mixer->getPlays(), std::vector<bool>({ false, true, false }));
}

TEST_F(WaveformViewsTest, AClickInTheOverviewSeeksThereAndStartsThePreview)
{
    stream->prepare(0, viewsTrackFrames, viewsTrackFrames, viewsRate);
    test::clickThroughPeer(*overview, { 400, 50 });
    ASSERT_EQ(mixer->getSeeks().size(), 1u);
    // The click at 400 px * 0.25 s lands on 100 s.
    EXPECT_EQ(mixer->getSeeks()[0], seconds(100));
    EXPECT_EQ(mixer->getPlays(), std::vector<bool>({ true }));
    // Seeks go through the mixer, which makes them on its audio thread.
    EXPECT_TRUE(stream->seeks.empty());

    // The playhead moves to where the stream reports.
    stream->playPos(seconds(50));
    // 50 s * 4 px puts the cursor at 200. The playhead follows with a delay, hence the wait.
    ASSERT_TRUE(pumpUntil([&] { return overview->getPlayhead().getCursorX() == 200; }));
}

TEST_F(WaveformViewsTest, DraggingTheBeginViewRightMovesTheBeginEarlierByItsSecondsPerPixel)
{
    stream->prepare(seconds(30), seconds(180), viewsTrackFrames, viewsRate);
    beginView->setHorizontalZoom(0.5f);
    stream->play(true);
    pumpBriefly();
    ASSERT_NEAR(beginView->getPositionSeconds(), 30.0, 1e-9);

    test::dragThroughPeer(*beginView, { 200, 50 }, { 250, 50 }, [this] { pumpBriefly(); });
    pumpBriefly();

    // A pixel stands for 512 frames at zoom 1 and for twice that at zoom 0.5. 50 px are thus 51200
    // frames, or about 1.16 s.
    const double moved = 50 * 512.0 / viewsRate / 0.5;
    EXPECT_NEAR(moved, 1.16, 0.005);
    EXPECT_NEAR(beginView->getPositionSeconds(), 30.0 - moved, 1e-6);
    EXPECT_NEAR(static_cast<double>(markers().getBeginValue().getValue()), (30.0 - moved) * viewsRate, 1e-3);
    // The handle follows, and the preview plays from the new point.
    EXPECT_EQ(markers().getBeginHandle().getRight(), juce::roundToIntAccurate((30.0 - moved) * 4));
    ASSERT_FALSE(mixer->getSeeks().empty());
    EXPECT_NEAR(static_cast<double>(mixer->getSeeks().back()), (30.0 - moved) * viewsRate, 1.0);
    EXPECT_EQ(mixer->getPlays(), std::vector<bool>({ false, true }));

    // The end view plays from three seconds before its point.
    test::dragThroughPeer(*endView, { 200, 50 }, { 200, 50 });
    EXPECT_EQ(mixer->getSeeks().back(), seconds(177));
}

} // namespace
} // namespace oc
