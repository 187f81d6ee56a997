/*
 * Pins a seeded pseudo-random generator down to exact values, so that a given seed keeps producing
 * the same sequence. Derived draws are checked for their ranges and, where it matters, for how
 * many basic draws they use up, by running a second generator with the same seed beside the first.
 * The remaining tests cover default seeding and the one shared generator that several threads may
 * use.
 */
#include "oc_basics/containers/oc_Random.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace oc
{

TEST(Random, FixedSeedGivesAKnownSequence)
{
    Random random(1);
    const int expected[] = { 384748, -1151252339, -549383847, 1612966641, -883454042 };
    for (const int value : expected)
        EXPECT_EQ(random.nextInt(), value);

    Random negativeSeed(-1);
    EXPECT_EQ(negativeSeed.nextInt(), -384749);
    EXPECT_EQ(negativeSeed.nextInt(), 1159716813);

    Random sixtyFour(42);
    EXPECT_EQ(sixtyFour.nextInt64(), 69404325169736687LL);

    Random bounded(42);
    EXPECT_EQ(bounded.nextInt(10), 0);
    EXPECT_EQ(bounded.nextInt(10), 7);
    EXPECT_EQ(bounded.nextInt(10), 9);
}

TEST(Random, CombineSeedMixesInADrawAndTheValue)
{
    Random random(7);
    random.combineSeed(5);
    EXPECT_EQ(random.getSeed(), 11547481769487698LL);
    EXPECT_EQ(random.nextInt(), 165441960);
    // Setting the seed restarts the sequence, so the first draw equals that of a new generator
    // built with 1.
    random.setSeed(1);
    EXPECT_EQ(random.nextInt(), 384748);
}

TEST(Random, DerivedValuesStayInTheirRanges)
{
    Random random(12345);
    for (int i = 0; i < 2000; ++i)
    {
        EXPECT_EQ(random.nextInt(1), 0);
        const int below = random.nextInt(7);
        EXPECT_GE(below, 0);
        EXPECT_LT(below, 7);
        // The end of the range is excluded, as with the plain upper bound.
        const int inRange = random.nextInt(juce::Range<int>(-5, 5));
        EXPECT_GE(inRange, -5);
        EXPECT_LT(inRange, 5);
        const double d = random.nextDouble();
        EXPECT_GE(d, 0.0);
        EXPECT_LT(d, 1.0);
        const float f = random.nextFloat();
        EXPECT_GE(f, 0.0f);
        EXPECT_LT(f, 1.0f);
    }
    Random nearOne(0);
    // Converting a large integer to float can round upwards, so a draw close to the top could
    // become exactly 1.0; many draws look for that.
    for (int i = 0; i < 100000; ++i)
        ASSERT_LT(nearOne.nextFloat(), 1.0f);
    Random a(9), b(9);
    EXPECT_EQ(a.nextBool(), (b.nextInt() & 0x40000000) != 0);
}

TEST(Random, FillsBitsOneDrawPerFourBytes)
{
    Random random(3);
    // Seven bytes take one whole draw and the first three bytes of a second, whose last byte is
    // dropped.
    unsigned char buffer[7];
    std::memset(buffer, 0xEE, sizeof(buffer));
    random.fillBitsRandomly(buffer, sizeof(buffer));

    Random reference(3);
    const int first = reference.nextInt();
    const int second = reference.nextInt();
    EXPECT_EQ(std::memcmp(buffer, &first, 4), 0);
    EXPECT_EQ(std::memcmp(buffer + 4, &second, 3), 0);
}

TEST(Random, RandomSeedsDiffer)
{
    Random a;
    Random b;
    EXPECT_NE(a.getSeed(), b.getSeed());
    EXPECT_EQ(&Random::getSystemRandom(), &Random::getSystemRandom());
}

TEST(Random, SystemGeneratorMayBeSharedByThreads)
{
    std::vector<std::thread> threads;
    std::vector<std::vector<int64_t>> drawn(4);
    // Each thread appends to its own vector, leaving the generator as the only object they contend
    // for.
    for (size_t t = 0; t < drawn.size(); ++t)
        threads.emplace_back(
            [&drawn, t]
            {
                for (int i = 0; i < 2000; ++i)
                    drawn[t].push_back(Random::getSystemRandom().nextInt64());
            });
    for (auto& thread : threads)
        thread.join();
    // The set merges equal values, so any repeat among the 4 * 2000 draws would bring the size
    // below 8000.
    std::set<int64_t> all;
    for (const auto& values : drawn)
        all.insert(values.begin(), values.end());
    EXPECT_EQ(all.size(), 8000u); // locked draws never hand out the same state twice
}

} // namespace oc
