/*
 * Applies fades to blocks of ones, so that the samples read back are the gains themselves. A Fade
 * keeps its position from one Apply to the next, and several tests pass consecutive blocks through
 * the same object to follow a single ramp. The cases cover the ends of the ramp, where the gain
 * must stay between 0 and 1, and what is left of the state once a fade is over.
 */
#include "oc_core/audio/oc_Fade.h"
#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <gtest/gtest.h>

namespace oc
{

namespace
{

// A block of ones, so every sample shows the gain it received.
struct OnesBlock
{
    // The capacity is at least one even when fill is 0, so at(0) can be read in the test of the
    // empty block. The ones cover the whole capacity, and Update then declares the first fill
    // frames valid.
    explicit OnesBlock(int fill) : block(2, std::max(fill, 1))
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block.Capacity(); ++i)
                block.Channel(channel)[i] = 1.0f;
        block.Update(0, fill, -1, -1, 44100, 32, 0);
    }
    float at(int i, int channel = 0) const { return block.Channel(channel)[i]; }
    OrvaAudioBlock block;
};

} // namespace

TEST(Fade, NoFadeLeavesSamplesAlone)
{
    Fade fade;
    OnesBlock ones(100);
    fade.Apply(ones.block);
    EXPECT_EQ(ones.at(0), 1.0f);
    EXPECT_EQ(ones.at(99), 1.0f);
    EXPECT_FALSE(fade.IsFadeOut());
    EXPECT_TRUE(fade.IsFinished());
}

TEST(Fade, FadeInRampsAcrossBlocksAndClearsAtItsEnd)
{
    Fade fade;
    fade.FadeIn(1000);
    struct Expected
    {
        float startGain;
        float slope;
    };
    // Over 1000 frames the gain grows by 0.001 per frame. The second block goes on at 400 / 1000 =
    // 0.4 and ends at 0.799, still unfinished.
    for (const Expected& e : { Expected { 0.0f, 0.001f }, Expected { 0.4f, 0.001f } })
    {
        OnesBlock ones(400);
        fade.Apply(ones.block);
        for (int i : { 0, 1, 200, 399 })
        {
            EXPECT_NEAR(ones.at(i, 0), e.startGain + e.slope * i, 1e-5) << i;
            EXPECT_NEAR(ones.at(i, 1), e.startGain + e.slope * i, 1e-5) << i;
        }
        EXPECT_FALSE(fade.IsFinished());
    }

    // The completing block: the ramp runs from 0.8 on with its slope, but never amplifies.
    OnesBlock third(400);
    fade.Apply(third.block);
    EXPECT_NEAR(third.at(0), 0.8f, 1e-5);
    EXPECT_NEAR(third.at(100), 0.9f, 1e-5);
    EXPECT_NEAR(third.at(199), 0.999f, 1e-5);
    // The ramp reaches 1.0 at index 200; run on unchecked, it would come to 1.199 at the last
    // sample.
    for (int i = 200; i < 400; ++i)
        ASSERT_LE(third.at(i), 1.0f) << i;
    EXPECT_TRUE(fade.IsFinished());

    OnesBlock fourth(400);
    fade.Apply(fourth.block);
    EXPECT_EQ(fourth.at(0), 1.0f);
    EXPECT_EQ(fourth.at(399), 1.0f);
}

TEST(Fade, FadeOutEndsInSilenceWithoutInvertingTheSignal)
{
    Fade fade;
    fade.FadeOut(1000);
    EXPECT_TRUE(fade.IsFadeOut());
    OnesBlock first(800);
    fade.Apply(first.block);
    EXPECT_NEAR(first.at(0), 1.0f, 1e-5);
    EXPECT_NEAR(first.at(500), 0.5f, 1e-5);
    EXPECT_FALSE(fade.IsFinished());

    // 800 of 1000 frames are done, so the gain starts at 0.2 and reaches 0 at index 200. Below 0
    // it would flip the sign of the samples.
    OnesBlock last(400);
    fade.Apply(last.block);
    EXPECT_NEAR(last.at(0), 0.2f, 1e-5);
    for (int i = 200; i < 400; ++i)
        ASSERT_GE(last.at(i), 0.0f) << i;
    EXPECT_EQ(last.at(399), 0.0f);
    EXPECT_TRUE(fade.IsFinished());
    // The direction outlives the fade, so a finished fade-out can still be told from a finished
    // fade-in.
    EXPECT_TRUE(fade.IsFadeOut());
}

TEST(Fade, FadeOutInterruptingAFadeInStartsAtTheGainReached)
{
    Fade fade;
    fade.FadeIn(1000);
    OnesBlock ramp(300);
    fade.Apply(ramp.block);

    fade.FadeOut(1000);
    OnesBlock out(100);
    fade.Apply(out.block);
    // The new ramp starts at 300 / 1000 = 0.3 instead of jumping to 1.0, and falls by the usual
    // 0.001 per frame.
    EXPECT_NEAR(out.at(0), 0.3f, 1e-5);
    EXPECT_NEAR(out.at(99), 0.3f - 0.099f, 1e-5);
}

TEST(Fade, ImmediateFadeOutIsFinishedAtOnce)
{
    Fade fade;
    fade.FadeOut();
    EXPECT_TRUE(fade.IsFinished());
    EXPECT_TRUE(fade.IsFadeOut());
    OnesBlock ones(100);
    fade.Apply(ones.block);
    // A fade-out without a length has no ramp, and Apply leaves the samples as they are; callers
    // cannot count on it for silence.
    EXPECT_EQ(ones.at(0), 1.0f);
    EXPECT_EQ(ones.at(99), 1.0f);
}

TEST(Fade, AnEmptyBlockChangesNothingAndKeepsThePosition)
{
    Fade fade;
    fade.FadeIn(1000);
    OnesBlock empty(0);
    fade.Apply(empty.block);
    EXPECT_EQ(empty.at(0), 1.0f);

    OnesBlock next(100);
    fade.Apply(next.block);
    EXPECT_NEAR(next.at(0), 0.0f, 1e-6);
}

TEST(Fade, AppliesFromTheReadPosition)
{
    Fade fade;
    fade.FadeIn(100);
    OnesBlock ones(200);
    // Taken before Advance, so it keeps pointing at the first sample of the block.
    const float* start = ones.block.Channel(0);
    ones.block.Advance(100);
    fade.Apply(ones.block);
    EXPECT_EQ(start[50], 1.0f);
    // The ramp starts at the read position: index 100 gets gain 0, index 150 gets 50 / 100, and
    // the frames already read stay untouched.
    EXPECT_NEAR(start[100], 0.0f, 1e-6);
    EXPECT_NEAR(start[150], 0.5f, 1e-5);
}

} // namespace oc
