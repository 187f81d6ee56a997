/*
 * Runs the sleep timer's countdown against a hand-moved clock, a fake transport and a fake mixer.
 * A test starts a countdown, moves the clock, calls the timer callback itself and then looks at
 * three results: the remaining seconds told to listeners, the fade factors given to the mixer and
 * the calls made on the transport. Listener values pass through a call queue, so they are read
 * after it has been synchronized. The last test leaves the ticking to the real message loop and
 * the system clock.
 */
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeTransport.h"
#include "support/oc_ManualClock.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <string>
#include <vector>

namespace oc
{

namespace
{
class RemainingRecorder : public SleepTimerProvider::Listener
{
public:
    void onSleepTimerChanged(float remaining) override { values.push_back(remaining); }
    std::vector<float> values;
};

// Holds a timer with a 60 second fade, already connected to the fakes. Its recorder and mixer
// start out empty, so the values a test sees come from its own steps.
class SleepTimerTest : public ::testing::Test
{
protected:
    SleepTimerTest()
    {
        timer = new SleepTimerProvider(60, clock);
        timer->setTransport(transport);
        timer->setMixer(mixer);
        timer->addListener(&recorder, &queue);
        // Adding a listener already queues a first value for it. That call has to run before the
        // clear below, or it would turn up in the test's values.
        queue.synchronize();
        recorder.values.clear();
        mixer->clear();
    }

    ~SleepTimerTest() override
    {
        timer->removeListener(&recorder);
        timer = nullptr;
        // The option is global and outlives the fixture. Without the reset, a later test would
        // stop recordings as well.
        Options::SleepTimerStopsRecording(false);
    }

    // Ticks once a second until the given second after the start, or until the timer has stopped.
    void tickUntil(int second)
    {
        // The seconds count from the latest startCountdown, not from the previous call:
        // tickUntil(870) after tickUntil(841) makes 29 ticks. An expired timer ends the loop
        // early.
        while (timer->isTimerRunning() && (clock.now() - start).inSeconds() < second)
        {
            clock.advance(1000);
            timer->timerCallback();
        }
        queue.synchronize();
    }

    void startCountdown(int seconds)
    {
        // Kept for tickUntil, which measures from here. A second countdown within a test therefore
        // starts again at second 0.
        start = clock.now();
        timer->setSleepTimer(start, seconds);
        queue.synchronize();
    }

    std::vector<std::string> transportCalls() { return transport->calls.snapshot(); }

