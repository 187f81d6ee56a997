/*
 * Checks VirtualFileReader2, which reads a media file while it is still being written. The reader
 * holds reads back until a minimum number of bytes is ahead, reports the fill through the media to
 * its listeners, and then lets data flow. Once it learns that writing has finished, it releases
 * whatever is left and can reach the end of the stream. Notices travel through a queue that the
 * tests drain by hand, so a notice has to be drained before its effect is checked.
 */
#include "oc_core/io/oc_VirtualFileReader2.h"

#include "support/oc_TestTrackMedia.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>

namespace oc
{

namespace
{

using Notice = test::RecordingMediaListener::Notice;

// Appends bytes the way the recorder does: each write reaches the file before the call returns.
void append(const File& file, size_t count, char fill = 'x')
{
    // Leaving the function closes the stream and so flushes it, which is what makes the bytes
    // visible to a reader with its own handle.
    std::ofstream out(file.getFullPathName(), std::ios::binary | std::ios::app);
    out << std::string(count, fill);
}

// Grows the file on a thread of its own, as the recorder's feed thread does.
void appendOnAnotherThread(const File& file, size_t count)
{
    std::thread writer([&] { append(file, count); });
    // Joining here means the file has its full new size before the next read, so the expected
    // fills are exact.
    writer.join();
}

class VirtualFileReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Appending nothing still creates the file, so the media starts with one that exists and
        // is empty.
        append(mediaFile(), 0);
        media = new test::TestTrackMedia(mediaFile());
        media->addListener(&heard, queue);
        // A new listener is sent the media's current state. Draining and clearing it here lets
        // each test start with an empty list.
        queue.synchronize();
        heard.notices.clear();
    }
    void TearDown() override
    {
        // The listener is the last member and so the first to be destroyed; it has to be off the
        // media, with the queue drained, before that happens.
        media->removeListener(&heard);
        queue.synchronize();
    }

    File mediaFile() const { return File((dir.path() / "growing.mp3").string()); }

    std::vector<Notice> drainNotices()
    {
        queue.synchronize();
        auto notices = heard.notices;
        heard.notices.clear();
        return notices;
    }

    test::TempDir dir;
    ManualCallQueue queue { "Test Media Listeners" };
    ReferenceCountedObjectPtr<test::TestTrackMedia> media;
    test::RecordingMediaListener heard;
};

} // namespace

TEST_F(VirtualFileReaderTest, HoldsReadsBackUntilTheMinimumBufferIsAhead)
{
    appendOnAnotherThread(mediaFile(), 10000);
    auto reader = VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(media));
    ASSERT_TRUE(reader->Open());
    EXPECT_FALSE(reader->getWritingHasFinished());

    unsigned char buffer[4096];
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    // A 'w' notice carries the minimum and then the bytes ahead. 10000 is below 32768, so the read
    // gives nothing; with 30000 more the fill is 40000 and reads pass.
    EXPECT_EQ(drainNotices(), (std::vector<Notice> { { 'w', 32768, 10000, false } }));
    EXPECT_TRUE(media->getIsBuffering());

    // An unchanged fill is not reported again.
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    EXPECT_TRUE(drainNotices().empty());

    appendOnAnotherThread(mediaFile(), 30000);
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), sizeof(buffer));
    EXPECT_EQ(drainNotices(), (std::vector<Notice> { { 'w', 32768, 40000, false } }));
    EXPECT_FALSE(media->getIsBuffering());

    // Flowing now: reads pass through even when little is ahead, and are not reported.
    reader->Seek(39990);
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 10u);
    // Nothing is left to read, but writing has not finished, so an empty read means "not yet" and
    // the end flag stays off.
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    EXPECT_FALSE(reader->EOS());
    EXPECT_TRUE(drainNotices().empty());
}

