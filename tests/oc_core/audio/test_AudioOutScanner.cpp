/*
 * Checks the scanner that reads media files on its own thread, builds a frame index for each,
 * stores it beside the recording as a ".sei" file and announces it to listeners. Tests place
 * recordings in a temporary directory, ask for scans and wait while a manual queue delivers the
 * notices. Requests may be made before or after Start(), which several tests use to control what
 * is pending when the thread begins. The cases cover reuse and rebuilding of stored indexes, the
 * order of announcements, and media that cannot be decoded, stored or scanned yet.
 */
#include "oc_core/audio/oc_AudioOutScanner2.h"

#include "oc_PlaybackTestSupport.h"
#include "support/oc_SmallFileSystem.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace oc
{

namespace
{

using test::Recordings;

// Keeps each announced media with its index, in order of arrival. The references hold both alive,
// so tests can compare pointers later.
class ScannerEvents : public AudioOutScanner2::Listener
{
public:
    void OnAudioPropertiesChanged(ReferenceCountedObjectPtr<ITrackMedia> media,
                                  ReferenceCountedObjectPtr<IFrameIndex> index) override
    {
        heard.push_back({ media, index });
    }
    void OnAudioEnvelopesChanged(ReferenceCountedObjectPtr<ITrackMedia>, ReferenceCountedObjectPtr<IEnvelopeIndex>) override
    {
        ++envelopes;
    }

    std::vector<std::pair<ReferenceCountedObjectPtr<ITrackMedia>, ReferenceCountedObjectPtr<IFrameIndex>>> heard;
    int envelopes = 0;
};

class AudioOutScannerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Decoder::InitDecoders(); }

    // The listener is added here, but starting the scanner is left to each test, so that requests
    // can be queued before its thread runs.
    void SetUp() override { scanner.AddListener(&events, &queue); }
    void TearDown() override
    {
        // Stopping comes first so that no new notices arise; then the listener is removed and the
        // queue drained. The listener is declared last and destroyed first, so it must be detached
        // by then.
        scanner.Stop();
        scanner.RemoveListener(&events);
        queue.synchronize();
    }

    ReferenceCountedObjectPtr<test::TestTrackMedia> media(const std::string& recording, const std::string& copy)
    {
        auto made = test::finishedMedia(Recordings::instance().get(recording), dir / copy);
        // 441000 frames are ten seconds at 44.1 kHz. Each recording gets this value, even the
        // longer one, so the index lengths that tests compare have to come from the scan.
        made->setLengthInFrames(441000);
        return made;
    }

    bool waitForNotices(size_t count)
    {
        // Waits for at least this many notices while serving the queue. Tests that allow no more
        // than that check the count again afterwards.
        return test::waitFor([&] { return events.heard.size() >= count; }, &queue);
    }

    // Declared first and so destroyed last, after the scanner that works on files in it.
    test::TempDir dir;
    ManualCallQueue queue { "Test Scanner Listener" };
    AudioOutScanner2 scanner;
    ScannerEvents events;
};

} // namespace

