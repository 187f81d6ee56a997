/*
 * Adapts the Time counters and the standard thread sleep to the Clock interface, through one
 * stateless object shared by its callers.
 */
#include "oc_basics/time/oc_Clock.h"

#include <chrono>
#include <thread>

namespace oc
{

namespace
{
class SystemClock : public Clock
{
public:
    Time now() const override { return Time::getCurrentTime(); }
    uint32_t millisecondCounter() const override { return Time::getMillisecondCounter(); }
    void sleep(int milliseconds) override
    {
        // Zero or less returns at once.
        if (milliseconds > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
};
} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace oc
