/*
 * Checks the analysis behind a waveform: MP3 files are made from formulas, decoded in slices into
 * one envelope per thumbnail sample, and drawn as vertical lines. Creating a thumbnail puts its
 * source on the time slice thread; each slice analyses a stretch, and the source leaves the thread
 * when it is done. Only then are the envelope counts final, so the tests run the slices to the end
 * before they compare them, except where a half-analysed state is the point. Drawing is checked
 * either by pixels on a real surface or by the lines that a recording one receives.
 */
#include "oc_WaveformTestSupport.h"
#include "support/oc_TestTrackMedia.h"
#include "oc_core/audio/oc_Decoder.h"
#include "oc_engine/waveform/oc_SimpleGraphics.h"
#include "oc_engine/waveform/oc_WaveFormThumbnail.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

constexpr int samplesPerThumbnailSample = 512;

class WaveFormThumbnailTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // Encodes a file the first time its name is asked for and returns the same file from then on.
    // The name alone decides, so a different source or other options need a name of their own.
    static fs::path recording(const std::string& name, const std::string& source,
                              const std::vector<std::string>& extra = {})
    {
        const fs::path path = fixtures.path() / name;
        if (!fs::exists(path))
            test::encodeMp3(path, source, extra);
        return path;
    }
    // A stereo sine of 1000 Hz at half of full scale, the same in both channels. The length is
    // part of the name, so files of different lengths don't get mixed up.
    static fs::path sine(int seconds = 2)
    {
        return recording("sine" + std::to_string(seconds) + ".mp3",
                         "aevalsrc=0.5*sin(2*PI*1000*t)|0.5*sin(2*PI*1000*t):s=44100:d=" + std::to_string(seconds));
    }

    // The new thumbnail's source waits on the fixture's thread, and nothing is analysed until the
    // test runs a slice.
    ReferenceCountedObjectPtr<WaveFormThumbnail> make(const fs::path& file, bool eq = true,
                                                      int samples = samplesPerThumbnailSample, int loResTarget = 0,
                                                      const std::string& contentType = "audio/mpeg")
    {
        return WaveFormThumbnail::New(File(file.string()), contentType, thread, eq, samples, loResTarget);
    }

    // Never started: the test runs the slices itself.
    TimeSliceThread thread { "Waveform Thread" };
    // Static, so the encoded files are shared by the tests of the suite instead of being made
    // again for each one.
    static test::TempDir fixtures;
};

test::TempDir WaveFormThumbnailTest::fixtures;

// About 15500 envelopes are far more than the target of 1000, so neighbouring ones are combined
// for the low-resolution index. The length is only compared roughly, and later figures are worked
// out from the length actually found.
TEST_F(WaveFormThumbnailTest, ThreeMinutesGiveOneEnvelopePerWholeThumbnailSampleAndTheLoResStepFitsTheTarget)
{
    const fs::path file = recording("three-minutes.mp3", "aevalsrc=0.8*sin(2*PI*440*t):s=44100:d=180");
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(file, true, samplesPerThumbnailSample, 1000);
    ASSERT_EQ(thread.getNumClients(), 1);
    test::runTimeSlices(thread);

    const int64_t length = thumbnail->getLengthInFrames();
    // 7,938,000 frames and the encoder's delay and padding.
    EXPECT_NEAR(double(length), 7938000.0, 3000.0);
    EXPECT_EQ(thumbnail->getSampleRate(), 44100.0);
    EXPECT_EQ(thumbnail->getNumberOfChannels(), 1);
    EXPECT_TRUE(thumbnail->getFinished());
    // The incomplete last thumbnail sample is counted but gives no envelope.
    EXPECT_EQ(thumbnail->getNumSamplesFinished(), length);
    EXPECT_EQ(thumbnail->getEnvelopes()->Size(), length / samplesPerThumbnailSample);
    // 512 doubles to 8192 (length / 8192 = 968 is not above 1000): steps of 4096 frames, 8 per low-resolution one.
    EXPECT_EQ(thumbnail->getSourceSamplesPerLoResThumbnailSample(), 4096);
    // 4096 / 512 = 8 envelopes go into each low-resolution one. The division drops a remainder, so
    // an incomplete last group gives no entry.
    EXPECT_EQ(thumbnail->getLoResEnvelopes()->Size(), thumbnail->getEnvelopes()->Size() / 8);
    EXPECT_NEAR(thumbnail->getEnvelopes()->SamplePeak(), 0.8, 0.05);
}

