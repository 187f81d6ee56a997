/*
 * Checks how a media finds its begin and end in a recorded audio file, both as byte offsets and as
 * sample positions, and what it writes next to that file. Expected values come from framesOf,
 * which scans the source audio with the decoder, while the media works on a file under the storage
 * folder. Where a test sets a begin, it does so before finishWriting, which fixes the end and
 * leaves an index file with the suffix .sei; writeCueSheet turns the resulting samples into times.
 * Listener notices are compared as text, so their order and the order of their fields count too.
 */
#include "oc_data/general/oc_TrackMedia.h"

#include "oc_TrackMediaTest.h"
#include "oc_basics/files/oc_FileReader.h"
#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_core/io/oc_SubregionReader.h"
#include "oc_data/general/oc_CueSheet.h"
#include "support/oc_TraceCapture.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace oc
{
namespace
{

using test::MediaNotices;
using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;

class TrackMediaPointsTest : public test::TrackMediaTest
{
protected:
    // The frames of a file as the decoder scans them.
    ReferenceCountedObjectPtr<IFrameIndex> framesOf(const std::filesystem::path& path,
                                                    const std::string& contentType = "audio/mpeg")
    {
        // Scan is repeated until it returns false, and only then is the index taken. A failed
        // setup is reported but does not stop the scan. The returned pointer holds a reference, so
        // the index stays valid after the decoder is gone.
        ReferenceCountedObjectPtr<Decoder> decoder =
            Decoder::Create(contentType, FileReader::Create(File(path.string())));
        EXPECT_TRUE(decoder->setup());
        while (decoder->Scan())
        {
        }
        return decoder->FrameIndex();
    }

    // The minimum length is set through a static call and so can outlast the test. Setting it to
    // 90 in the destructor also works after a failed ASSERT, which leaves the test body early.
    ~TrackMediaPointsTest() override { SystemInfo::setMinimumMediaLength(90); }
};

TEST_F(TrackMediaPointsTest, BeginAtTheStartTakesTheFormatOfTheFirstFrame)
{
    MediaPtr media = mediaOf("medias/a.mp3", mp3());
    MediaNotices notices;
    media->addListener(&notices, notices.queue);
    notices.take();

    media->updateBegin(0, 0);
    EXPECT_EQ(media->getPrimeOffset(), 0);
    EXPECT_EQ(media->getInOffset(), 0);
    EXPECT_EQ(media->getInSample(), 0);
    EXPECT_EQ(media->getSampleRate(), 44100);
    // The fields of a begin notice are the prime offset, the in offset, the in sample and the
    // sample rate.
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "begin 0 0 0 44100" }));
    media->removeListener(&notices);
}

TEST_F(TrackMediaPointsTest, BeginAtAnOffsetCountsTheSamplesBeforeIt)
{
    const auto frames = framesOf(mp3());
    ASSERT_GT(frames->Size(), 40);
    const int64_t inOffset = (*frames)[30].InputOffset();
    MediaPtr media = mediaOf("medias/a.mp3", mp3());

    // Ten frames are asked for as a lead-in. Frames 0 to 29 lie before the in offset, so the prime
    // offset is the start of frame 20 and the lead-in runs from 20 to 29.
    media->updateBegin(10, inOffset);
    EXPECT_EQ(media->getInOffset(), inOffset);
    // The file goes on well past the in offset: only the bytes before it are decoded.
    EXPECT_EQ(media->getInSample(), (*frames)[30].FrameOffset()) << "the decoder's length of the first 30 frames";
    EXPECT_EQ(media->getPrimeOffset(), (*frames)[20].InputOffset()) << "nine frames before the last one, frame 29";
    EXPECT_EQ(media->getSampleRate(), 44100);
}

TEST_F(TrackMediaPointsTest, BeginThatCannotReadTheFileTracesAndStillNotifies)
{
    test::TraceCapture trace(CTracer::ERROR);
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/missing.mp3", "audio/mpeg");
    // Values that differ from the expected ones: after the failed read the prime offset 5 and the
    // in sample 7 have become 0, the in offset is the 5000 asked for, and only the rate is kept.
    media->setBegin(5, 6, 7, 2, 44100);
    MediaNotices notices;
    media->addListener(&notices, notices.queue);
    notices.take();

    EXPECT_NO_THROW(media->updateBegin(10, 5000));
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "begin 0 5000 0 44100" }));
    EXPECT_NE(trace.text().find("TrackMedia::updateBegin Can't open " + (storage / "medias/missing.mp3").string() +
                                " for reading"),
              std::string::npos)
        << trace.text();
    media->removeListener(&notices);
}

