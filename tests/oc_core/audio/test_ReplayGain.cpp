/*
 * Checks loudness analysis with synthetic signals on two levels. The filter tests send tones and
 * clicks straight through the two filter functions and compare levels in decibels; the analysis
 * tests feed a ReplayGain object and compare its title gain and peak. Both meet in the pure-tone
 * test, where the measured filter response predicts the gain. Initialize selects rate and
 * reference level and starts a new histogram, Analyze adds samples to it, and reading the title
 * values leaves the histogram in place. An object that was not initialized works at 44100 Hz with
 * a reference of 89 dB.
 */
#include "oc_core/audio/oc_ReplayGain.h"
#include "oc_core/audio/oc_ReplayGainFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace oc
{

namespace
{

// The filters look back at earlier input and output samples, so the buffers carry this many zeros
// in front of the signal.
constexpr int history = ReplayGainFilterSet::yuleOrder;

// Starts at phase zero; at 48000 Hz a 1000 Hz tone has a period of 48 samples.
std::vector<double> sine(long rate, double frequency, double amplitude, size_t frames)
{
    std::vector<double> samples(frames);
    for (size_t i = 0; i < frames; ++i)
        samples[i] = amplitude * std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / rate);
    return samples;
}

// Runs both filter stages (or the high-pass alone) over the signal, starting from silence.
std::vector<double> filtered(const ReplayGainFilterSet& set, const std::vector<double>& signal, bool yuleStage = true)
{
    // The zeros in front stand for the silence before the signal. The filters get pointers behind
    // them, so that looking back stays inside the vectors.
    std::vector<double> input(history + signal.size(), 0.0);
    std::vector<double> yule(input.size(), 0.0);
    std::vector<double> output(input.size(), 0.0);
    std::copy(signal.begin(), signal.end(), input.begin() + history);
    // Without the first stage the high-pass reads the raw signal; otherwise it is redirected below
    // to the output of that stage.
    const double* butterInput = input.data() + history;
    if (yuleStage)
    {
        replayGainYuleFilter(input.data() + history, yule.data() + history, signal.size(), set.yule);
        butterInput = yule.data() + history;
    }
    replayGainButterFilter(butterInput, output.data() + history, signal.size(), set.butter);
    // Cuts the zeros off again, so the result is as long as the signal and the two can be compared
    // half by half.
    return { output.begin() + history, output.end() };
}

// Skips the first half, where the filters are still settling. With an odd size the middle sample
// counts: of 5 samples the last 3 are used, and the divisor matches. The input must not be empty,
// or the division is 0 / 0.
double rmsOfSecondHalf(const std::vector<double>& samples)
{
    double sum = 0.0;
    for (size_t i = samples.size() / 2; i < samples.size(); ++i)
        sum += samples[i] * samples[i];
    return std::sqrt(sum / static_cast<double>(samples.size() - samples.size() / 2));
}

// Sends one second of a tone through the filters and compares output with input over the second
// half. The filters are linear, so the amplitude of 0.5 cancels out; half the level gives 20 *
// log10(0.5) = -6.02 dB.
double steadyStateGainDb(const ReplayGainFilterSet& set, double frequency, bool yuleStage = true)
{
    const std::vector<double> tone = sine(set.sampleRate, frequency, 0.5, static_cast<size_t>(set.sampleRate));
    return 20.0 * std::log10(rmsOfSecondHalf(filtered(set, tone, yuleStage)) / rmsOfSecondHalf(tone));
}

// The gains are in decibels, for the filter pair that belongs to the rate.
struct ExpectedResponse
{
    long rate;
    double at100Hz, at1kHz, at3500Hz;
};

// |H(e^jw)| of each filter pair, evaluated from its transfer function independently of the filter code.
const ExpectedResponse expectedResponses[] = {
    { 96000, -15.99, -7.19, -1.65 }, { 88200, -15.95, -7.43, -1.47 }, { 64000, -15.48, -8.04, -1.02 },
    { 48000, -15.36, -8.32, -0.75 }, { 44100, -15.25, -8.31, -0.66 }, { 32000, -15.49, -8.39, -0.49 },
    { 24000, -15.11, -8.65, -0.44 }, { 22050, -15.38, -8.71, -0.42 }, { 16000, -15.68, -9.20, -0.39 },
    { 12000, -15.09, -9.50, -0.39 }, { 11025, -14.84, -9.57, -0.39 }, { 8000, -15.16, -9.74, -0.38 },
};

// The iterators cannot convert to float, so the braces select the range constructor, which
// converts each sample.
std::vector<float> toFloat(const std::vector<double>& samples)
{
    return { samples.begin(), samples.end() };
}

} // namespace

