#pragma once

#include <cstddef>
#include <cstdint>

namespace juce
{
template <typename ValueType> class Range;
}

namespace oc
{

class SpinLock;

// A seeded 48-bit linear congruential generator: the same seed always gives the same sequence.
// A generator is drawn from by one thread at a time, except the process-wide one, whose draws are locked.
class Random
{
public:
    explicit Random(int64_t seed) noexcept;
    // Seed 1, then setSeedRandomly().
    Random();
    Random(const Random& other) noexcept : seed(other.seed) {}
    Random& operator=(const Random& other) noexcept;

    void setSeed(int64_t newSeed);
    int64_t getSeed() const noexcept { return seed; }
    // seed = seed (after one nextInt64 draw) ^ nextInt64() ^ value
    void combineSeed(int64_t value);
    // Mixes in the generator's address, the clocks and a process-wide value.
    void setSeedRandomly();

    // The process-wide generator, created on first use.
    static Random& getSystemRandom();

    int nextInt();
    // Uniform in [0, maxValue) for maxValue > 0.
    int nextInt(int maxValue);
    int nextInt(juce::Range<int> range);
    int64_t nextInt64();
    bool nextBool();
    float nextFloat();
    double nextDouble();
    void fillBitsRandomly(void* buffer, size_t sizeInBytes);

private:
    struct SystemTag
    {
    };
    explicit Random(SystemTag);

    int drawInt() noexcept;
    int64_t drawInt64() noexcept;
    void combineSeedUnlocked(int64_t value) noexcept;
    void setSeedRandomlyUnlocked() noexcept;

    int64_t seed = 1;
    SpinLock* drawLock = nullptr; // only the process-wide generator has one
};

} // namespace oc