TEST_F(TrackMediaPointsTest, BeginWithoutADecoderForTheContentTypeStartsAtZero)
{
    MediaPtr media = mediaOf("medias/a.ogg", mp3(), "audio/ogg");
    media->setBegin(5, 6, 7, 2, 22050);
    media->updateBegin(10, 5000);
    EXPECT_EQ(media->getPrimeOffset(), 0);
    EXPECT_EQ(media->getInSample(), 0);
    EXPECT_EQ(media->getInOffset(), 5000);
    EXPECT_EQ(media->getSampleRate(), 22050) << "the format stays when nothing better is found";

    // With no decoder there are no frames to look the samples up in, so the in sample stays 0
    // rather than 44100 and the out sample stays -1, the value for an unknown end.
    media->updateBeginFromSamplePos(10, 44100);
    media->updateEndFromSamplePos(88200);
    EXPECT_EQ(media->getInSample(), 0) << "the sample-position operations change nothing";
    EXPECT_EQ(media->getOutSample(), -1);
}

TEST_F(TrackMediaPointsTest, BeginFromASamplePositionMovesToItsFrame)
{
    const auto frames = framesOf(mp3());
    MediaPtr media = mediaOf("medias/a.mp3", mp3());

    // Five samples into frame 100: the in offset goes to the frame's start while the in sample
    // keeps the 5. Here the lead-in of ten includes the frame itself, 91 to 100, whereas
    // updateBegin counts ten frames before its offset.
    const int64_t inSample = (*frames)[100].FrameOffset() + 5;
    media->updateBeginFromSamplePos(10, inSample);
    EXPECT_EQ(media->getInOffset(), (*frames)[100].InputOffset());
    EXPECT_EQ(media->getInSample(), inSample) << "stored exactly, inside the frame at the in offset";
    EXPECT_EQ(media->getPrimeOffset(), (*frames)[91].InputOffset());
    EXPECT_EQ(media->getSampleRate(), 44100);

    // 100 seconds is far beyond the 30 second file. The offset is held at the last frame, but the
    // sample is stored as given, 4410000.
    media->updateBeginFromSamplePos(10, 100 * 44100);
    EXPECT_EQ(media->getInOffset(), frames->Back().InputOffset()) << "past the end: the last frame";
    EXPECT_EQ(media->getInSample(), 100 * 44100);
}

TEST_F(TrackMediaPointsTest, EndFromASamplePositionMovesToItsFrameAndNotifies)
{
    const auto frames = framesOf(mp3());
    MediaPtr media = mediaOf("medias/a.mp3", mp3());
    MediaNotices notices;
    media->addListener(&notices, notices.queue);
    notices.take();

    const int64_t outSample = (*frames)[500].FrameOffset() + 10;
    media->updateEndFromSamplePos(outSample);
    EXPECT_EQ(media->getOutOffset(), (*frames)[500].InputOffset());
    EXPECT_EQ(media->getOutSample(), outSample);
    // An end notice gives the out offset, the out sample and the length. LengthInFrames counts
    // samples, not MP3 frames, so it compares with seconds times the sample rate.
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "end " + std::to_string((*frames)[500].InputOffset()) + " " +
                                                          std::to_string(outSample) + " " +
                                                          std::to_string(frames->LengthInFrames()) + " finished" }));

    // Without frames the points stay, and the end is still reported.
    MediaPtr missing = TrackMedia::New(0, nullptr, "", "", "medias/missing.mp3", "audio/mpeg");
    missing->setOutOffset(99);
    missing->addListener(&notices, notices.queue);
    notices.take();
    // The notice carries the sample asked for, with 0 and -1 for the offset and length that could
    // not be found, while the media keeps 99 and -1. Notice and media can therefore differ after a
    // failure.
    missing->updateEndFromSamplePos(1000);
    EXPECT_EQ(missing->getOutOffset(), 99);
    EXPECT_EQ(missing->getOutSample(), -1);
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "end 0 1000 -1 finished" }));
    media->removeListener(&notices);
    missing->removeListener(&notices);
}