// Two seconds give about 172 envelopes, already fewer than the target of 1000, so nothing is
// combined and both indexes have the same size.
TEST_F(WaveFormThumbnailTest, ShortTrackKeepsOneLoResEnvelopePerThumbnailSample)
{
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), true, samplesPerThumbnailSample, 1000);
    test::runTimeSlices(thread);
    ASSERT_GT(thumbnail->getEnvelopes()->Size(), 100);
    EXPECT_EQ(thumbnail->getSourceSamplesPerLoResThumbnailSample(), samplesPerThumbnailSample);
    EXPECT_EQ(thumbnail->getLoResEnvelopes()->Size(), thumbnail->getEnvelopes()->Size());
}

// The lower limit of 1 holds at construction as well as in the setter, which rules out a step of
// zero or less. A step set before the first slice is the one used for the analysis.
TEST_F(WaveFormThumbnailTest, SamplesPerThumbnailSampleBelowOneBecomeOne)
{
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), false, 0);
    EXPECT_EQ(thumbnail->getSourceSamplesPerThumbnailSample(), 1);
    thumbnail->setSourceSamplesPerThumbnailSample(-5);
    EXPECT_EQ(thumbnail->getSourceSamplesPerThumbnailSample(), 1);
    thumbnail->setSourceSamplesPerThumbnailSample(2048);
    test::runTimeSlices(thread);
    EXPECT_EQ(thumbnail->getEnvelopes()->Size(), thumbnail->getLengthInFrames() / 2048);
    // Changing the step after the analysis must not stop the drawing. The bands are off here, so
    // 10 columns give 10 lines; with bands there would be 30.
    thumbnail->setSourceSamplesPerThumbnailSample(0);
    test::RecordingGraphics g;
    thumbnail->drawChannel(g, 0, 10, 100, 0.0, 1.0, 0);
    EXPECT_EQ(g.lines.size(), 10u);
}

// Three ways to fail lead to the same result. In the last case the file itself is good, but the
// content type given for it has no decoder.
TEST_F(WaveFormThumbnailTest, UndecodableMediaHasNoLengthNoEnvelopesAndDrawsNothing)
{
    const fs::path noise = fixtures.path() / "noise.mp3";
    test::writeFileBytes(noise, std::string(30000, '\x11'));
    struct Case
    {
        std::string name;
        fs::path file;
        std::string contentType;
    };
    const Case cases[] = {
        { "not audio", noise, "audio/mpeg" },
        { "missing file", fixtures.path() / "missing.mp3", "audio/mpeg" },
        { "no decoder for the content type", sine(), "application/ogg" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(c.file, true, 256, 1000, c.contentType);
        // It finishes at the first read and leaves the thread.
        EXPECT_LE(test::runTimeSlices(thread), 3);
        EXPECT_EQ(thumbnail->getLengthInFrames(), 0);
        EXPECT_EQ(thumbnail->getSampleRate(), 44100.0);
        EXPECT_EQ(thumbnail->getNumberOfChannels(), 2);
        // After a failure the defaults count, not the arguments: 256 and a target of 1000 were
        // asked for, but the step is 512 and the low-resolution step 0.
        EXPECT_EQ(thumbnail->getSourceSamplesPerThumbnailSample(), 512);
        EXPECT_EQ(thumbnail->getSourceSamplesPerLoResThumbnailSample(), 0);
        EXPECT_TRUE(thumbnail->getEnvelopes()->Empty());
        EXPECT_TRUE(thumbnail->getFinished());
        test::RecordingGraphics g;
        thumbnail->drawChannel(g, 0, 100, 100, 0.0, 0.0, 0);
        thumbnail->drawOneChannel(g, 0, 100, 100, 0.0, 0.0, 0);
        EXPECT_TRUE(g.lines.empty());
    }
}

// The second way to create a thumbnail takes file and content type from the track's media. The
// two-second sine is about 88200 frames long, which shows that the right file was opened.
TEST_F(WaveFormThumbnailTest, TrackReferenceGivesTheFileAndContentTypeOfItsMedia)
{
    ReferenceCountedObjectPtr<test::TestTrackMedia> media(new test::TestTrackMedia(File(sine().string())));
    media->setContentType("audio/mpeg");
    media->setWritingHasFinished(true);
    ReferenceCountedObjectPtr<ITrackRef> ref(new test::MediaOnlyTrackRef(ReferenceCountedObjectPtr<ITrackMedia>(media.get())));
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail =
        WaveFormThumbnail::New(ref, thread, true, samplesPerThumbnailSample, 0);
    test::runTimeSlices(thread);
    EXPECT_NEAR(double(thumbnail->getLengthInFrames()), 88200.0, 3000.0);
    EXPECT_EQ(thumbnail->getEnvelopes()->Size(), thumbnail->getLengthInFrames() / samplesPerThumbnailSample);

    // A track without media must still give a usable thumbnail, one that is simply empty.
    ReferenceCountedObjectPtr<ITrackRef> withoutMedia(new test::MediaOnlyTrackRef(nullptr));
    ReferenceCountedObjectPtr<WaveFormThumbnail> empty =
        WaveFormThumbnail::New(withoutMedia, thread, true, samplesPerThumbnailSample, 0);
    test::runTimeSlices(thread);
    EXPECT_EQ(empty->getLengthInFrames(), 0);
    EXPECT_TRUE(empty->getEnvelopes()->Empty());
}

// A surface 100 rows high spans 2.5 units, thus 40 rows per unit with zero at row 50. A peak of
// 0.5 reaches 20 rows up to row 30, and the trough 20 rows down to row 70. Switching the bands on
// must not change this outline.
TEST_F(WaveFormThumbnailTest, SineAtHalfScaleDrawsItsWholeBandFromThirtyToSeventy)
{
    for (const bool eq : { false, true })
    {
        SCOPED_TRACE(eq ? "with bands" : "whole signal only");
        ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), eq);
        test::runTimeSlices(thread);
        std::shared_ptr<SimpleGraphics> g = SimpleGraphics::New(60, 100, true);
        // From 0.5 s on, past the follower's settling.
        thumbnail->drawChannel(*g, 0, 60, 100, 0.5, 1.5, 0);
        for (int x = 0; x < 60; x += 7)
        {
            SCOPED_TRACE("column " + std::to_string(x));
            const auto [top, bottom] = test::paintedRows(*g, x);
            EXPECT_NEAR(top, 30, 1);
            EXPECT_NEAR(bottom, 70, 1);
            // Fully covered rows have the whole band's colour; the other bands lie around the middle.
            for (int y : { top + 1, top + 3, top + 5, bottom - 6, bottom - 4, bottom - 2 })
                EXPECT_TRUE(test::isColour(test::pixel(*g, x, y), 106, 106, 106)) << "y " << y;
        }
    }
}

