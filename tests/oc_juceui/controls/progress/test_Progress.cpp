/*
 * Tests a loading bar, a progress wheel, a button that sums up the state of several streams, and
 * the ring shown while playback is buffering. Time is replaced by direct calls: the loading bar
 * gets its timer callbacks by id, and the ring gets its timeslices as numbers. Animations are
 * ended through the desktop's shared animator, so widths can be read at once. The stream button is
 * fed a map of sources, which the test changes between updates.
 */
#include "../buttons/oc_ButtonTestSupport.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_juceui/controls/progress/oc_LoadingBar.h"
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <gtest/gtest.h>

namespace oc
{
namespace
{

// Timers are driven by hand, so the tests do not depend on the clock.
void fire(LoadingBar& bar, int id)
{
    // The tests that use this do not run the message loop, so a timer the bar has started does not
    // call back in between.
    bar.timerCallback(id);
}

TEST(LoadingBar, RequestFinishedWithin250MsNeverShowsTheBar)
{
    LoadingBar bar;
    bar.setSize(300, 3);
    bar.requestStarted();
    bar.requestFinished();
    // The start timer has not fired, so the bar stays hidden. Both counters are back at 0 and not
    // at 1, because no request is left open.
    EXPECT_FALSE(bar.isActive());
    EXPECT_EQ(bar.getStartedCount(), 0);
    EXPECT_EQ(bar.getFinishedCount(), 0);
    EXPECT_EQ(bar.getBar().getWidth(), 0);
}

TEST(LoadingBar, OverlappingRequestsShowTheFinishedShareThenRunToTheEnd)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    LoadingBar bar;
    bar.setSize(300, 3);
    for (int i = 0; i < 3; ++i)
        bar.requestStarted();
    fire(bar, LoadingBar::startTimerId);
    EXPECT_TRUE(bar.isActive());
    EXPECT_FLOAT_EQ(bar.getPosition(), 0.02f);
    fire(bar, LoadingBar::incrementTimerId);
    // One step moves the bar on from 0.02 by 0.03 to 0.05, hence a range and not a single value.
    // The 1e-6 allows for float rounding.
    EXPECT_GE(bar.getPosition(), 0.05f - 1e-6f);
    EXPECT_LE(bar.getPosition(), 0.07f + 1e-6f);
    bar.requestFinished();
    // One of three requests is done, so the bar jumps to a third, which is 100 of its 300 pixels.
    EXPECT_FLOAT_EQ(bar.getPosition(), 1.0f / 3.0f);
    // Passing true moves the animated components to their final bounds, so the width can be
    // checked without waiting.
    animator.cancelAllAnimations(true);
    EXPECT_EQ(bar.getBar().getWidth(), 100);
    bar.requestFinished();
    bar.requestFinished();
    animator.cancelAllAnimations(true);
    EXPECT_EQ(bar.getBar().getWidth(), 300);
    // The counters start afresh as soon as the last request is done, while the bar stays at full
    // width until the complete timer fires.
    EXPECT_EQ(bar.getStartedCount(), 0);
    fire(bar, LoadingBar::completeTimerId);
    EXPECT_FALSE(bar.isActive());
    EXPECT_EQ(bar.getBar().getWidth(), 0);
}

TEST(LoadingBar, NewRequestCancelsThePendingHideOnceItsOwnDelayPassed)
{
    auto& animator = juce::Desktop::getInstance().getAnimator();
    LoadingBar bar;
    bar.setSize(300, 3);
    bar.requestStarted();
    fire(bar, LoadingBar::startTimerId);
    bar.requestFinished();
    EXPECT_TRUE(bar.isTimerRunning(LoadingBar::completeTimerId));
    // The hide stays pending at this point. It is dropped when the start timer of the new request
    // fires, so a request that ends before that does not hold up the hiding.
    bar.requestStarted();
    EXPECT_TRUE(bar.isTimerRunning(LoadingBar::completeTimerId));
    fire(bar, LoadingBar::startTimerId);
    EXPECT_FALSE(bar.isTimerRunning(LoadingBar::completeTimerId));
    EXPECT_TRUE(bar.isActive());
    fire(bar, LoadingBar::incrementTimerId);
    animator.cancelAllAnimations(true);
    // The bar does not fall back for the new request, although that one is still open.
    EXPECT_EQ(bar.getBar().getWidth(), 300);
    bar.requestFinished();
    animator.cancelAllAnimations(true);
}

TEST(LoadingBar, CreepsNoFurtherThanTheEnd)
{
    LoadingBar bar;
    bar.setSize(300, 3);
    bar.requestStarted();
    fire(bar, LoadingBar::startTimerId);
    for (int i = 0; i < 2000; ++i)
        fire(bar, LoadingBar::incrementTimerId);
    // Creeping brings the bar close to the end but not onto it, even after 2000 steps. The last
    // bit is left to requestFinished.
    EXPECT_LT(bar.getPosition(), 1.0f);
    EXPECT_GE(bar.getPosition(), 0.99f - 1e-4f);
    juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
}

TEST(ProgressWheel, RunsItsTimerOnlyWhileVisible)
{
    ProgressWheel wheel;
    // The wheel has neither a parent nor a window here, so its own visible flag is enough to start
    // and stop the timer.
    wheel.setVisible(true);
    EXPECT_TRUE(wheel.isTimerRunning());
    wheel.setVisible(false);
    EXPECT_FALSE(wheel.isTimerRunning());
}

IStreamManager::ActiveTrackSource entry(ReferenceCountedObjectPtr<OVTrackSource> source, IStreamManager::State state,
                                        bool live)
{
    IStreamManager::ActiveTrackSource e;
    // The pointer came in by value, so moving it hands this reference to the entry while the
    // caller keeps its own.
    e.trackSource = std::move(source);
    e.state = state;
    e.live = live;
    return e;
}

class Station : public OVTrackSource
{
public:
    Station() : OVTrackSource(NodeKind::radioStation, "station", "", "") {}
    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& split) const override
    {
        tracksOnly = live = split = false;
    }
};