TEST_F(TrackMediaPointsTest, FinishingWritesTheIndexAndFixesTheEnd)
{
    const auto frames = framesOf(mp3());
    MediaPtr media = mediaOf("medias/a.mp3", mp3());
    media->updateBegin(10, (*frames)[40].InputOffset());
    MediaNotices notices;
    media->addListener(&notices, notices.queue);
    notices.take();

    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(mp3()));
    // Three bytes into frame 1000. The out offset keeps them, while the out sample goes back to
    // the start of that frame.
    const int64_t outOffset = (*frames)[1000].InputOffset() + 3;
    media->finishWriting(outOffset);

    EXPECT_TRUE(std::filesystem::exists(storage / "medias/a.sei"));
    EXPECT_EQ(media->getOutOffset(), outOffset);
    EXPECT_EQ(media->getOutSample(), (*frames)[1000].FrameOffset());
    EXPECT_EQ(media->getInSample(), (*frames)[40].FrameOffset());
    EXPECT_EQ(media->getInOffset(), (*frames)[40].InputOffset()) << "finishing leaves the in offset";
    EXPECT_EQ(media->getFileSize(), size);
    EXPECT_EQ(media->getSampleRate(), 44100);
    // About 30 seconds are 1323000 samples; the tolerance is two MP3 frames, 2304 samples.
    EXPECT_NEAR(static_cast<double>(media->getLengthInFrames()), 30.0 * 44100, 2 * 1152);
    EXPECT_TRUE(media->getWritingHasFinished());
    EXPECT_FALSE(media->getIsBuffering());
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "end " + std::to_string(outOffset) + " " +
                                                              std::to_string((*frames)[1000].FrameOffset()) + " " +
                                                              std::to_string(media->getLengthInFrames()) + " finished",
                                                          "buffer 0 0" }));
    media->removeListener(&notices);
}

TEST_F(TrackMediaPointsTest, ASecondFinishReadsTheIndexFile)
{
    const auto frames = framesOf(mp3());
    MediaPtr media = mediaOf("medias/a.mp3", mp3());
    const int64_t outOffset = (*frames)[700].InputOffset();
    media->finishWriting(outOffset);
    const int64_t length = media->getLengthInFrames();

    // The same bytes count, none of them audio: only the index file can give the frames now.
    test::writeFileBytes(storage / "medias/a.mp3", std::string(std::filesystem::file_size(mp3()), '\0'));
    // Scanning the zero bytes would find no frames and give an out sample of -1. The file had to
    // keep its size, because an index is checked against the size of its file.
    media->finishWriting(outOffset);
    EXPECT_EQ(media->getOutSample(), (*frames)[700].FrameOffset());
    EXPECT_EQ(media->getLengthInFrames(), length);
}

TEST_F(TrackMediaPointsTest, AnIndexFileThatCannotBelongToTheFileIsRebuilt)
{
    MediaPtr longer = mediaOf("medias/long.mp3", mp3());
    longer->finishWriting(std::filesystem::file_size(mp3()));

    // A shorter file under a name whose index file is the longer one's.
    const std::string bytes = test::readFileBytes(mp3());
    test::writeFileBytes(storage / "medias/short.mp3", bytes.substr(0, bytes.size() / 3));
    // This index has entries past the end of the short file, which holds a third of the bytes.
    // Using it would give about 1323000 samples instead of about 441000.
    std::filesystem::copy_file(storage / "medias/long.sei", storage / "medias/short.sei");
    MediaPtr shorter = TrackMedia::New(0, nullptr, "", "", "medias/short.mp3", "audio/mpeg");
    shorter->finishWriting(bytes.size() / 3);
    EXPECT_LT(shorter->getLengthInFrames(), longer->getLengthInFrames() / 2);
    EXPECT_NEAR(static_cast<double>(shorter->getLengthInFrames()), 10.0 * 44100, 2 * 1152);
}

TEST_F(TrackMediaPointsTest, FinishingADeletedFileLeavesAShortMedia)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/gone.mp3", "audio/mpeg");
    media->setBegin(0, 0, 1000, 2, 44100);
    // The flag is a negative one: false leaves the length check on, which gives the reason
    // expected below.
    media->setNoTrackLengthCheck(false);
    media->finishWriting(5000);
    EXPECT_EQ(media->getOutSample(), -1);
    EXPECT_EQ(media->getInSample(), 0);
    EXPECT_EQ(media->getFileSize(), 0);
    EXPECT_EQ(media->getOutOffset(), 5000);
    EXPECT_TRUE(media->getWritingHasFinished());
    EXPECT_TRUE(media->shouldBeDeleted());
    EXPECT_EQ(media->getShouldBeDeletedReason(), "Short track");
}