// The range covers little more than five envelopes but has 20 columns. Columns are not stretched:
// each moves on by one envelope, so 0 to 4 show the last five and 5 to 19 repeat the final one.
TEST_F(WaveFormThumbnailTest, LinesFollowTheEnvelopesAndTheLastRepeatsPastTheEnd)
{
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), true);
    test::runTimeSlices(thread);
    ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes = thumbnail->getEnvelopes();
    const int count = envelopes->Size();
    const double seconds = double(thumbnail->getLengthInFrames()) / 44100.0;
    const double startOfLastFive = double((count - 5) * samplesPerThumbnailSample) / 44100.0;

    test::RecordingGraphics g;
    thumbnail->drawChannel(g, 10, 20, 100, startOfLastFive, seconds, 0);
    ASSERT_EQ(g.lines.size(), 60u);
    const double scale = 100.0 / 2.5;
    const int bandColours[3][3] = { { 106, 106, 106 }, { 231, 208, 51 }, { 200, 54, 20 } };
    for (int column = 0; column < 20; ++column)
    {
        const Envelope& e = (*envelopes)[std::min(count - 5 + column, count - 1)];
        for (int band = 0; band < 3; ++band)
        {
            const test::RecordingGraphics::Line& line = g.lines[size_t(column * 3 + band)];
            const auto which = static_cast<Envelope::EnvelopeBand>(band);
            EXPECT_EQ(line.x, 10 + column);
            EXPECT_EQ(line.red, bandColours[band][0]);
            EXPECT_EQ(line.green, bandColours[band][1]);
            EXPECT_EQ(line.blue, bandColours[band][2]);
            EXPECT_EQ(line.alpha, 255);
            EXPECT_FLOAT_EQ(line.top, float((1.25 - e.Peak(which)) * scale));
            EXPECT_FLOAT_EQ(line.bottom, float((1.25 - e.Trough(which)) * scale));
        }
    }

    // The one-sided form has zero at the bottom edge and spreads 1.25 units over the full height,
    // 80 rows per unit. A peak of 0.5 would start at row 60, and the line runs down to row 100.
    test::RecordingGraphics oneSided;
    thumbnail->drawOneChannel(oneSided, 0, 4, 100, -3.0, 1.0, 0);
    ASSERT_EQ(oneSided.lines.size(), 12u);
    // A negative start counts as 0.
    EXPECT_FLOAT_EQ(oneSided.lines[0].top, float((1.25 - (*envelopes)[0].Peak(Envelope::Whole)) * 100.0 / 1.25));
    EXPECT_FLOAT_EQ(oneSided.lines[0].bottom, 100.0f);
}