TEST(ReplayGainFilters, SetsAreOrderedByRateAsTheAnalysisSelectsThem)
{
    const long rates[] = { 96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000 };
    for (int i = 0; i < replayGainFilterSetCount; ++i)
    {
        EXPECT_EQ(replayGainFilterSets[i].sampleRate, rates[i]);
        EXPECT_EQ(replayGainFilterSetIndex(rates[i]), i);
    }
    // A rate without a set gives -1. The other tests use the result directly as an array index, so
    // they may pass only rates from the table.
    EXPECT_EQ(replayGainFilterSetIndex(44000), -1);
}

// The equal-loudness curve: the ear's low sensitivity below 150 Hz, about -8 dB around 1 kHz and the
// most sensitive region near 3.5 kHz, the same for every rate within a couple of dB.
TEST(ReplayGainFilters, EqualLoudnessResponseAtSeveralFrequencies)
{
    for (const ExpectedResponse& expected : expectedResponses)
    {
        const ReplayGainFilterSet& set = replayGainFilterSets[replayGainFilterSetIndex(expected.rate)];
        SCOPED_TRACE(expected.rate);
        const double at100 = steadyStateGainDb(set, 100.0);
        const double at1k = steadyStateGainDb(set, 1000.0);
        // 3500 Hz still lies below 4000 Hz, half of the lowest rate.
        const double at3500 = steadyStateGainDb(set, 3500.0);
        EXPECT_NEAR(at100, expected.at100Hz, 0.2);
        EXPECT_NEAR(at1k, expected.at1kHz, 0.2);
        EXPECT_NEAR(at3500, expected.at3500Hz, 0.2);
        // The first three checks are tight and specific to the rate; these three hold all rates to
        // one common curve. The table stays just inside: -15.99 dB at 96000 Hz is 0.59 dB from
        // -15.4.
        EXPECT_NEAR(at100, -15.4, 0.7);
        EXPECT_NEAR(at1k, -8.5, 1.4);
        EXPECT_NEAR(at3500, -1.0, 0.7);
    }
}

TEST(ReplayGainFilters, HighPassIsThreeDecibelsDownAt150HzForTheHigherRates)
{
    for (long rate : { 96000L, 88200L, 64000L, 48000L, 44100L, 32000L })
    {
        SCOPED_TRACE(rate);
        const ReplayGainFilterSet& set = replayGainFilterSets[replayGainFilterSetIndex(rate)];
        // Passing false leaves out the first stage. -3.01 dB is half the power, 10 * log10(0.5),
        // which marks the corner of the high-pass; at 2000 Hz it must let the tone through
        // unchanged.
        EXPECT_NEAR(steadyStateGainDb(set, 150.0, false), -3.01, 0.05);
        EXPECT_NEAR(steadyStateGainDb(set, 2000.0, false), 0.0, 0.05);
    }
}

// An unstable set (as the published 88200 Hz row was) rings on for ever after one click.
TEST(ReplayGainFilters, EveryFilterSetDecaysAfterAnImpulse)
{
    for (const ReplayGainFilterSet& set : replayGainFilterSets)
    {
        SCOPED_TRACE(set.sampleRate);
        // Five seconds leave time to decay; the check then takes the peak of the last 1000
        // samples, about 10 ms at 96000 Hz and 125 ms at 8000 Hz.
        std::vector<double> click(static_cast<size_t>(set.sampleRate) * 5, 0.0);
        click[0] = 1.0;
        const std::vector<double> response = filtered(set, click);
        double tail = 0.0;
        for (size_t i = response.size() - 1000; i < response.size(); ++i)
            tail = std::max(tail, std::fabs(response[i]));
        EXPECT_LT(tail, 1e-6);
    }
}

