/*
 * Steps a 48-bit seed once per 32-bit draw and builds wider integers, bounded integers, booleans,
 * fractions and byte fills from those draws. Public methods hold DrawGuard while they touch the
 * seed, directly or by way of nextInt, and then call helpers that take no lock, so several draws
 * can share one hold. Random seeding mixes clocks, the object's address and processSeed into the
 * seed, then feeds the result back into processSeed for the next generator.
 */
#include "oc_basics/containers/oc_Random.h"

#include "oc_basics/threads/oc_SpinLock.h"
#include "oc_basics/time/oc_Time.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace oc
{

namespace
{

// Mixed into every random seeding, so that generators seeded at the same moment still differ.
std::atomic<int64_t> processSeed { 0 };

// Locks the process-wide generator's draws; other generators have no lock.
class DrawGuard
{
public:
    explicit DrawGuard(SpinLock* lock) noexcept : lock(lock)
    {
        if (lock != nullptr)
            lock->lock();
    }
    ~DrawGuard()
    {
        if (lock != nullptr)
            lock->unlock();
    }
    DrawGuard(const DrawGuard&) = delete;
    DrawGuard& operator=(const DrawGuard&) = delete;

private:
    SpinLock* lock;
};

} // namespace

Random::Random(int64_t seedValue) noexcept : seed(seedValue) {}

Random::Random() : seed(1)
{
    // Mixing draws from the seed first, so the seed must already hold a value here.
    setSeedRandomlyUnlocked();
}

Random::Random(SystemTag) : seed(1), drawLock(new SpinLock())
{
    setSeedRandomlyUnlocked();
}

Random& Random::operator=(const Random& other) noexcept
{
    DrawGuard guard(drawLock);
    // Only the seed is taken over; drawLock stays as this generator was built.
    seed = other.seed;
    return *this;
}

void Random::setSeed(int64_t newSeed)
{
    DrawGuard guard(drawLock);
    // Seeds that differ only above bit 47 give the same draws, since drawInt keeps 48 bits.
    seed = newSeed;
}

void Random::combineSeed(int64_t value)
{
    DrawGuard guard(drawLock);
    combineSeedUnlocked(value);
}

void Random::setSeedRandomly()
{
    DrawGuard guard(drawLock);
    setSeedRandomlyUnlocked();
}

Random& Random::getSystemRandom()
{
    // Never destroyed: other statics may still draw from it while the process ends.
    static Random* systemRandom = new Random(SystemTag {});
    return *systemRandom;
}

int Random::nextInt()
{
    DrawGuard guard(drawLock);
    return drawInt();
}

int Random::nextInt(int maxValue)
{
    DrawGuard guard(drawLock);
    const auto value = static_cast<uint64_t>(static_cast<uint32_t>(drawInt()));
    // Scales the draw as a 32-bit fraction instead of taking a remainder: with maxValue 10, a draw
    // of 0x80000000 gives 5 and 0xFFFFFFFF gives 9.
    return static_cast<int>((value * static_cast<uint64_t>(static_cast<int64_t>(maxValue))) >> 32);
}

int Random::nextInt(juce::Range<int> range)
{
    return range.getStart() + nextInt(range.getLength());
}

int64_t Random::nextInt64()
{
    DrawGuard guard(drawLock);
    return drawInt64();
}

bool Random::nextBool()
{
    // Tests a high bit because the low bits of such a generator repeat after short periods.
    return (nextInt() & 0x40000000) != 0;
}

float Random::nextFloat()
{
    // Values close to 1 would round up to 1.0f; keep the result below 1.
    const auto value = static_cast<float>(static_cast<uint32_t>(nextInt()) / 4294967296.0);
    return value < 1.0f ? value : std::nextafter(1.0f, 0.0f);
}

double Random::nextDouble()
{
    return static_cast<uint32_t>(nextInt()) / 4294967296.0;
}

void Random::fillBitsRandomly(void* buffer, size_t sizeInBytes)
{
    DrawGuard guard(drawLock);
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (sizeInBytes >= 4)
    {
        const int value = drawInt();
        std::memcpy(bytes, &value, 4);
        bytes += 4;
        sizeInBytes -= 4;
    }
    // The last one to three bytes use up a whole draw: 6 bytes take two draws and drop half of the
    // second.
    if (sizeInBytes > 0)
    {
        const int value = drawInt();
        std::memcpy(bytes, &value, sizeInBytes);
    }
}

int Random::drawInt() noexcept
{
    // Unsigned arithmetic: the product wraps, and only the low 48 bits are kept anyway.
    const uint64_t next = (static_cast<uint64_t>(seed) * 0x5DEECE66DULL + 11) & 0xFFFFFFFFFFFFULL;
    seed = static_cast<int64_t>(next);
    // Returns bits 16 to 47 of the new seed: seed 1 steps to 0x5DEECE678 and yields 0x5DEEC.
    return static_cast<int>(static_cast<uint32_t>(next >> 16));
}

int64_t Random::drawInt64() noexcept
{
    const auto high = static_cast<uint64_t>(static_cast<uint32_t>(drawInt()));
    const auto low = static_cast<uint64_t>(static_cast<uint32_t>(drawInt()));
    return static_cast<int64_t>((high << 32) | low);
}

void Random::combineSeedUnlocked(int64_t value) noexcept
{
    const int64_t drawn = drawInt64();
    seed ^= drawn ^ value;
}

void Random::setSeedRandomlyUnlocked() noexcept
{
    combineSeedUnlocked(processSeed.load() ^ static_cast<int64_t>(reinterpret_cast<intptr_t>(this)));
    combineSeedUnlocked(static_cast<int64_t>(Time::getMillisecondCounter()));
    combineSeedUnlocked(Time::getHighResolutionTicks());
    combineSeedUnlocked(Time::getHighResolutionTicksPerSecond());
    combineSeedUnlocked(Time::currentTimeMillis());
    // Makes a later seeding at the same address and clock reading start from another value.
    processSeed ^= seed;
}

} // namespace oc
