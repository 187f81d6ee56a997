/*
 * Checks the chain from samples to stored envelopes: a follower that holds peak and trough with a
 * slow decay, an analyzer that takes float buffers and answers per band, and an index that keeps
 * envelopes in memory and in a file. The follower and analyzer get signals whose results can be
 * worked out by hand. The index is written and read back, and is also fed bytes laid out by the
 * test itself, so that writer and reader cannot agree on a wrong format unnoticed.
 */
#include "oc_basics/files/oc_File.h"
#include "oc_core/audio/oc_EnvelopeFollowerPeakTrough.h"
#include "oc_core/audio/oc_IEnvelopeIndex.h"
#include "oc_core/audio/oc_WaveFormAnalyzer.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace oc
{

namespace
{

// Gives every band its own values, and the extra 0.5 keeps a trough from being the mirror of its
// peak. A base of 1.0 gives peaks 1, 2, 3 and troughs -1.5, -2.5, -3.5, so mixed-up bands show in
// a comparison.
Envelope envelopeOf(double base)
{
    Envelope envelope;
    for (int band = 0; band < Envelope::bandCount; ++band)
    {
        envelope.Peak(static_cast<Envelope::EnvelopeBand>(band), base + band);
        envelope.Trough(static_cast<Envelope::EnvelopeBand>(band), -base - band - 0.5);
    }
    return envelope;
}

// Compares exactly, without tolerance: envelopes are copied or stored as full doubles, so any
// difference is an error.
void expectSameEnvelope(const Envelope& a, const Envelope& b)
{
    for (int band = 0; band < Envelope::bandCount; ++band)
    {
        const auto which = static_cast<Envelope::EnvelopeBand>(band);
        EXPECT_EQ(a.Peak(which), b.Peak(which));
        EXPECT_EQ(a.Trough(which), b.Trough(which));
    }
}

void appendDouble(std::string& bytes, double value)
{
    // Copying the bit pattern and shifting it out low byte first gives little-endian output
    // whatever the byte order of the host.
    uint64_t bits = 0;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(EnvelopeFollowerPeakTrough, CoefficientReachesOneHundredthAfterTheSetTime)
{
    // 250 ms at 44100 Hz are 11025 samples, and this factor multiplied by itself 11025 times gives
    // 0.01.
    const float coefficient = std::pow(0.01f, 1.0f / 11025.0f);
    EnvelopeFollowerPeakTrough follower;
    follower.Setup(250.0f, 44100);
    const float one = 1.0f;
    follower.Process(1, &one);
    EXPECT_EQ(follower.Peak(), 1.0f);
    // The trough decays up towards the signal.
    EXPECT_FLOAT_EQ(follower.Trough(), 1.0f - coefficient);

    // 11025 samples at 44100 Hz are 250 ms: the peak decays from 1.0 to 0.01.
    const std::vector<float> zeros(11025, 0.0f);
    follower.Process(zeros.size(), zeros.data());
    // The margin absorbs the rounding that builds up over 11025 float multiplications.
    EXPECT_NEAR(follower.Peak(), 0.01f, 2e-4f);

    EnvelopeFollowerPeakTrough single;
    single.Setup(250.0f, 44100);
    single.Process(1, &one);
    const float zero = 0.0f;
    single.Process(1, &zero);
    // After one zero sample the peak is the coefficient itself, with no accumulated rounding to
    // hide a wrong factor.
    EXPECT_FLOAT_EQ(single.Peak(), coefficient);
}

TEST(EnvelopeFollowerPeakTrough, NegativeSamplePullsTheTroughAtOnce)
{
    EnvelopeFollowerPeakTrough follower;
    follower.Setup(250.0f, 44100);
    // 0.5 raises the peak at once; -0.75 then sets the trough at once while the peak makes one
    // decay step, to just under 0.5.
    const float samples[] = { 0.5f, -0.75f, -0.25f };
    follower.Process(2, samples);
    EXPECT_EQ(follower.Trough(), -0.75f);
    EXPECT_GT(follower.Peak(), 0.49f);
    EXPECT_LT(follower.Peak(), 0.5f);
    // -0.25 lies above the trough, so the trough creeps up by one small step instead of jumping to
    // it.
    follower.Process(1, samples + 2);
    EXPECT_LT(follower.Trough(), -0.74f);
    EXPECT_GT(follower.Trough(), -0.75f);
}

TEST(WaveFormAnalyzer, BandsOffAnswersEveryBandWithTheWholeSignal)
{
    WaveFormAnalyzer analyzer(44100, 512, 1, false);
    std::vector<float> samples(512);
    // 5 kHz lies far from the low band, whose peak would be close to zero if the bands were split,
    // so equal answers show that no splitting took place.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.8f * std::sin(2.0f * static_cast<float>(M_PI) * 5000.0f * i / 44100.0f);
    analyzer.Process(1, samples.data(), samples.size());
    EXPECT_GT(analyzer.EnvelopePeak(0), 0.7f);
    for (int band : { 1, 2 })
    {
        EXPECT_EQ(analyzer.EnvelopePeak(band), analyzer.EnvelopePeak(0));
        EXPECT_EQ(analyzer.EnvelopeTrough(band), analyzer.EnvelopeTrough(0));
    }
}

TEST(WaveFormAnalyzer, BandsFollowTheirPartOfTheSignal)
{
    // A 5 kHz tone has almost nothing below 100 Hz.
    WaveFormAnalyzer analyzer(44100, 4096, 1, true);
    std::vector<float> samples(4096);
    // Counting the phase on over the blocks keeps the sine free of jumps, which would put energy
    // into the other bands. Four blocks, about 0.37 s, let the start of the tone die away before
    // the checks.
    for (int block = 0; block < 4; ++block)
    {
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = 0.8f * std::sin(2.0f * static_cast<float>(M_PI) * 5000.0f * (block * 4096 + i) / 44100.0f);
        analyzer.Process(1, samples.data(), samples.size());
    }
    EXPECT_GT(analyzer.EnvelopePeak(Envelope::High), 0.7f);
    EXPECT_LT(analyzer.EnvelopeTrough(Envelope::High), -0.7f);
    EXPECT_LT(std::fabs(analyzer.EnvelopePeak(Envelope::Low)), 0.02f);
    EXPECT_NEAR(analyzer.SamplePeak(), 0.8f, 1e-3f);
}

TEST(WaveFormAnalyzer, StrideAndStepPickTheFramesSeen)
{
    // Interleaved stereo: the left channel stays at 0.25, the right carries a spike the analyzer must not see.
    WaveFormAnalyzer stereo(44100, 64, 1, false);
    std::vector<float> interleaved(128, 0.25f);
    // Index 21 is 2 * 10 + 1, the right channel of frame 10; a stride of 2 passes over it.
    interleaved[21] = 0.9f;
    stereo.Process(2, interleaved.data(), 64);
    EXPECT_FLOAT_EQ(stereo.SamplePeak(), 0.25f);

    // Step 4 sees frames 0, 4, 8, ...: a spike at frame 6 is skipped, one at frame 8 is seen.
    WaveFormAnalyzer stepped(44100, 64, 4, false);
    std::vector<float> mono(64, 0.1f);
    mono[6] = 0.7f;
    stepped.Process(1, mono.data(), 64);
    EXPECT_FLOAT_EQ(stepped.SamplePeak(), 0.1f);
    // The 0.7 at frame 6 is still there, so a result of 0.6 shows both that it is skipped and that
    // the sample peak is a magnitude, without sign.
    mono[8] = -0.6f;
    stepped.Process(1, mono.data(), 64);
    EXPECT_FLOAT_EQ(stepped.SamplePeak(), 0.6f);
}

TEST(EnvelopeIndex, WriteThenReadGivesTheSameEnvelopes)
{
    test::TempDir dir;
    const File file((dir / "track.env").string());
    auto index = IEnvelopeIndex::New();
    EXPECT_TRUE(index->Empty());
    EXPECT_EQ(index->SamplePeak(), 0.0);
    index->SamplePeak(0.875);
    for (int i = 0; i < 5; ++i)
        index->Append(envelopeOf(i * 0.1));
    index->Write(file);
    // 8 bytes for the sample peak, then 48 for each envelope: three bands with two doubles each,
    // 248 bytes in all.
    EXPECT_EQ(file.getSize(), 8 + 48 * 5);

    auto read = IEnvelopeIndex::New();
    read->Read(file);
    ASSERT_EQ(read->Size(), 5);
    EXPECT_TRUE(read->IsNotEmpty());
    EXPECT_EQ(read->SamplePeak(), 0.875);
    for (int i = 0; i < 5; ++i)
        expectSameEnvelope((*read)[i], (*index)[i]);
}

TEST(EnvelopeIndex, StoredLayoutIsLittleEndianPeakThenTroughPerBand)
{
    test::TempDir dir;
    std::string bytes;
    appendDouble(bytes, 0.5);
    for (int record = 0; record < 2; ++record)
        for (double value : { 1.0, -1.0, 2.0, -2.0, 3.0, -3.0 })
            appendDouble(bytes, value + record * 10);
    // Ten bytes are less than a whole 48-byte record, and the reader has to drop them without
    // losing the two records before.
    bytes.append(10, '\x7f');
    writeBytes(dir / "a.env", bytes);

    auto index = IEnvelopeIndex::New();
    index->Read(File((dir / "a.env").string()));
    ASSERT_EQ(index->Size(), 2);
    EXPECT_EQ(index->SamplePeak(), 0.5);
    // The second record holds 11, 9, 12, 8, 13, 7, which puts Whole first, High second and Low
    // third.
    EXPECT_EQ((*index)[1].Peak(Envelope::Whole), 11.0);
    EXPECT_EQ((*index)[1].Trough(Envelope::Whole), 9.0);
    EXPECT_EQ((*index)[1].Peak(Envelope::High), 12.0);
    EXPECT_EQ((*index)[1].Trough(Envelope::Low), 7.0);
}

TEST(EnvelopeIndex, MissingOrTooShortFileLeavesTheIndexAlone)
{
    test::TempDir dir;
    // One byte short of the 8-byte sample peak, so not even the header can be read.
    writeBytes(dir / "short.env", std::string(7, '\0'));
    for (const char* name : { "missing.env", "short.env" })
    {
        SCOPED_TRACE(name);
        auto index = IEnvelopeIndex::New();
        // Filled before the read, so a reader that cleared the index before noticing the failure
        // would be caught.
        index->SamplePeak(0.25);
        index->Append(envelopeOf(1.0));
        index->Read(File((dir / name).string()));
        EXPECT_EQ(index->Size(), 1);
        EXPECT_EQ(index->SamplePeak(), 0.25);
    }
}

TEST(EnvelopeIndex, ClonesCopyARangeAndThePeak)
{
    auto index = IEnvelopeIndex::New();
    index->SamplePeak(0.6);
    for (int i = 0; i < 6; ++i)
        index->Append(envelopeOf(i));

    auto all = index->Clone();
    ASSERT_EQ(all->Size(), 6);
    EXPECT_EQ(all->SamplePeak(), 0.6);
    (*all)[0].Peak(Envelope::Whole, 99.0);
    // The clone's entry was just set to 99.0, so an unchanged 0.0 here shows that the entries are
    // copied, not shared.
    EXPECT_EQ((*index)[0].Peak(Envelope::Whole), 0.0);

    // The arguments are a first entry and a count, not an end: entries 2, 3 and 4 are copied.
    auto part = index->Clone(2, 3);
    ASSERT_EQ(part->Size(), 3);
    EXPECT_EQ(part->SamplePeak(), 0.6);
    for (int i = 0; i < 3; ++i)
        expectSameEnvelope((*part)[i], (*index)[i + 2]);

    index->Clear();
    EXPECT_TRUE(index->Empty());
    EXPECT_EQ(part->Size(), 3);
}

} // namespace oc