// A 1 kHz sine of amplitude A has the level 10 log10(A^2 / 2) + H(1 kHz); the gain is its distance below
// full scale minus 25.49 dB.
TEST(ReplayGain, PureToneGivesTheGainOfItsFilteredLevel)
{
    for (long rate : { 44100L, 48000L, 22050L })
    {
        SCOPED_TRACE(rate);
        const double amplitude = 0.5;
        const std::vector<float> tone = toFloat(sine(rate, 1000.0, amplitude, static_cast<size_t>(rate) * 5));
        ReplayGain analysis;
        ASSERT_TRUE(analysis.Initialize(rate, 89.0));
        analysis.Analyze(tone.data(), tone.data(), tone.size());
        EXPECT_EQ(analysis.FramesAnalyzed(), tone.size());

        const ReplayGainFilterSet& set = replayGainFilterSets[replayGainFilterSetIndex(rate)];
        const double level = 10.0 * std::log10(amplitude * amplitude / 2.0) + steadyStateGainDb(set, 1000.0);
        // At 44100 Hz the tone has 10 * log10(0.125) = -9.03 dB, the filters take about 8.31 dB
        // more, and the gain is 17.34 - 25.49 = -8.15 dB.
        EXPECT_NEAR(analysis.GetTitleGain(), -level - 25.49, 0.05);
        EXPECT_NEAR(analysis.GetTitlePeak(), amplitude, 1e-3);
        // Reading the title values sets the frame count back to zero, which is why the count is
        // checked before them.
        EXPECT_EQ(analysis.FramesAnalyzed(), 0u);
    }
}

TEST(ReplayGain, ReferenceLevelShiftsTheGain)
{
    const std::vector<float> tone = toFloat(sine(44100, 1000.0, 0.3, 44100 * 2));
    // Left without Initialize, so the expected difference also fixes the default reference at 89
    // dB.
    ReplayGain at89;
    ReplayGain at92;
    at92.Initialize(44100, 92.0);
    at89.Analyze(tone.data(), tone.data(), tone.size());
    at92.Analyze(tone.data(), tone.data(), tone.size());
    // The same samples fall into the same bins, so the difference is exactly 92 - 89 and needs no
    // allowance for the bin width.
    EXPECT_NEAR(at92.GetTitleGain() - at89.GetTitleGain(), 3.0, 1e-9);
}

TEST(ReplayGain, DigitalSilenceCountsInTheLastBin)
{
    const std::vector<float> silence(44100 * 2, 0.0f);
    ReplayGain analysis;
    analysis.Analyze(silence.data(), silence.data(), silence.size());
    // Silence has no finite level in decibels; it is counted at 119.99 dB below full scale, which
    // gives a gain of 94.5 dB.
    EXPECT_NEAR(analysis.GetTitleGain(), 119.99 - 25.49, 1e-9);
    EXPECT_EQ(analysis.GetTitlePeak(), 0.0);
}

TEST(ReplayGain, NoCompleteWindowGivesNoValue)
{
    // A window lasts 50 ms, 2205 frames at 44100 Hz, so this input is one frame short of the first
    // one.
    const std::vector<float> samples(2204, 0.25f);
    ReplayGain analysis;
    EXPECT_EQ(analysis.GetTitleGain(), ReplayGain::noValue);
    analysis.Analyze(samples.data(), samples.data(), samples.size());
    EXPECT_EQ(analysis.GetTitleGain(), ReplayGain::noValue);
}

// The histogram covers everything since Initialize: a later title gain still sees the earlier windows.
TEST(ReplayGain, TitleGainKeepsTheHistogramUntilInitialize)
{
    const std::vector<float> loud = toFloat(sine(44100, 1000.0, 0.8, 44100 * 2));
    const std::vector<float> silence(44100 * 20, 0.0f);
    ReplayGain analysis;
    analysis.Analyze(loud.data(), loud.data(), loud.size());
    const double loudGain = analysis.GetTitleGain();
    analysis.Analyze(silence.data(), silence.data(), silence.size());
    // 40 loud windows among 440: still more than the loudest 5 %.
    EXPECT_NEAR(analysis.GetTitleGain(), loudGain, 0.01);

    analysis.Initialize(44100, 89.0);
    analysis.Analyze(silence.data(), silence.data(), silence.size());
    EXPECT_NEAR(analysis.GetTitleGain(), 94.5, 1e-9);
}

TEST(ReplayGain, UnsupportedRateKeepsTheHistogram)
{
    const std::vector<float> tone = toFloat(sine(44100, 1000.0, 0.5, 44100 * 2));
    ReplayGain analysis;
    analysis.Analyze(tone.data(), tone.data(), tone.size());
    ReplayGain reference;
    reference.Analyze(tone.data(), tone.data(), tone.size());

    // A rejected rate must leave the running analysis as it was: the frame count stays and the
    // gain equals that of an undisturbed object.
    EXPECT_FALSE(analysis.Initialize(44000, 89.0));
    EXPECT_EQ(analysis.FramesAnalyzed(), tone.size());
    EXPECT_NEAR(analysis.GetTitleGain(), reference.GetTitleGain(), 1e-12);
}