TEST_F(VirtualFileReaderTest, EachRefillWhileFlowingDoublesTheMinimum)
{
    // Two megabytes keep more ahead than the largest minimum, so each read in the loop can fill
    // the buffer and return to flowing.
    appendOnAnotherThread(mediaFile(), 2 * 1048576);
    auto reader = VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(media));
    ASSERT_TRUE(reader->Open());
    unsigned char buffer[16];
    ASSERT_EQ(reader->Read(buffer, sizeof(buffer)), sizeof(buffer));
    EXPECT_EQ(reader->MinimumBufferSize(), 32768);

    // The minimum doubles from 32768 up to 524288; the next doubling would give 1048576 and is
    // capped at 1048575, where it stays.
    for (int expected : { 65536, 131072, 262144, 524288, 1048575, 1048575 })
    {
        reader->ForceBufferRefill();
        EXPECT_EQ(reader->MinimumBufferSize(), expected);
        // Buffering again: a second refill before the buffer is full changes nothing.
        reader->ForceBufferRefill();
        EXPECT_EQ(reader->MinimumBufferSize(), expected);
        // This read ends the buffering. Without it the next refill would count as a repeated one
        // and leave the minimum unchanged.
        ASSERT_EQ(reader->Read(buffer, sizeof(buffer)), sizeof(buffer)) << expected;
    }
    const std::vector<Notice> notices = drainNotices();
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().first, 1048575);
}

TEST_F(VirtualFileReaderTest, RefillAfterAnUnderrunWaitsForTheLargerBuffer)
{
    appendOnAnotherThread(mediaFile(), 40000);
    auto reader = VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(media));
    ASSERT_TRUE(reader->Open());
    std::vector<unsigned char> buffer(40000);
    // Takes all 40000 bytes, so nothing is ahead when the refill is asked for.
    ASSERT_EQ(reader->Read(buffer.data(), buffer.size()), 40000u);
    drainNotices();

    reader->ForceBufferRefill();
    appendOnAnotherThread(mediaFile(), 50000);
    // The refill has raised the minimum to 65536. 50000 bytes would have passed the first minimum
    // but are held back now; 20000 more make 70000 and release them.
    EXPECT_EQ(reader->Read(buffer.data(), buffer.size()), 0u);
    EXPECT_EQ(drainNotices(), (std::vector<Notice> { { 'w', 65536, 50000, false } }));
    appendOnAnotherThread(mediaFile(), 20000);
    EXPECT_EQ(reader->Read(buffer.data(), buffer.size()), 40000u);
    EXPECT_EQ(drainNotices(), (std::vector<Notice> { { 'w', 65536, 70000, false } }));
}

TEST_F(VirtualFileReaderTest, EndOfWritingReleasesAShortFileAndEndsTheStream)
{
    appendOnAnotherThread(mediaFile(), 1000);
    auto reader = VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(media));
    ASSERT_TRUE(reader->Open());
    // The reader learns of the end of writing as a listener of the media, so it has to be
    // registered, and drainNotices below delivers the notice to it.
    media->addListener(reader.get(), queue);
    unsigned char buffer[4096];
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    drainNotices();

    media->finishWriting(1000);
    const std::vector<Notice> notices = drainNotices();
    EXPECT_TRUE(reader->getWritingHasFinished());
    // The last notice reports a fill equal to the minimum although only 1000 bytes exist, so
    // listeners see the buffering as over.
    EXPECT_EQ(notices,
              (std::vector<Notice> { { 'e', 1000, -1, true }, { 'w', 0, 0, false }, { 'w', 32768, 32768, false } }));

    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 1000u);
    // The last bytes do not set the end flag; the empty read after them does.
    EXPECT_FALSE(reader->EOS());
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    EXPECT_TRUE(reader->EOS());
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);

    // After writing has finished a refill is ignored, and a seek resumes the stream.
    reader->ForceBufferRefill();
    EXPECT_EQ(reader->MinimumBufferSize(), 32768);
    // The seek clears the end flag, and 400 of the 1000 bytes remain after position 600.
    EXPECT_EQ(reader->Seek(600), 600);
    EXPECT_FALSE(reader->EOS());
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 400u);
    // The media was given a plain pointer, so the reader is taken off before its last reference
    // goes away at the end of the test.
    media->removeListener(reader.get());
}