TEST_F(TrackMediaPointsTest, FinishingAFileWithoutFramesStartsAtSampleZero)
{
    std::filesystem::create_directories(storage / "medias");
    // Unlike a deleted file, this one can be read and keeps its size; it only has no frames. The
    // length is then 0 and the rate 44100.
    test::writeFileBytes(storage / "medias/noise.mp3", std::string(20000, '\0'));
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/noise.mp3", "audio/mpeg");
    media->finishWriting(20000);
    EXPECT_EQ(media->getOutSample(), -1);
    EXPECT_EQ(media->getInSample(), 0) << "not the smaller of 0 and -1";
    EXPECT_EQ(media->getSampleRate(), 44100);
    EXPECT_EQ(media->getLengthInFrames(), 0);
    EXPECT_EQ(media->getFileSize(), 20000);
}

TEST_F(TrackMediaPointsTest, FinishingAnAacFile)
{
    const auto frames = framesOf(aac(), "audio/aacp");
    MediaPtr media = mediaOf("medias/a.aac", aac(), "audio/aacp");
    media->finishWriting(frames->Back().InputOffset());
    EXPECT_EQ(media->getOutSample(), frames->Back().FrameOffset());
    EXPECT_EQ(media->getSampleRate(), 44100);
    EXPECT_NEAR(static_cast<double>(media->getLengthInFrames()), 10.0 * 44100, 3 * 1024);
}

struct FileEndCase
{
    const char* name;
    bool aacFile;
    // The samples one frame stands for, 1152 for MP3 and 1024 for AAC, used to turn a count of
    // frames into a distance in samples.
    int64_t samplesPerFrame;
};

class FinishingAtTheFileEndTest : public TrackMediaPointsTest, public ::testing::WithParamInterface<FileEndCase>
{
};

// A recording closed at its end keeps its last frame: the out sample is the one after it, as at a cut.
TEST_P(FinishingAtTheFileEndTest, TheLastFrameStaysInTheTrack)
{
    const std::filesystem::path& audio = GetParam().aacFile ? aac() : mp3();
    const std::string contentType = GetParam().aacFile ? "audio/aacp" : "audio/mpeg";
    const auto frames = framesOf(audio, contentType);
    MediaPtr media = mediaOf(std::string("medias/end.") + (GetParam().aacFile ? "aac" : "mp3"), audio, contentType);
    media->updateBegin(10, (*frames)[40].InputOffset());
    media->finishWriting(static_cast<int64_t>(std::filesystem::file_size(audio)));

    EXPECT_EQ(media->getOutSample(), media->getLengthInFrames());
    // The index may close with an entry at the file's end, which is no frame.
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(audio));
    int lastFrame = frames->Size() - 1;
    // Walks back over entries that start at or after the file's end. It relies on at least one
    // real frame, or the position would run below 0.
    while ((*frames)[lastFrame].InputOffset() >= size)
        --lastFrame;
    // Frames 40 to lastFrame, both included, are lastFrame + 1 - 40 frames. If the last one were
    // 1000, that would make 961 frames, or 1107072 samples of MP3.
    EXPECT_EQ(media->getOutSample() - media->getInSample(), GetParam().samplesPerFrame * (lastFrame + 1 - 40));
    // A cut at the last frame's start leaves that frame out.
    MediaPtr cut = mediaOf(std::string("medias/cut.") + (GetParam().aacFile ? "aac" : "mp3"), audio, contentType);
    cut->finishWriting((*frames)[lastFrame].InputOffset());
    EXPECT_EQ(cut->getOutSample(), (*frames)[lastFrame].FrameOffset());
    EXPECT_EQ(cut->getOutSample() + GetParam().samplesPerFrame, media->getOutSample());
}

INSTANTIATE_TEST_SUITE_P(Formats, FinishingAtTheFileEndTest,
                         ::testing::Values(FileEndCase { "Mp3", false, 1152 }, FileEndCase { "Aac", true, 1024 }),
                         [](const auto& info) { return std::string(info.param.name); });

