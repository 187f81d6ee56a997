#include "oc_core/audio/oc_EQ3Band.h"
#include "oc_core/audio/oc_IDynamicVolumeAdjustement.h"
#include "oc_core/audio/oc_OrvaAudioBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>

namespace oc
{

namespace
{

constexpr int blockFrames = 4096;

// Feeds blocks of a stereo sine, continuing its phase from block to block.
struct ToneFeeder
{
    ToneFeeder(double frequency, double amplitude, int channels = 2)
        : frequency(frequency), amplitude(amplitude), block(channels, blockFrames)
    {
    }

    void feed(IDynamicVolumeAdjustement& adjustment, int blocks = 1)
    {
        for (int b = 0; b < blocks; ++b)
        {
            block.Reset();
            for (int i = 0; i < blockFrames; ++i, ++position)
            {
                const auto x = static_cast<float>(amplitude * std::sin(2.0 * M_PI * frequency * position / 44100.0));
                for (int channel = 0; channel < block.NumberOfChannels(); ++channel)
                    block.Channel(channel)[i] = x;
            }
            block.Update(position - blockFrames, blockFrames, -1, -1, 44100, 32, 0);
            adjustment.analyze(block);
        }
    }

    double frequency;
    double amplitude;
    OrvaAudioBlock block;
    int64_t position = 0;
};

// Amplitudes of a 1 kHz tone whose title gain is -10 dB and -8 dB (level -15.49 and -17.49 dB after the
// filter's -8.31 dB at 1 kHz).
const double amplitudeForMinus10 = std::sqrt(2.0 * std::pow(10.0, (-15.49 + 8.31) / 10.0));
const double amplitudeForMinus8 = std::sqrt(2.0 * std::pow(10.0, (-17.49 + 8.31) / 10.0));

} // namespace

TEST(DynamicVolumeAdjustement, CreatedWithFactorOneAndItsSettings)
{
    auto adjustment = IDynamicVolumeAdjustement::create(6.5f, false);
    EXPECT_EQ(adjustment->getPreamp(), 6.5f);
    EXPECT_FALSE(adjustment->getBypass());
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
}

TEST(DynamicVolumeAdjustement, FirstGainIsTakenOnTheBlockThatPasses65536Frames)
{
    auto adjustment = IDynamicVolumeAdjustement::create(6.5f, false);
    ToneFeeder loud(1000.0, amplitudeForMinus10);
    loud.feed(*adjustment, 16); // exactly 65536 frames
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
    loud.feed(*adjustment);
    EXPECT_NEAR(adjustment->getMinimumFactor(), std::pow(10.0, -3.5 / 20.0), 0.01);
}

TEST(DynamicVolumeAdjustement, FactorOnlyFallsWhileTheAnalysisRuns)
{
    auto adjustment = IDynamicVolumeAdjustement::create(6.5f, false);
    ToneFeeder loud(1000.0, amplitudeForMinus10);
    loud.feed(*adjustment, 17);
    const float factor = adjustment->getMinimumFactor();
    ASSERT_LT(factor, 0.7f);

    ToneFeeder quieter(1000.0, amplitudeForMinus8);
    quieter.feed(*adjustment, 17 * 4);
    EXPECT_EQ(adjustment->getMinimumFactor(), factor);

    // Silence gives 94.5 dB, above any current gain.
    ToneFeeder silence(1000.0, 0.0);
    silence.feed(*adjustment, 17 * 4);
    EXPECT_EQ(adjustment->getMinimumFactor(), factor);
}

TEST(DynamicVolumeAdjustement, DropOfMoreThan15DecibelsRestartsAtFactorOne)
{
    // Preamplification 0: the current gain starts at 0 dB, and a loud 3.5 kHz tone asks for about -21 dB.
    auto adjustment = IDynamicVolumeAdjustement::create(0.0f, false);
    ToneFeeder veryLoud(3500.0, 0.9);
    veryLoud.feed(*adjustment, 17);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);

    // The same drop 6.5 dB later is only 14.4 dB and is taken.
    auto withHeadroom = IDynamicVolumeAdjustement::create(6.5f, false);
    ToneFeeder same(3500.0, 0.9);
    same.feed(*withHeadroom, 17);
    EXPECT_LT(withHeadroom->getMinimumFactor(), 0.2f);
}

TEST(DynamicVolumeAdjustement, BypassStopsTheAnalysisAndTheFactor)
{
    auto adjustment = IDynamicVolumeAdjustement::create(6.5f, true);
    ToneFeeder loud(1000.0, amplitudeForMinus10);
    loud.feed(*adjustment, 17);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);

    adjustment->setBypass(false);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
    // Nothing was analysed while bypassed: the first gain again needs more than 65536 frames.
    loud.feed(*adjustment, 16);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
    loud.feed(*adjustment);
    const float factor = adjustment->getMinimumFactor();
    EXPECT_LT(factor, 0.7f);

    adjustment->setBypass(true);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
    adjustment->setBypass(false);
    EXPECT_EQ(adjustment->getMinimumFactor(), factor);
}

