/*
 * Compares the system clock with the wall time and the millisecond counter, and steps the manual
 * clock by exact amounts: a sleep moves both its time and its counter.
 */
#include "oc_basics/time/oc_Clock.h"
#include "support/oc_ManualClock.h"

#include <gtest/gtest.h>

namespace oc
{

TEST(Clock, SystemClockReadsTheWallClockAndTheMonotonicCounter)
{
    Clock& clock = Clock::system();
    const int64_t before = Time::getCurrentTime().toMilliseconds();
    const int64_t now = clock.now().toMilliseconds();
    EXPECT_GE(now, before);
    EXPECT_LE(now - before, 60000);
    const uint32_t counter = clock.millisecondCounter();
    clock.sleep(2);
    // Unsigned subtraction gives the right elapsed time even if the 32-bit counter wraps between
    // the readings.
    EXPECT_GE(clock.millisecondCounter() - counter, 2u);
}

TEST(Clock, ManualClockMovesOnlyWhenToldOrWhenSleptOn)
{
    test::ManualClock clock(Time(5000));
    EXPECT_EQ(clock.now(), Time(5000));
    EXPECT_EQ(clock.millisecondCounter(), 0u);
    clock.sleep(1500);
    EXPECT_EQ(clock.now(), Time(6500));
    EXPECT_EQ(clock.millisecondCounter(), 1500u);
    clock.advanceSeconds(2.5);
    EXPECT_EQ(clock.now(), Time(9000));
    clock.set(Time(100));
    EXPECT_EQ(clock.now(), Time(100));
}

} // namespace oc
