#pragma once

namespace oc
{

// Calls timerCallback() on the message thread at a repeating interval, driven by the one shared
// "Orvane Timer" thread. Timers may be started and stopped on any thread, also from their own callback.
class Timer
{
public:
    Timer() noexcept = default;
    // A copy starts stopped.
    Timer(const Timer&) noexcept {}
    Timer& operator=(const Timer&) = delete;
    virtual ~Timer();

    virtual void timerCallback() = 0;

    // Starts, or restarts with a new interval; 0 or less means every millisecond.
    void startTimer(int intervalMs);
    // 1000 / hz ms; 0 or less stops.
    void startTimerHz(int hz);
    // A callback already running finishes.
    void stopTimer();

    bool isTimerRunning() const;
    int getTimerInterval() const;

    // Calls every due timer now, on the calling thread.
    static void callPendingTimersSynchronously();

    class TimerThread;

private:
    friend class TimerThread;

    int countdownMs = 0;
    int periodMs = 0; // 0 while stopped
    Timer* previous = nullptr;
    Timer* next = nullptr;
};

} // namespace oc