    test::ManualClock clock;
    ManualCallQueue queue { "Sleep Timer Listeners" };
    ReferenceCountedObjectPtr<test::FakeTransport> transport { new test::FakeTransport() };
    ReferenceCountedObjectPtr<test::FakeAudioMixer> mixer { new test::FakeAudioMixer() };
    ReferenceCountedObjectPtr<SleepTimerProvider> timer;
    RemainingRecorder recorder;
    Time start;
};
} // namespace

TEST_F(SleepTimerTest, SwitchingOffWhileIdleOnlyTellsTheListenersZero)
{
    startCountdown(0);
    EXPECT_EQ(recorder.values, std::vector<float>({ 0.0f }));
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_TRUE(transportCalls().empty());
    // Holds for an empty list too: the mixer may be set to full volume or not be touched at all.
    for (float factor : mixer->getFadeFactors())
        EXPECT_EQ(factor, 1.0f);
}

TEST_F(SleepTimerTest, FifteenMinutesFadeOverTheLastMinuteAndSwitchPlaybackOff)
{
    startCountdown(900);
    EXPECT_TRUE(timer->isTimerRunning());
    EXPECT_EQ(timer->getTimerInterval(), 1000);
    EXPECT_EQ(mixer->getFadeFactors(), std::vector<float>({ 1.0f })); // an earlier fade ends

    tickUntil(840);
    EXPECT_EQ(mixer->getFadeFactors(), std::vector<float>({ 1.0f })) << "no fade before 840 s";
    // Starting a countdown tells the listeners nothing, so 840 ticks give 840 values, from 899
    // down to 60.
    ASSERT_EQ(recorder.values.size(), 840u);
    EXPECT_FLOAT_EQ(recorder.values.front(), 899.0f);
    EXPECT_FLOAT_EQ(recorder.values.back(), 60.0f);

    tickUntil(841);
    // At 841 s there are 59 s left, and 59/60 is one step below full volume. At 870 s it is 30/60,
    // and at 899 s 1/60.
    EXPECT_NEAR(mixer->lastFadeFactor(), 1.0f - 1.0f / 60.0f, 1e-4);
    tickUntil(870);
    EXPECT_NEAR(mixer->lastFadeFactor(), 0.5f, 1e-4);
    tickUntil(899);
    EXPECT_NEAR(mixer->lastFadeFactor(), 1.0f / 60.0f, 1e-4);
    EXPECT_TRUE(transportCalls().empty());

    tickUntil(900);
    EXPECT_EQ(transportCalls(), std::vector<std::string>({ "setPlay(false, false)" }));
    // Once playback is off the factor returns to 1, so that the next playback is not silent.
    EXPECT_EQ(mixer->lastFadeFactor(), 1.0f);
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_EQ(recorder.values.back(), 0.0f);
    EXPECT_EQ(timer->getRemaining(clock.now()), 0.0f);
}

TEST_F(SleepTimerTest, WithStopsRecordingItStopsPlaybackAndThenEveryRecording)
{
    Options::SleepTimerStopsRecording(true);
    startCountdown(900);
    tickUntil(900);
    // With the option set, stop() takes the place of setPlay(false, false), and the recordings end
    // after it.
    EXPECT_EQ(transportCalls(), std::vector<std::string>({ "stop()", "stopRecordingAllTrackSources()" }));
    EXPECT_EQ(mixer->lastFadeFactor(), 1.0f);
}

TEST_F(SleepTimerTest, SwitchedOffDuringTheFadeTheVolumeIsBackAtOnce)
{
    startCountdown(900);
    tickUntil(880);
    // Makes sure the fade is well under way: 20 s are left, so the factor is about 0.33.
    ASSERT_LT(mixer->lastFadeFactor(), 0.7f);
    timer->setSleepTimer(clock.now(), 0);
    queue.synchronize();
    EXPECT_EQ(mixer->lastFadeFactor(), 1.0f);
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_EQ(recorder.values.back(), 0.0f);
    EXPECT_TRUE(transportCalls().empty());
}

TEST_F(SleepTimerTest, FifteenMinutesSetDuringTheFadeOfThirtyStartOver)
{
    startCountdown(1800);
    tickUntil(1770);
    ASSERT_NEAR(mixer->lastFadeFactor(), 0.5f, 1e-4);

    // The new countdown begins at second 1770 of the old one, which had 30 s left. The end of the
    // old one would fall at second 30 of the new one, well before the check at 899.
    startCountdown(900);
    EXPECT_EQ(mixer->lastFadeFactor(), 1.0f);
    tickUntil(1);
    EXPECT_FLOAT_EQ(recorder.values.back(), 899.0f);
    EXPECT_EQ(mixer->lastFadeFactor(), 1.0f);
    tickUntil(899);
    EXPECT_TRUE(transportCalls().empty()) << "the first countdown's end is gone";
    tickUntil(900);
    EXPECT_EQ(transportCalls(), std::vector<std::string>({ "setPlay(false, false)" }));
}

TEST_F(SleepTimerTest, ACountdownShorterThanTheFadeFadesFromTheFirstTick)
{
    startCountdown(30);
    tickUntil(1);
    // The fade keeps its slope of 1/60 a second and starts from full volume. It does not jump to
    // 29/60, the share of the fade that is left.
    EXPECT_NEAR(mixer->lastFadeFactor(), 1.0f - 1.0f / 60.0f, 1e-4);
    tickUntil(29);
    // 29 steps of 1/60 give about 0.517, which lies within the tolerance. At the end the volume is
    // therefore cut from about half.
    EXPECT_NEAR(mixer->lastFadeFactor(), 0.5f, 0.02f);
    tickUntil(30);
    EXPECT_EQ(transportCalls(), std::vector<std::string>({ "setPlay(false, false)" }));
    EXPECT_EQ(mixer->lastFadeFactor(), 1.0f);
}

TEST_F(SleepTimerTest, AListenerAddedWithTenMinutesLeftHearsThemBeforeAnyTick)
{
    startCountdown(900);
    tickUntil(300);

    RemainingRecorder late;
    ManualCallQueue lateQueue("Late Listener");
    timer->addListener(&late, &lateQueue);
    lateQueue.synchronize();
    ASSERT_EQ(late.values.size(), 1u);
    // The value is worked out when the listener is added: 900 s less the 300 s gone. The clock has
    // not moved since the last tick.
    EXPECT_NEAR(late.values[0], 600.0f, 1e-3);

    tickUntil(301);
    lateQueue.synchronize();
    EXPECT_EQ(late.values.size(), 2u);
    EXPECT_FLOAT_EQ(late.values.back(), 599.0f);
    timer->removeListener(&late);
}

TEST_F(SleepTimerTest, ALateTickCountsFromTheStart)
{
    startCountdown(900);
    // A single tick after 500 s reports 400 s left. The remaining time comes from the clock, so
    // ticks that were missed do not lengthen the countdown.
    clock.advance(500 * 1000);
    timer->timerCallback();
    queue.synchronize();
    EXPECT_FLOAT_EQ(recorder.values.back(), 400.0f);
    clock.advance(400 * 1000);
    timer->timerCallback();
    EXPECT_EQ(transportCalls(), std::vector<std::string>({ "setPlay(false, false)" }));
}

TEST(SleepTimerWithoutFade, NoFadeOutMeansFullVolumeUntilTheEnd)
{
    test::ManualClock clock;
    ReferenceCountedObjectPtr<test::FakeTransport> transport(new test::FakeTransport());
    ReferenceCountedObjectPtr<test::FakeAudioMixer> mixer(new test::FakeAudioMixer());
    // A fade length of 0 has to work as no fade at all, without the factor ever leaving 1.
    ReferenceCountedObjectPtr<SleepTimerProvider> timer(new SleepTimerProvider(0, clock));
    timer->setTransport(transport);
    timer->setMixer(mixer);
    timer->setSleepTimer(clock.now(), 60);
    while (timer->isTimerRunning())
    {
        clock.advance(1000);
        timer->timerCallback();
    }
    for (float factor : mixer->getFadeFactors())
        EXPECT_EQ(factor, 1.0f);
    EXPECT_EQ(transport->calls.snapshot(), std::vector<std::string>({ "setPlay(false, false)" }));
}

// Transport and mixer are optional: neither is set here, and expiry still has to stop the timer
// and report 0.
TEST(SleepTimerWithoutFade, WithoutTransportAndMixerExpiryOnlyTellsTheListeners)
{
    test::ManualClock clock;
    ReferenceCountedObjectPtr<SleepTimerProvider> timer(new SleepTimerProvider(60, clock));
    RemainingRecorder recorder;
    ManualCallQueue queue("Listeners");
    timer->addListener(&recorder, &queue);
    timer->setSleepTimer(clock.now(), 2);
    clock.advance(2000);
    timer->timerCallback();
    queue.synchronize();
    EXPECT_FALSE(timer->isTimerRunning());
    ASSERT_FALSE(recorder.values.empty());
    EXPECT_EQ(recorder.values.back(), 0.0f);
    timer->removeListener(&recorder);
}

} // namespace oc

namespace oc
{

// The countdown runs on the program's message-thread timer and the system clock.
TEST(SleepTimerOnTheMessageLoop, ATwoSecondCountdownExpiresThroughTheTimer)
{
    ReferenceCountedObjectPtr<test::FakeTransport> transport(new test::FakeTransport());
    ReferenceCountedObjectPtr<SleepTimerProvider> timer(new SleepTimerProvider(60));
    timer->setTransport(transport);
    RemainingRecorder recorder;
    ManualCallQueue queue("Listeners");
    timer->addListener(&recorder, &queue);
    timer->setSleepTimer(Time::getCurrentTime(), 2);

    // The 30 s limit keeps a timer that never fires from hanging the run; the check after the loop
    // then fails.
    const auto deadline = Time::getMillisecondCounter() + 30000;
    // The timer callback is delivered by the message loop, so the test has to dispatch messages
    // itself, in slices of 20 ms.
    while (timer->isTimerRunning() && Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    queue.synchronize();

    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_EQ(transport->calls.snapshot(), std::vector<std::string>({ "setPlay(false, false)" }));
    ASSERT_FALSE(recorder.values.empty());
    EXPECT_EQ(recorder.values.back(), 0.0f);
    timer->removeListener(&recorder);
}

} // namespace oc
