/*
 * Counts down to a moment at which the transport is halted, lowering the mixer's fade factor
 * shortly before. setSleepTimer fixes the start, the length and the fade's start; timerCallback
 * then compares the clock with endTime() and either fades and reports or hands over to expire().
 * Without a transport or mixer that step is skipped, while the listeners are still told.
 */
#include "oc_services/providers/oc_SleepTimerProvider.h"

#include "oc_basics/settings/oc_Options.h"

#include <algorithm>

namespace oc
{

namespace
{
constexpr int tickMs = 1000;
} // namespace

SleepTimerProvider::SleepTimerProvider(int fadeOutSeconds, Clock& clock)
    : fadeOutSeconds(std::max(0, fadeOutSeconds)), clock(clock)
{
}

SleepTimerProvider::~SleepTimerProvider()
{
    stopTimer();
}

void SleepTimerProvider::setSleepTimer(const Time& start, int seconds)
{
    if (isTimerRunning())
        stopTimer();
    startTime = start;
    durationSeconds = std::max(0, seconds);
    // Whatever an earlier countdown faded comes back.
    setFadeFactor(1.0f);
    if (seconds <= 0)
    {
        listeners.queue(&Listener::onSleepTimerChanged, 0.0f);
        return;
    }
    // With 600 seconds and a fade of 30 the fade starts 570 seconds in; a countdown shorter than
    // the fade begins it at once.
    fadeStartTime = start + RelativeTime::seconds(std::max(seconds - fadeOutSeconds, 0));
    startTimer(tickMs);
}

void SleepTimerProvider::addListener(Listener* listener, CallQueue* queue)
{
    listeners.add(listener, *queue);
    listeners.call1(listener, &Listener::onSleepTimerChanged, getRemaining(clock.now()));
}

void SleepTimerProvider::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

Time SleepTimerProvider::endTime() const
{
    return startTime + RelativeTime::seconds(durationSeconds);
}

float SleepTimerProvider::getRemaining(const Time& now) const
{
    if (durationSeconds < 1)
        return 0.0f;
    return static_cast<float>(std::max(0.0, (endTime() - now).inSeconds()));
}

void SleepTimerProvider::timerCallback()
{
    const Time now = clock.now();
    if (now < endTime())
    {
        fadeOut(now);
        listeners.queue(&Listener::onSleepTimerChanged, getRemaining(now));
        return;
    }
    expire();
}

void SleepTimerProvider::fadeOut(const Time& now)
{
    if (fadeOutSeconds <= 0 || now <= fadeStartTime)
        return;
    // Halfway through a 30 second fade the factor is 0.5. timerCallback comes here only before the
    // end, so it stays above 0.
    const double faded = (now - fadeStartTime).inSeconds() / fadeOutSeconds;
    setFadeFactor(static_cast<float>(1.0 - faded));
}

void SleepTimerProvider::expire()
{
    if (transport != nullptr)
    {
        if (Options::SleepTimerStopsRecording())
        {
            transport->stop();
            transport->stopRecordingAllTrackSources();
        }
        else
        {
            transport->setPlay(false, false);
        }
    }
    // Restored only after the transport was told to halt, so the faded ending does not turn loud
    // again and later playback has full volume.
    setFadeFactor(1.0f);
    stopTimer();
    durationSeconds = 0;
    listeners.queue(&Listener::onSleepTimerChanged, 0.0f);
}

void SleepTimerProvider::setFadeFactor(float factor)
{
    if (mixer != nullptr)
        mixer->setVolumeFadeFactor(factor);
}

} // namespace oc
