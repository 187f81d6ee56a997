#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/events/oc_Timer.h"
#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_services/providers/oc_ISleepTimerTransport.h"

#include <cstdint>

namespace oc
{

// Ends playback after a chosen time, fading the output out over the last fadeOutSeconds. Counts in
// one-second ticks on the message thread; every time is taken from the start, so a late tick only
// shortens what is left.
class SleepTimerProvider : public ReferenceCountedObject, public Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Seconds left, 0 when the timer is off or has just expired.
        virtual void onSleepTimerChanged(float remaining) {}
    };

    // A fade-out of 0 seconds (or less) means none.
    explicit SleepTimerProvider(int fadeOutSeconds, Clock& clock = Clock::system());
    ~SleepTimerProvider() override;

    void setTransport(const ReferenceCountedObjectPtr<ISleepTimerTransport>& newTransport) { transport = newTransport; }
    void setMixer(const ReferenceCountedObjectPtr<IAudioMixer>& newMixer) { mixer = newMixer; }

    // A countdown of seconds from start; 0 or below switches the timer off.
    void setSleepTimer(const Time& start, int seconds);

    // The new listener hears the seconds left, through its queue, before anything else.
    void addListener(Listener* listener, CallQueue* queue);
    void removeListener(Listener* listener);

    void timerCallback() override;

    // Seconds left at the given time; 0 while off.
    float getRemaining(const Time& now) const;

private:
    Time endTime() const;
    void fadeOut(const Time& now);
    void expire();
    void setFadeFactor(float factor);

    const int32_t fadeOutSeconds;
    ReferenceCountedObjectPtr<ISleepTimerTransport> transport;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    int32_t durationSeconds = 0;
    Listeners<Listener> listeners;
    Time startTime;
    Time fadeStartTime;
    Clock& clock;
};

} // namespace oc