// A whole file made by ffmpeg, finished at its end, keeps the index it got: a later finish or play reads it
// back as it is (the AAC decoder closes its index with an entry at the file's end).
TEST_P(FinishingAtTheFileEndTest, TheIndexWrittenIsReadBackByTheNextFinish)
{
    const std::filesystem::path& audio = GetParam().aacFile ? aac() : mp3();
    const std::string contentType = GetParam().aacFile ? "audio/aacp" : "audio/mpeg";
    const std::string name = std::string("medias/whole.") + (GetParam().aacFile ? "aac" : "mp3");
    MediaPtr media = mediaOf(name, audio, contentType);
    const int64_t size = static_cast<int64_t>(std::filesystem::file_size(audio));
    media->finishWriting(size);
    const std::filesystem::path sei = (storage / name).replace_extension(".sei");
    // The struct keyword is needed, because a function has the name stat as well.
    struct stat first
    {
    };
    ASSERT_EQ(::stat(sei.c_str(), &first), 0) << "the index file is kept";
    // Reading the index against the file's size has to succeed for the next finish to use it, so a
    // closing entry at exactly that size must be accepted.
    EXPECT_TRUE(IFrameIndex::New()->Read(File(sei.string()), size));

    MediaPtr again = TrackMedia::New(0, nullptr, "", "", name, contentType);
    again->finishWriting(size);
    struct stat second
    {
    };
    ASSERT_EQ(::stat(sei.c_str(), &second), 0);
    EXPECT_EQ(second.st_ino, first.st_ino) << "the index was built and written again";
    EXPECT_EQ(again->getOutSample(), media->getOutSample());
    EXPECT_EQ(again->getLengthInFrames(), media->getLengthInFrames());
}

TEST_F(TrackMediaPointsTest, FinishingWithoutAFileSetsFixedValues)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    // The in sample and the rate give way to 0 and 44100, while the prime and in offsets keep 11
    // and 22. Unlike a finish with a file, this one sends neither an end nor a buffer notice.
    media->setBegin(11, 22, 33, 2, 48000);
    MediaNotices notices;
    media->addListener(&notices, notices.queue);
    notices.take();
    media->finishWriting();
    EXPECT_EQ(media->getInSample(), 0);
    EXPECT_EQ(media->getOutOffset(), 0);
    EXPECT_EQ(media->getOutSample(), 0);
    EXPECT_EQ(media->getSampleRate(), 44100);
    EXPECT_EQ(media->getFileSize(), 0);
    EXPECT_EQ(media->getLengthInFrames(), 0);
    EXPECT_EQ(media->getInOffset(), 22);
    EXPECT_EQ(media->getPrimeOffset(), 11);
    EXPECT_TRUE(media->getWritingHasFinished());
    EXPECT_FALSE(media->getIsBuffering());
    EXPECT_TRUE(notices.take().empty());
    media->removeListener(&notices);
}

TEST(CueSheet, TimesRoundOnceToWholeFrames)
{
    struct Case
    {
        int64_t sample;
        int64_t rate;
        // Minutes, seconds and frames, with 75 frames to the second. The minutes grow past two
        // digits when they have to.
        const char* time;
    };
    // Rounding must carry into the seconds and minutes: 43806 samples at 44100 are 74.5 frames,
    // which round to 75 and give 00:01:00. At 48000, 61.5 seconds are 61 seconds and 37.5 frames,
    // rounded up to 38. A negative sample, or a rate of 0 or less, gives zero. INT64_MAX times 75
    // does not fit into 64 bits, so the sample cannot simply be multiplied first.
    const Case cases[] = {
        { 0, 44100, "00:00:00" },
        { 441000, 44100, "00:10:00" },
        { 10584000, 44100, "04:00:00" },
        { 44100 + 588, 44100, "00:01:01" },       // 1/75 s
        { 44100 * 149 / 150, 44100, "00:01:00" }, // would be frame 75 without carrying
        { 59 * 44100 + 44000, 44100, "01:00:00" },
        { 44100 * 6000, 44100, "100:00:00" },
        { 48000 * 61 + 24000, 48000, "01:01:38" },
        { -1, 44100, "00:00:00" },
        { 44100, 0, "00:00:00" }, // a media without a known rate
        { 44100, -44100, "00:00:00" },
        { INT64_MAX, 44100, "3485779303422:03:54" }, // no overflow on the way
    };
    for (const Case& c : cases)
        EXPECT_EQ(CueSheet::formatTime(c.sample, c.rate), c.time) << c.sample << " at " << c.rate;
}