TEST_F(AudioOutScannerTest, AMediaWithoutIndexFileGetsOneBesideIt)
{
    scanner.Start();
    for (const char* recording : { "stereo44.mp3", "stereo48.aac" })
    {
        SCOPED_TRACE(recording);
        // Cleared for each recording, so that waiting for one notice means the one of this round.
        events.heard.clear();
        auto scanned = media(recording, std::string("scanned-") + recording);
        const std::filesystem::path indexPath = std::filesystem::path(scanned->getFilename()).replace_extension(".sei");
        ASSERT_FALSE(std::filesystem::exists(indexPath));
        scanner.Scan(scanned, AudioOutScanner2::defaultPriority);
        ASSERT_TRUE(waitForNotices(1));
        ASSERT_EQ(events.heard[0].first.get(), scanned.get());
        const auto& index = events.heard[0].second;
        EXPECT_GT(index->Size(), 300);
        EXPECT_GT(index->LengthInFrames(), 400000);
        EXPECT_EQ(index->NumberOfChannels(), 2);

        // The file has to be there by the time the notice arrives, so it is stored before the
        // index is announced.
        ASSERT_TRUE(std::filesystem::exists(indexPath));
        auto stored = IFrameIndex::New();
        ASSERT_TRUE(stored->Read(File(indexPath.string())));
        EXPECT_EQ(stored->Size(), index->Size());
        EXPECT_EQ(stored->LengthInFrames(), index->LengthInFrames());
        EXPECT_EQ(stored->SampleRate(), index->SampleRate());
        // Nothing is left of the temporary file it was written to.
        int files = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
            ++files;
        // Each round leaves a recording and its index: two files after the first, four after the
        // second.
        EXPECT_EQ(files, recording == std::string("stereo44.mp3") ? 2 : 4);
    }
    EXPECT_EQ(events.envelopes, 0);
}

// The index a scan wrote is the one the next play reads: the file is not written again, for MP3 and for
// AAC, whose index closes with an entry at the file's end.
TEST_F(AudioOutScannerTest, TheNextPlayReadsTheIndexTheScanWrote)
{
    scanner.Start();
    size_t notices = 0;
    for (const char* recording : { "stereo44.mp3", "stereo48.aac" })
    {
        SCOPED_TRACE(recording);
        const std::string copy = std::string("again-") + recording;
        const std::filesystem::path indexPath = (dir / copy).replace_extension(".sei");
        scanner.Scan(media(recording, copy), AudioOutScanner2::defaultPriority);
        // The count runs on over both recordings, as the list is not cleared here: notices 1 and 2
        // belong to the first, 3 and 4 to the second.
        ASSERT_TRUE(waitForNotices(++notices));
        struct stat first
        {
        };
        ASSERT_EQ(::stat(indexPath.c_str(), &first), 0);

        // Another play of the same file, as a new media of the library.
        ReferenceCountedObjectPtr<test::TestTrackMedia> again(new test::TestTrackMedia(File((dir / copy).string())));
        again->setContentType(test::contentTypeOf(dir / copy));
        const int64_t size = static_cast<int64_t>(std::filesystem::file_size(dir / copy));
        again->setOutOffset(size);
        again->setFileSize(size);
        again->setWritingHasFinished(true);
        again->setLengthInFrames(441000);
        scanner.Scan(again, AudioOutScanner2::defaultPriority);
        ASSERT_TRUE(waitForNotices(++notices));
        struct stat second
        {
        };
        ASSERT_EQ(::stat(indexPath.c_str(), &second), 0);
        // A scan writes to a temporary file that then takes the index's place, which would bring a
        // new inode. The same inode means the stored file was kept.
        EXPECT_EQ(second.st_ino, first.st_ino) << "the index was written again";
        // The counter is already raised for the second scan, so notices - 2 is the first scan of
        // this recording: entry 0 against 1, then entry 2 against 3.
        EXPECT_EQ(events.heard.back().second->Size(), events.heard[notices - 2].second->Size());
    }
}

// On a full disk the scan still publishes its index, but puts no index file in place and leaves no
// temporary file behind.
TEST_F(AudioOutScannerTest, AnIndexThatCannotBeWrittenIsNotPutInPlace)
{
    test::SmallFileSystem disk(dir / "disk", 4 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.failure() << "); the full disk is not tried";
    // The recording is copied before the disk is filled, since afterwards there would be no room
    // for it.
    auto scanned = media("stereo44.mp3", "disk/full.mp3");
    ASSERT_TRUE(disk.fill());
    scanner.Start();
    scanner.Scan(scanned, AudioOutScanner2::defaultPriority);
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_GT(events.heard[0].second->Size(), 300);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "disk"))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "filler", "full.mp3" }));
}