// 0.5 s is 22050 frames, but only 8192 are ready. The request is then dropped as a whole, without
// drawing the part that is known.
TEST_F(WaveFormThumbnailTest, StretchNotYetAnalysedDrawsNothing)
{
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), true);
    TimeSliceClient* source = thread.getClient(0);
    ASSERT_NE(source, nullptr);
    // The first slice scans and then analyses 16 thumbnail samples (8192 frames).
    EXPECT_EQ(source->useTimeSlice(), 0);
    EXPECT_EQ(thumbnail->getNumSamplesFinished(), 16 * samplesPerThumbnailSample);
    EXPECT_EQ(thumbnail->getEnvelopes()->Size(), 16);

    test::RecordingGraphics g;
    thumbnail->drawChannel(g, 0, 10, 100, 0.0, 0.5, 0);
    thumbnail->drawOneChannel(g, 0, 10, 100, 0.0, 0.5, 0);
    EXPECT_TRUE(g.lines.empty());
    // Ends exactly at the last analysed frame, which is allowed: 10 columns with three bands give
    // 30 lines.
    thumbnail->drawChannel(g, 0, 10, 100, 0.0, 8192.0 / 44100.0, 0);
    EXPECT_EQ(g.lines.size(), 30u);
}

// The right channel carries a louder sine of another pitch, so any share of it in the picture
// would change the outline. The encoder's joint stereo is turned off to keep the channels apart.
TEST_F(WaveFormThumbnailTest, MonoDrawsLikeTheLeftChannelOfItsStereoTwin)
{
    const std::string left = "0.6*sin(2*PI*330*t)*(0.3+0.7*abs(sin(2*PI*0.7*t)))";
    const fs::path mono = recording("mono.mp3", "aevalsrc=" + left + ":d=3:s=44100");
    const fs::path stereo =
        recording("stereo.mp3", "aevalsrc=" + left + "|0.9*sin(2*PI*97*t):d=3:s=44100", { "-joint_stereo", "0" });
    ReferenceCountedObjectPtr<WaveFormThumbnail> a = make(mono, true);
    ReferenceCountedObjectPtr<WaveFormThumbnail> b = make(stereo, true);
    test::runTimeSlices(thread);
    ASSERT_EQ(a->getNumberOfChannels(), 1);
    ASSERT_EQ(b->getNumberOfChannels(), 2);
    ASSERT_EQ(a->getEnvelopes()->Size(), b->getEnvelopes()->Size());

    std::shared_ptr<SimpleGraphics> ga = SimpleGraphics::New(200, 100, true);
    std::shared_ptr<SimpleGraphics> gb = SimpleGraphics::New(200, 100, true);
    a->drawChannel(*ga, 0, 200, 100, 0.0, 2.9, 0);
    b->drawChannel(*gb, 0, 200, 100, 0.0, 2.9, 0);
    // Lossy coding differs a little between the two files: each column's extent agrees within a pixel.
    for (int x = 0; x < 200; ++x)
    {
        const auto ea = test::paintedRows(*ga, x);
        const auto eb = test::paintedRows(*gb, x);
        EXPECT_NEAR(ea.first, eb.first, 1) << "column " << x;
        EXPECT_NEAR(ea.second, eb.second, 1) << "column " << x;
    }
}

// Here the thread really runs, so the test waits for the source to leave it, for up to 6000 rounds
// of 5 ms or 30 seconds, before it reads the results.
TEST_F(WaveFormThumbnailTest, RunsOnItsOwnThreadAndLeavesItWhenFinished)
{
    thread.startThread(1);
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), true);
    for (int i = 0; i < 6000 && thread.getNumClients() > 0; ++i)
        Thread::sleep(5);
    EXPECT_EQ(thread.getNumClients(), 0);
    EXPECT_TRUE(thumbnail->getFinished());
    EXPECT_EQ(thumbnail->getEnvelopes()->Size(), thumbnail->getLengthInFrames() / samplesPerThumbnailSample);
    thread.stopThread(-1);
}

// No slice has run, so the source is still waiting on the thread. Dropping the last reference has
// to take it off at once.
TEST_F(WaveFormThumbnailTest, DestroyingTheThumbnailTakesItsSourceOffTheThread)
{
    ReferenceCountedObjectPtr<WaveFormThumbnail> thumbnail = make(sine(), true);
    EXPECT_EQ(thread.getNumClients(), 1);
    thumbnail = nullptr;
    EXPECT_EQ(thread.getNumClients(), 0);
}

} // namespace

} // namespace oc