TEST(StreamingStateButton, ShowsTheWorstStateInTheRecordingColours)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    StreamingStateButton button("streaming");
    button.setSize(24, 24);
    ReferenceCountedObjectPtr<OVTrackSource> recorded(new Station());
    ReferenceCountedObjectPtr<OVTrackSource> live(new Station());
    ReferenceCountedObjectPtr<OVTrackSource> low(new Station());
    IStreamManager::StreamManagerState state;
    // The map is keyed by the plain pointer, and the entry's counted pointer keeps the source
    // alive.
    state.activeTrackSources[recorded.get()] = entry(recorded, IStreamManager::Active, false);
    state.activeTrackSources[live.get()] = entry(live, IStreamManager::Active, true);
    button.update(state);
    EXPECT_EQ(button.getShownState(), IStreamManager::Active);
    // A single entry that is not live is enough to show recording, even next to a live one.
    EXPECT_TRUE(button.isShowingRecording());
    EXPECT_EQ(button.getButton().getTooltip(), Resources::JuceTranslate("Recording"));

    state.activeTrackSources[low.get()] = entry(low, IStreamManager::StorageLow, true);
    button.update(state);
    // The low-storage entry is live itself, yet it decides the shown state. Recording still comes
    // from the first entry.
    EXPECT_EQ(button.getShownState(), IStreamManager::StorageLow);
    EXPECT_TRUE(button.isShowingRecording());
    EXPECT_EQ(button.getButton().getTooltip(), Resources::JuceTranslate("Storage Low Desc"));

    // A stopped entry counts not at all.
    state.activeTrackSources[low.get()].state = IStreamManager::Stopped;
    state.activeTrackSources[recorded.get()].state = IStreamManager::Stopped;
    button.update(state);
    // With two entries stopped, the live one is left, which gives Active without recording.
    EXPECT_EQ(button.getShownState(), IStreamManager::Active);
    EXPECT_FALSE(button.isShowingRecording());
}

TEST(StreamingStateButton, EmptyMapShowsActiveWithoutRecordingAndRepeatsChangeNothing)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    StreamingStateButton button("streaming");
    button.setSize(24, 24);
    button.update({});
    EXPECT_EQ(button.getShownState(), IStreamManager::Active);
    EXPECT_FALSE(button.isShowingRecording());
    juce::Drawable* shown = button.getButton().getNormalImage();
    button.update({});
    // The same drawable pointer after a second equal update shows that the icon was not set anew.
    EXPECT_EQ(button.getButton().getNormalImage(), shown);
    int size = 0;
    EXPECT_TRUE(button.getItemSize(28, false, size));
    EXPECT_EQ(size, 28);
}

TEST(BufferingRing, SwitchingOnTwiceStartsOneTimerAndOffResetsTheAngle)
{
    OVLookAndFeel theme;
    test::DefaultTheme installed(theme);
    PlayPauseButton playPause("play");
    StreamingStateButton streaming("streaming");
    playPause.setPlaybackIsBuffering(true);
    playPause.setPlaybackIsBuffering(true);
    EXPECT_TRUE(playPause.isTimerRunning());
    EXPECT_EQ(playPause.getTimerInterval(), 20);
    streaming.setPlaybackIsBuffering(true);
    // Feeds in time by hand, so the angle has moved on before switching off puts it back to
    // exactly 0.
    streaming.useTimeslice(500);
    EXPECT_GT(streaming.getAngle(), 0.0);
    streaming.setPlaybackIsBuffering(false);
    EXPECT_FALSE(streaming.isTimerRunning());
    EXPECT_EQ(streaming.getAngle(), 0.0);
    playPause.setPlaybackIsBuffering(false);
    EXPECT_EQ(playPause.getAngle(), 0.0);
}

TEST(BufferingRing, EasesFromZeroThroughHalfToOneAndSwingsBack)
{
    StreamingStateButton button("streaming");
    EXPECT_DOUBLE_EQ(button.timeToDistance(0.0), 0.0);
    EXPECT_DOUBLE_EQ(button.timeToDistance(0.5), 0.5);
    EXPECT_DOUBLE_EQ(button.timeToDistance(1.0), 1.0);
    // A tenth of the time covers less than a tenth of the way, so the movement starts slowly.
    EXPECT_LT(button.timeToDistance(0.1), 0.1);
    button.useTimeslice(2500);
    EXPECT_DOUBLE_EQ(button.getAngle(), 720.0);
    // Time adds up over the calls: the first 2500 brings the angle to 720, and the next 1000
    // brings it half way back, to 360.
    button.useTimeslice(1000);
    EXPECT_DOUBLE_EQ(button.getAngle(), 360.0);
}

} // namespace
} // namespace oc
