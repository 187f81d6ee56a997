#pragma once

#include "oc_basics/time/oc_Time.h"

#include <cstdint>

namespace oc
{

// Where a background service reads the time and waits. Services take one so that tests can run them on a
// clock of their own; everything else uses Clock::system().
class Clock
{
public:
    virtual ~Clock() = default;

    virtual Time now() const = 0;
    // Milliseconds since an arbitrary start; wraps after about 49 days.
    virtual uint32_t millisecondCounter() const = 0;
    virtual void sleep(int milliseconds) = 0;

    // The wall clock, the monotonic millisecond counter and a real sleep.
    static Clock& system();
};

} // namespace oc