TEST_F(TrackMediaPointsTest, TheCueSheetNamesTheFileAndItsThreeTracks)
{
    std::filesystem::create_directories(storage / "medias");
    // The old sheet is longer on purpose: writing over its start without cutting it off would
    // leave its tail behind.
    test::writeFileBytes(storage / "medias/a.cue", "old and much longer content than the new one could ever be");
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.aac", "audio/aacp");
    // Track 02 starts at the in sample, 441000 or 10 seconds, and track 03 at the out sample, 240
    // seconds or four minutes. The test makes no a.aac, as the sheet is built from the media's
    // values, and its type reads MP3 for AAC audio too.
    media->setBegin(0, 0, 10 * 44100, 2, 44100);
    media->setOutSample(240 * 44100);
    media->writeCueSheet(false);
    EXPECT_EQ(test::readFileBytes(storage / "medias/a.cue"), "FILE \"a.aac\" MP3\n"
                                                             "\tTRACK 01 AUDIO\n"
                                                             "\t\tINDEX 01 00:00:00\n"
                                                             "\tTRACK 02 AUDIO\n"
                                                             "\t\tINDEX 01 00:10:00\n"
                                                             "\tTRACK 03 AUDIO\n"
                                                             "\t\tINDEX 01 04:00:00\n");
}

// A child whose files may not grow past a few bytes stands for a full disk: the media is finished all the same,
// and neither a cut-off index file nor a cut-off cue sheet is left for the next reader.
TEST_F(TrackMediaPointsTest, OnAFullDiskNoCutOffIndexOrCueSheetIsLeft)
{
    const auto frames = framesOf(mp3());
    MediaPtr media = mediaOf("medias/a.mp3", mp3());
    const int64_t outOffset = (*frames)[700].InputOffset();
    // The child works on its own copy of media, so finishing there does not change the parent's
    // object; the files in storage are shared. The lowered limit ends with the child as well.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        // By default this signal ends the process when a write passes the size limit. Ignored, it
        // lets the write fail with an error instead, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit size { 16, 16 };
        setrlimit(RLIMIT_FSIZE, &size);
        media->finishWriting(outOffset);
        media->writeCueSheet(false);
        // The child reports through its exit status, as a failed EXPECT there would not reach the
        // parent's results. The bits add up: 6 means that both files were left.
        int failures = 0;
        failures |= media->getOutSample() == (*frames)[700].FrameOffset() ? 0 : 1;
        failures |= std::filesystem::exists(storage / "medias/a.sei") ? 2 : 0;
        failures |= std::filesystem::exists(storage / "medias/a.cue") ? 4 : 0;
        // Leaves without running the exit handlers and static destructors copied from the test
        // program, which belong to the parent.
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child crashed";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the points, 2: an index file, 4: a cue sheet";

    // With room again the index and the sheet are written whole.
    media->setWritingHasFinished(false);
    media->finishWriting(outOffset);
    media->writeCueSheet(false);
    EXPECT_GT(std::filesystem::file_size(storage / "medias/a.sei"), 16u);
    EXPECT_GT(std::filesystem::file_size(storage / "medias/a.cue"), 16u);
}

TEST_F(TrackMediaPointsTest, NoCueSheetWithoutAnEnd)
{
    std::filesystem::create_directories(storage / "medias");
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    // No out sample has been set, so there is no time for the third track.
    media->setBegin(0, 0, 0, 2, 44100);
    media->writeCueSheet(false);
    EXPECT_FALSE(std::filesystem::exists(storage / "medias/a.cue"));

    // An existing sheet is neither removed nor emptied when no new one can be made.
    test::writeFileBytes(storage / "medias/a.cue", "kept");
    media->writeCueSheet(false);
    EXPECT_EQ(test::readFileBytes(storage / "medias/a.cue"), "kept");

    media->setOutSample(44100);
    // Now the end is known and only the rate of 0 stands in the way, since samples cannot be
    // turned into times without it.
    media->setBegin(0, 0, 0, 2, 0);
    media->writeCueSheet(false);
    EXPECT_EQ(test::readFileBytes(storage / "medias/a.cue"), "kept") << "no sample rate, no cue sheet";
}

} // namespace
} // namespace oc