TEST_F(VirtualFileReaderTest, EndNoticesOfOtherMediaOrUnfinishedEndsAreIgnored)
{
    appendOnAnotherThread(mediaFile(), 1000);
    auto reader = VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(media));
    ASSERT_TRUE(reader->Open());
    ReferenceCountedObjectPtr<ITrackMedia> other(new test::TestTrackMedia(mediaFile()));
    // The other media uses the same file, so the reader must compare the media objects and not
    // their paths. The second call names the right media but passes false for finished.
    reader->onTrackMediaEndChanged(other, 1000, -1, -1, true);
    reader->onTrackMediaEndChanged(ReferenceCountedObjectPtr<ITrackMedia>(media), 1000, -1, -1, false);
    EXPECT_FALSE(reader->getWritingHasFinished());
    unsigned char buffer[16];
    // 1000 bytes are still below the minimum, so an empty read shows that neither notice released
    // the buffer.
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
}

TEST_F(VirtualFileReaderTest, FollowsAFileThatAnotherThreadWritesToTheEnd)
{
    // The writer appends in small steps and finishes; the reader drains its notices between reads, as a
    // decode thread does, and must end up with every byte.
    auto reader = VirtualFileReader2::Create(ReferenceCountedObjectPtr<ITrackMedia>(media));
    ASSERT_TRUE(reader->Open());
    media->addListener(reader.get(), queue);

    // Completed before the writer starts and only read afterwards, so both threads can use it
    // without a lock.
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += std::string(997, static_cast<char>('a' + i % 26));
    std::thread writer(
        [&]
        {
            for (int i = 0; i < 200; ++i)
                append(mediaFile(), 997, static_cast<char>('a' + i % 26));
            media->finishWriting(static_cast<int64_t>(expected.size()));
        });

    std::string received;
    unsigned char buffer[1500];
    while (!reader->EOS())
    {
        // Delivers the end notice to the reader. Without it the end flag would never be set and
        // the loop would not finish.
        queue.synchronize();
        const unsigned long count = reader->Read(buffer, sizeof(buffer));
        received.append(reinterpret_cast<const char*>(buffer), count);
        if (count == 0)
            std::this_thread::yield();
    }
    writer.join();
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    media->removeListener(reader.get());
}

TEST_F(VirtualFileReaderTest, FinishedFileFlowsAtOnceWithoutReports)
{
    append(mediaFile(), 100);
    // Passing true declares the file complete, so its 100 bytes are read at once although they are
    // far below the minimum.
    auto reader = VirtualFileReader2::Create(mediaFile(), true);
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(reader->Length(), 100);
    unsigned char buffer[256];
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 100u);
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    EXPECT_TRUE(reader->EOS());
    EXPECT_EQ(reader->Position(), 100);
}

TEST_F(VirtualFileReaderTest, MissingFileEndsAtOnce)
{
    auto reader = VirtualFileReader2::Create(File((dir.path() / "gone.mp3").string()), false);
    EXPECT_FALSE(reader->Open());
    // A failed Open counts as finished and ended, even though Create was told that writing goes
    // on, so a loop that waits for the end does not hang.
    EXPECT_TRUE(reader->EOS());
    EXPECT_TRUE(reader->getWritingHasFinished());
    unsigned char buffer[16];
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(reader->Position(), 0);
}

TEST_F(VirtualFileReaderTest, MediaDoubleReplaysItsStateToANewListenerOnly)
{
    media->setBegin(100, 517, 1152, 2, 44100);
    media->raiseBufferStateChanged(32768, 5000);
    drainNotices();

    test::RecordingMediaListener late;
    media->addListener(&late, queue);
    queue.synchronize();
    // The late listener gets the begin, end and buffer state as it stands now, while the one
    // already registered hears nothing new.
    EXPECT_EQ(late.notices,
              (std::vector<Notice> { { 'b', 100, 517, false }, { 'e', 0, -1, false }, { 'w', 32768, 5000, false } }));
    EXPECT_TRUE(drainNotices().empty());

    media->raiseBufferStateChanged(32768, 6000);
    queue.synchronize();
    EXPECT_EQ(late.notices.back(), (Notice { 'w', 32768, 6000, false }));
    EXPECT_EQ(drainNotices(), (std::vector<Notice> { { 'w', 32768, 6000, false } }));
    // This listener lives on the stack and has to be removed before it goes out of scope.
    media->removeListener(&late);
}

} // namespace oc
