#pragma once

#include "oc_basics/time/oc_Clock.h"

#include <atomic>
#include <cstdint>

namespace oc::test
{

// A clock that moves only when told to; sleeping on it moves it by the time slept, at once.
class ManualClock : public Clock
{
public:
    explicit ManualClock(Time start = Time(1700000000000LL)) : millis(start.toMilliseconds()) {}

    Time now() const override { return Time(millis.load()); }
    uint32_t millisecondCounter() const override { return static_cast<uint32_t>(millis.load() - startMillis); }
    void sleep(int milliseconds) override { advance(milliseconds); }

    void advance(int64_t milliseconds) { millis += milliseconds; }
    void advanceSeconds(double seconds) { advance(static_cast<int64_t>(seconds * 1000.0)); }
    void set(Time time) { millis = time.toMilliseconds(); }

private:
    std::atomic<int64_t> millis;
    const int64_t startMillis = millis.load();
};

} // namespace oc::test