TEST_F(AudioOutScannerTest, AnIndexFileLeftFromAnotherMediaIsBuiltAgain)
{
    auto longer = media("long44.mp3", "longer.mp3");
    scanner.Start();
    scanner.Scan(longer, AudioOutScanner2::defaultPriority);
    ASSERT_TRUE(waitForNotices(1));
    const int64_t longLength = events.heard[0].second->LengthInFrames();

    // The same name now holds a shorter recording; the ".sei" of the longer one is still there.
    auto shorter = media("stereo44.mp3", "longer.mp3");
    // The name and the index path are the same as before, so a scanner that trusted the stored
    // file would announce the longer recording's length again.
    scanner.Scan(shorter, AudioOutScanner2::defaultPriority);
    ASSERT_TRUE(waitForNotices(2));
    const int64_t shortLength = events.heard[1].second->LengthInFrames();
    EXPECT_LT(shortLength, longLength);
    // The margin of 3000 frames is between two and three MP3 frames of 1152 samples.
    EXPECT_NEAR(static_cast<double>(shortLength), 441000.0, 3000.0);
}

TEST_F(AudioOutScannerTest, TheSameRequestTwiceInARowScansOnce)
{
    auto scanned = media("long44.mp3", "twice.mp3");
    scanner.Start();
    scanner.Scan(scanned, AudioOutScanner2::defaultPriority);
    scanner.Scan(scanned, AudioOutScanner2::defaultPriority);
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(scanner.ScansRun(), 1);
    // The condition never holds, so this call just serves the queue for the given time, here zero,
    // to let a second notice show itself.
    test::waitFor([] { return false; }, &queue, std::chrono::seconds(0));
    EXPECT_EQ(events.heard.size(), 1u);
}

// The stream that asked first (the playing track) still needs its positions when the next track's stream
// asks during its scan: the newer request is announced first, the interrupted one after it.
TEST_F(AudioOutScannerTest, ARequestForAnotherMediaDuringAScanIsAnnouncedFirstAndTheInterruptedOneAfterIt)
{
    // The first media is a pipe: its scan waits in opening it until the test opens the other end, so the
    // second request surely arrives during that scan.
    const std::filesystem::path pipe = dir / "first.mp3";
    // Opening a named pipe for reading blocks until some process opens it for writing, which keeps
    // the first scan waiting for as long as the test wants.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    ReferenceCountedObjectPtr<test::TestTrackMedia> first(new test::TestTrackMedia(File(pipe.string())));
    first->setFileSize(0);
    first->setLengthInFrames(441000);
    first->setWritingHasFinished(true);
    auto second = media("stereo44.mp3", "second.mp3");

    scanner.Start();
    scanner.Scan(first, AudioOutScanner2::defaultPriority);
    // A scan is counted from its start: the number is 1 although the first scan cannot have
    // finished.
    ASSERT_TRUE(test::waitFor([&] { return scanner.ScansRun() == 1; }));
    scanner.Scan(second, AudioOutScanner2::defaultPriority);
    // Each open of the pipe's other end lets a waiting scan of the first media go on.
    ASSERT_TRUE(test::waitFor(
        [&]
        {
            // With O_NONBLOCK the open fails at once when nobody is reading, instead of blocking
            // the test. Closing again gives the reader an end of file. The attempt is repeated
            // because the interrupted media has to be opened once more for its second scan.
            const int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                close(writer);
            return events.heard.size() >= 2;
        },
        &queue));

    EXPECT_EQ(events.heard[0].first.get(), second.get());
    EXPECT_EQ(events.heard[1].first.get(), first.get());
    queue.synchronize();
    EXPECT_EQ(events.heard.size(), 2u);
}