TEST(DynamicVolumeAdjustement, PreampAndInitResetTheFactor)
{
    auto adjustment = IDynamicVolumeAdjustement::create(6.5f, false);
    ToneFeeder loud(1000.0, amplitudeForMinus10);
    loud.feed(*adjustment, 17);
    ASSERT_LT(adjustment->getMinimumFactor(), 1.0f);
    adjustment->setPreamp(3.0f);
    EXPECT_EQ(adjustment->getPreamp(), 3.0f);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
    // The analysis went on: the next gain (-10 dB against the new current gain of -3 dB) comes 65536
    // frames later.
    loud.feed(*adjustment, 17);
    EXPECT_NEAR(adjustment->getMinimumFactor(), std::pow(10.0, -7.0 / 20.0), 0.01);

    adjustment->init(48000);
    EXPECT_EQ(adjustment->getMinimumFactor(), 1.0f);
}

TEST(DynamicVolumeAdjustement, MonoBlocksAreAnalysedAsBothChannels)
{
    auto mono = IDynamicVolumeAdjustement::create(6.5f, false);
    auto stereo = IDynamicVolumeAdjustement::create(6.5f, false);
    ToneFeeder monoTone(1000.0, amplitudeForMinus10, 1);
    ToneFeeder stereoTone(1000.0, amplitudeForMinus10, 2);
    monoTone.feed(*mono, 17);
    stereoTone.feed(*stereo, 17);
    EXPECT_EQ(mono->getMinimumFactor(), stereo->getMinimumFactor());
}

TEST(DynamicVolumeAdjustement, ApplyCopiesTheUnreadFramesWithTheFactor)
{
    auto adjustment = IDynamicVolumeAdjustement::create(6.5f, false);
    OrvaAudioBlock source(2, 64);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            source.Channel(channel)[i] = 0.1f * (channel + 1) + 0.0137f * i;
    source.Update(0, 64, -1, -1, 44100, 32, 0);
    source.Advance(10);

    struct Case
    {
        float factor;
        float scale;
    };
    for (Case c : { Case { 1.0f, 1.0f }, Case { 0.0f, 0.0f }, Case { 0.5f, 0.5f } })
    {
        SCOPED_TRACE(c.factor);
        OrvaAudioBlock target(2, 64);
        for (int channel = 0; channel < 2; ++channel)
            std::fill(target.Channel(channel), target.Channel(channel) + 64, 9.0f);
        adjustment->apply(source, target, c.factor);
        for (int channel = 0; channel < 2; ++channel)
        {
            for (int i = 0; i < 54; ++i)
            {
                const float expected = source.Channel(channel)[i] * c.scale;
                if (c.factor == 1.0f)
                {
                    EXPECT_EQ(std::memcmp(&target.Channel(channel)[i], &source.Channel(channel)[i], 4), 0);
                }
                EXPECT_FLOAT_EQ(target.Channel(channel)[i], expected);
            }
            EXPECT_EQ(target.Channel(channel)[54], 9.0f);
        }
    }
}

TEST(EQ3Band, ConstantInputSettlesInTheLowBand)
{
    EQSTATE state;
    init_3band_state(&state, 100, 2500, 44100);
    EXPECT_EQ(state.lg, 1.0);
    EXPECT_NEAR(state.lf, 2.0 * std::sin(M_PI * 100.0 / 44100.0), 1e-15);
    for (int i = 0; i < 44100; ++i)
        do_3band(&state, 0.5);
    EXPECT_NEAR(state.low, 0.5, 1e-4);
    EXPECT_NEAR(state.high, 0.0, 1e-4);
    EXPECT_NEAR(state.mid, 0.0, 1e-4);
}

TEST(EQ3Band, LowAndHighTonesLandInTheirBands)
{
    struct Case
    {
        double frequency;
        double minimumOwnAmplitude;
        double maximumOtherAmplitude;
        bool low;
    };
    for (const Case& c : { Case { 40.0, 0.7, 0.05, true }, Case { 8000.0, 0.8, 0.01, false } })
    {
        SCOPED_TRACE(c.frequency);
        EQSTATE state;
        init_3band_state(&state, 100, 2500, 44100);
        double lowPeak = 0.0;
        double highPeak = 0.0;
        for (int i = 0; i < 44100; ++i)
        {
            do_3band(&state, std::sin(2.0 * M_PI * c.frequency * i / 44100.0));
            if (i < 22050)
                continue;
            lowPeak = std::max(lowPeak, std::fabs(state.low));
            highPeak = std::max(highPeak, std::fabs(state.high));
        }
        EXPECT_GT(c.low ? lowPeak : highPeak, c.minimumOwnAmplitude);
        EXPECT_LT(c.low ? highPeak : lowPeak, c.maximumOtherAmplitude);
    }
}

} // namespace oc