// Filter histories carry across calls: any split of the input and either layout give the same result.
TEST(ReplayGain, SplitsAndLayoutsOfTheInputGiveTheSameGain)
{
    // The channels differ in frequency and amplitude, so using one of them twice would change the
    // gain.
    const std::vector<double> left = sine(48000, 440.0, 0.4, 48000 * 3);
    const std::vector<double> right = sine(48000, 2500.0, 0.2, 48000 * 3);
    const std::vector<float> leftFloat = toFloat(left);
    const std::vector<float> rightFloat = toFloat(right);
    std::vector<float> interleaved;
    std::vector<double> interleavedDouble;
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved.insert(interleaved.end(), { leftFloat[i], rightFloat[i] });
        // The doubles are taken from the floats, not from the original sines, so that both layouts
        // hold identical values.
        interleavedDouble.insert(interleavedDouble.end(), { leftFloat[i], rightFloat[i] });
    }

    ReplayGain whole;
    whole.Initialize(48000, 89.0);
    whole.Analyze(leftFloat.data(), rightFloat.data(), left.size());
    const double expected = whole.GetTitleGain();

    ReplayGain pieces;
    pieces.Initialize(48000, 89.0);
    // The sizes run from a single frame to 5000, which is more than two windows; 2400 is exactly
    // one window at 48000 Hz.
    const size_t sizes[] = { 1, 3, 9, 10, 11, 1151, 1152, 1153, 2400, 5000 };
    size_t done = 0;
    for (size_t k = 0; done < left.size(); ++k)
    {
        // The last piece is cut to what is left: after 13 rounds of 10890 frames and seven more
        // pieces, 93 of the 144000 frames remain.
        const size_t n = std::min(sizes[k % std::size(sizes)], left.size() - done);
        pieces.Analyze(leftFloat.data() + done, rightFloat.data() + done, n);
        done += n;
    }
    EXPECT_DOUBLE_EQ(pieces.GetTitleGain(), expected);

    ReplayGain fromInterleaved;
    fromInterleaved.Initialize(48000, 89.0);
    // The size counts frames, not values: the vector holds twice as many floats.
    fromInterleaved.Analyze(interleaved.data(), left.size());
    EXPECT_DOUBLE_EQ(fromInterleaved.GetTitleGain(), expected);

    ReplayGain fromDoubles;
    fromDoubles.Initialize(48000, 89.0);
    fromDoubles.Analyze(interleavedDouble.data(), left.size());
    EXPECT_DOUBLE_EQ(fromDoubles.GetTitleGain(), expected);
}

// Not-a-number input must not reach an integer conversion; it counts as a full-scale window.
TEST(ReplayGain, NotANumberInputStaysDefined)
{
    std::vector<float> samples(44100, std::nanf(""));
    ReplayGain analysis;
    analysis.Analyze(samples.data(), samples.data(), samples.size());
    // A full-scale window has a level of 0 dB, which leaves just the -25.49 dB.
    EXPECT_NEAR(analysis.GetTitleGain(), -25.49, 1e-9);
}

} // namespace oc

namespace oc
{

// 65536 windows (55 minutes at 44100 Hz; here at 8000 Hz to keep it short) must not wrap their bin: with the
// silent windows counted, the few loud ones are far below the loudest 5 %.
TEST(ReplayGain, HistogramCountsDoNotWrapOnLongTracks)
{
    ReplayGain analysis;
    ASSERT_TRUE(analysis.Initialize(8000, 89.0));
    // 50 ms at 8000 Hz, exactly one window, so the window counts below come out whole.
    const size_t windowFrames = 400;
    const std::vector<float> loud = toFloat(sine(8000, 1000.0, 0.5, windowFrames * 100));
    analysis.Analyze(loud.data(), loud.data(), loud.size());
    // 16 passes of 4096 windows make 65536, at which a 16-bit count would be back at zero and only
    // the 100 loud windows would be left to set the gain. Counted in full, 5 % of 65636 windows
    // are about 3282, far more than 100, so the result is that of silence. One block is reused to
    // keep memory small.
    const std::vector<float> silence(windowFrames * 4096, 0.0f);
    for (int i = 0; i < 16; ++i)
        analysis.Analyze(silence.data(), silence.data(), silence.size());
    EXPECT_NEAR(analysis.GetTitleGain(), 94.5, 1e-9);
}

} // namespace oc