// A track and the ones prepared after it ask in a row, before the scanner's thread takes any of them.
TEST_F(AudioOutScannerTest, EveryMediaAskedForInARowIsAnnouncedOnce)
{
    const std::vector<ReferenceCountedObjectPtr<test::TestTrackMedia>> asked { media("stereo44.mp3", "playing.mp3"),
                                                                               media("mono44.mp3", "next.mp3"),
                                                                               media("stereo48.mp3", "after.mp3") };
    // The thread is not running yet, so all three requests are pending when it starts.
    for (const auto& request : asked)
        scanner.Scan(request, AudioOutScanner2::defaultPriority);
    scanner.Start();
    ASSERT_TRUE(waitForNotices(asked.size()));
    // Settled: nothing is announced twice.
    test::waitFor([] { return false; }, &queue, std::chrono::seconds(1));
    ASSERT_EQ(events.heard.size(), asked.size());
    for (const auto& request : asked)
        EXPECT_EQ(std::count_if(events.heard.begin(), events.heard.end(),
                                [&](const auto& notice) { return notice.first.get() == request.get(); }),
                  1)
            << request->getFilename();
    // The newest request is served first; the order of the other two is left open.
    EXPECT_EQ(events.heard[0].first.get(), asked.back().get());
}

TEST_F(AudioOutScannerTest, AnUndecodableMediaGetsAnEmptyIndexOfDefaultFormat)
{
    const std::filesystem::path garbage = dir / "garbage.mp3";
    test::writeFileBytes(garbage, std::string(20000, 'g'));
    ReferenceCountedObjectPtr<test::TestTrackMedia> broken(new test::TestTrackMedia(File(garbage.string())));
    broken->setFileSize(20000);
    broken->setWritingHasFinished(true);
    // Zero counts as a known length, unlike -1, so the scan goes ahead.
    broken->setLengthInFrames(0);
    scanner.Start();
    scanner.Scan(broken, AudioOutScanner2::defaultPriority);
    // The notice comes even though nothing can be decoded: the index is empty, with the default
    // 44100 Hz and two channels, and it is stored like any other.
    ASSERT_TRUE(waitForNotices(1));
    const auto& index = events.heard[0].second;
    EXPECT_EQ(index->LengthInFrames(), 0);
    EXPECT_EQ(index->SampleRate(), 44100);
    EXPECT_EQ(index->NumberOfChannels(), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "garbage.sei"));
}

TEST_F(AudioOutScannerTest, MediaStillWrittenOrOfUnknownLengthAreNotAnnounced)
{
    auto growing = media("stereo44.mp3", "growing.mp3");
    // The file on disk is complete; this flag alone marks it as still being written, and that is
    // enough to keep an index file from appearing.
    growing->setWritingHasFinished(false);
    auto unknown = media("stereo48.aac", "unknown.aac");
    // A length of -1 means that it is not known.
    unknown->setLengthInFrames(-1);
    auto known = media("mono44.mp3", "known.mp3");
    scanner.Start();
    for (auto* request : { growing.get(), unknown.get(), known.get() })
        scanner.Scan(request, AudioOutScanner2::defaultPriority);
    ASSERT_TRUE(waitForNotices(1));
    EXPECT_EQ(events.heard[0].first.get(), known.get());
    EXPECT_FALSE(std::filesystem::exists(dir / "growing.sei"));
}

TEST_F(AudioOutScannerTest, AListenerAddedAfterTheScanHearsNothing)
{
    auto scanned = media("stereo44.mp3", "late.mp3");
    scanner.Start();
    scanner.Scan(scanned, AudioOutScanner2::defaultPriority);
    ASSERT_TRUE(waitForNotices(1));
    ScannerEvents late;
    scanner.AddListener(&late, &queue);
    // Delivers whatever adding the listener may have queued. Earlier results are not repeated for
    // a newcomer.
    queue.synchronize();
    EXPECT_TRUE(late.heard.empty());
    // The listener is local while the scanner belongs to the fixture and lives on, so it has to be
    // removed before the test returns.
    scanner.RemoveListener(&late);
}

} // namespace oc
