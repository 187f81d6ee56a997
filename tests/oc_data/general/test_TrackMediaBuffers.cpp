/*
 * Checks the buffers that carry audio bytes from a media's writer to its readers. The first tests
 * drive the ring directly: bytes are held back until a threshold is reached, then flow in order,
 * and a refill starts the waiting again with a larger ring. The others go through TrackMedia,
 * whose createWriter and createReader give ends that meet either in the ring or in the media's
 * file. A counted byte pattern serves as payload, so lost, doubled or swapped bytes show up as a
 * mismatch.
 */
#include "oc_data/general/oc_TrackMediaCircularBufferImpl.h"
#include "oc_data/general/oc_TrackMediaFileBuffer.h"

#include "oc_TrackMediaTest.h"
#include "oc_basics/files/oc_FileReader.h"

#include <chrono>
#include <future>
#include <numeric>
#include <thread>

namespace oc
{
namespace
{

using test::MediaNotices;
using MediaPtr = ReferenceCountedObjectPtr<TrackMedia>;
using Ring = TrackMediaCircularBufferImpl::Buffer;

// The pattern repeats after 251 bytes, a prime that does not divide the ring's power-of-two sizes:
// bytes 32768 places apart are 138 steps apart in it. A start of n goes on where counting(n)
// stopped, so counting(1, 32766) is the byte after counting(32766).
std::vector<unsigned char> counting(size_t count, int start = 0)
{
    std::vector<unsigned char> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<unsigned char>((start + static_cast<int>(i)) % 251);
    return bytes;
}

int write(Ring& ring, const std::vector<unsigned char>& bytes)
{
    return ring.write(bytes.data(), static_cast<int>(bytes.size()));
}

std::vector<unsigned char> read(Ring& ring, int count)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(count));
    // The ring's own count cuts the vector to the bytes delivered, so an empty vector means that
    // nothing came.
    bytes.resize(static_cast<size_t>(ring.read(bytes.data(), count)));
    return bytes;
}

TEST(TrackMediaRing, DeliversNothingUntilTheThresholdIsReached)
{
    Ring ring(32768, 1048576);
    EXPECT_EQ(write(ring, counting(32766)), 32766);
    EXPECT_TRUE(read(ring, 100).empty());
    // This byte brings the fill to 32767, which is the threshold and also the most that a ring of
    // 32768 holds, since one place stays unused.
    EXPECT_EQ(write(ring, counting(1, 32766)), 1);
    EXPECT_EQ(read(ring, 40000), counting(32767));
    EXPECT_TRUE(read(ring, 10).empty()) << "empty, yet not buffering again by itself";
    EXPECT_FALSE(ring.getFill().buffering);
}

TEST(TrackMediaRing, AFullRingTakesOnlyWhatFits)
{
    Ring ring(32768, 1048576);
    EXPECT_EQ(write(ring, counting(40000)), 32767);
    EXPECT_EQ(write(ring, counting(10)), 0);
    EXPECT_EQ(read(ring, 40000), counting(32767)) << "unread bytes are never overwritten";
}

TEST(TrackMediaRing, BytesSurviveTheWrapAround)
{
    Ring ring(32768, 1048576);
    write(ring, counting(32767));
    std::vector<unsigned char> expected = counting(32767);
    std::vector<unsigned char> got;
    int next = 32767;
    // Each round frees 10000 places in a full ring and fills them again, so 100000 bytes pass
    // through 32768 places and cross the end several times.
    for (int round = 0; round < 10; ++round)
    {
        const std::vector<unsigned char> part = read(ring, 10000);
        got.insert(got.end(), part.begin(), part.end());
        const std::vector<unsigned char> more = counting(10000, next);
        ASSERT_EQ(write(ring, more), 10000);
        expected.insert(expected.end(), more.begin(), more.end());
        next += 10000;
    }
    const std::vector<unsigned char> rest = read(ring, 40000);
    got.insert(got.end(), rest.begin(), rest.end());
    EXPECT_EQ(got, expected);
}

TEST(TrackMediaRing, RefillsDoubleThresholdAndSizeUpToTheMaximum)
{
    Ring ring(32768, 1048576);
    // Both values double per step, the threshold from 32767 to 65534 and the size from 32768 to
    // 65536. After the fifth refill the size is at its maximum, and twice 1048544 would be more
    // than the ring can hold, so the threshold stops at 1048575, one below the size.
    const std::vector<std::pair<int, int>> expected = {
        { 65534, 65536 },     { 131068, 131072 },   { 262136, 262144 },   { 524272, 524288 },
        { 1048544, 1048576 }, { 1048575, 1048576 }, { 1048575, 1048576 },
    };
    EXPECT_EQ(ring.getFill().threshold, 32767);
    EXPECT_EQ(ring.getTotalSize(), 32768);
    for (const auto& [threshold, total] : expected)
    {
        ring.refill();
        EXPECT_EQ(ring.getFill().threshold, threshold);
        EXPECT_EQ(ring.getTotalSize(), total);
    }
}

TEST(TrackMediaRing, ARefillKeepsTheReadyBytesAndWaitsForTheNewThreshold)
{
    Ring ring(32768, 1048576);
    write(ring, counting(32767));
    read(ring, 32667);
    ASSERT_EQ(ring.getFill().ready, 100);

    // The 100 unread bytes are carried over and count towards the new threshold of 65534, so 65433
    // more make 65533 and the ring still holds everything back.
    ring.refill();
    EXPECT_EQ(ring.getTotalSize(), 65536);
    EXPECT_EQ(ring.getFill().ready, 100);
    EXPECT_TRUE(ring.getFill().buffering);
    EXPECT_EQ(write(ring, counting(65433)), 65433);
    EXPECT_TRUE(read(ring, 10).empty()) << "65533 ready, 65534 needed";
    write(ring, counting(1));
    EXPECT_EQ(read(ring, 100), counting(100, 32667));
}

TEST(TrackMediaRing, ResizesOutsideTheBoundsAreIgnored)
{
    Ring ring(32768, 1048576);
    write(ring, counting(1000));
    // The starting size is the lower bound and the second constructor argument the upper one. A
    // size between them need not be a power of two.
    ring.resize(1000);
    EXPECT_EQ(ring.getTotalSize(), 32768);
    ring.resize(2 * 1048576);
    EXPECT_EQ(ring.getTotalSize(), 32768);
    ring.resize(40000);
    EXPECT_EQ(ring.getTotalSize(), 40000);
    EXPECT_EQ(ring.getFill().ready, 1000);
}

class TrackMediaBufferTest : public test::TrackMediaTest
{
};

TEST_F(TrackMediaBufferTest, TheRingReaderReportsTheStartAndEndOfBuffering)
{
    MediaPtr live = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    MediaNotices notices;
    live->addListener(&notices, notices.queue);
    notices.take();
    ReferenceCountedObjectPtr<IFileReader> reader = live->createReader();
    ReferenceCountedObjectPtr<IFileWriter> writer = live->createWriter();
    unsigned char out[200];

    EXPECT_EQ(reader->Read(out, sizeof out), 0u);
    EXPECT_TRUE(notices.take().empty()) << "still buffering, as the reader began";
    const std::vector<unsigned char> bytes = counting(40000);
    writer->Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
    EXPECT_EQ(reader->Read(out, sizeof out), 200u);
    // Of the 40000 bytes 32767 fitted. The notice names the threshold and the ready bytes, counted
    // before the 200 were taken out.
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "buffer 32767 32767" }));
    EXPECT_FALSE(live->getIsBuffering());

    reader->ForceBufferRefill();
    EXPECT_EQ(writer->getBufferSize(), 65536);
    EXPECT_EQ(reader->Read(out, sizeof out), 0u);
    EXPECT_EQ(notices.take(), (std::vector<std::string> { "buffer 65534 32567" }));
    EXPECT_TRUE(live->getIsBuffering());

    // A ring has no positions: Seek answers with the offset asked for but moves nothing, and
    // running short of bytes is no end.
    EXPECT_EQ(reader->Seek(1234), 1234);
    EXPECT_EQ(reader->Position(), 0);
    EXPECT_EQ(reader->Length(), 0);
    EXPECT_FALSE(reader->EOS());
    // The media was given the address of notices, which is destroyed before live, so the listener
    // has to be taken off first.
    live->removeListener(&notices);
}

TEST_F(TrackMediaBufferTest, TheRingWriterCopiesAReaderInChunks)
{
    MediaPtr live = TrackMedia::New(0, nullptr, "", "", "", "audio/mpeg");
    const std::vector<unsigned char> bytes = counting(40000);
    test::writeFileBytes(home.home() / "source.bin", std::string(bytes.begin(), bytes.end()));

    ReferenceCountedObjectPtr<IFileWriter> writer = live->createWriter();
    ReferenceCountedObjectPtr<IFileReader> source = FileReader::Create(File((home.home() / "source.bin").string()));
    EXPECT_FALSE(writer->Write(*source)) << "the ring filled up before the reader was drained";

    ReferenceCountedObjectPtr<IFileReader> reader = live->createReader();
    std::vector<unsigned char> out(40000);
    out.resize(reader->Read(out.data(), static_cast<unsigned long>(out.size())));
    EXPECT_EQ(out, counting(32767));

    writer->resizeBuffer(65536);
    ReferenceCountedObjectPtr<IFileReader> small = FileReader::Create(File((home.home() / "source.bin").string()));
    // Only the 1000 bytes from 39000 on are left to copy. The ring was emptied above, so they fit
    // and the copy reaches the end of its source.
    small->Seek(39000);
    EXPECT_TRUE(writer->Write(*small));
}

TEST_F(TrackMediaBufferTest, TheFileWriterAppendsToTheMediasFile)
{
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/new/a.mp3", "audio/mpeg");
    ReferenceCountedObjectPtr<IFileWriter> writer = media->createWriter();
    ASSERT_TRUE(writer->Open());
    const unsigned char first[] = "abc";
    const unsigned char second[] = "def";
    writer->Write(first, 3);
    writer->Write(second, 3);
    writer->Close();
    EXPECT_EQ(test::readFileBytes(storage / "medias/new/a.mp3"), "abcdef");
}

TEST_F(TrackMediaBufferTest, AFileReaderFollowsTheGrowingFileAndEndsOnlyAfterFinishing)
{
    std::filesystem::create_directories(storage / "medias");
    test::writeFileBytes(storage / "medias/a.mp3", "");
    MediaPtr media = TrackMedia::New(0, nullptr, "", "", "medias/a.mp3", "audio/mpeg");
    ReferenceCountedObjectPtr<IFileReader> reader = media->createReader();
    ReferenceCountedObjectPtr<IFileReader> second = media->createReader();
    ASSERT_TRUE(reader->Open());
    ASSERT_TRUE(second->Open());

    const std::vector<unsigned char> bytes = counting(200000);
    // Holds the recorder back between its last byte and finishWriting, so that the state with all
    // bytes written but the file not finished can be checked.
    std::promise<void> mayFinish;
    std::thread recorder(
        [&, finish = mayFinish.get_future()]
        {
            ReferenceCountedObjectPtr<IFileWriter> writer = media->createWriter();
            writer->Open();
            for (size_t at = 0; at < bytes.size(); at += 5000)
            {
                writer->Write(bytes.data() + at, 5000);
                media->bytesWritten(5000);
            }
            writer->Close();
            finish.wait();
            media->finishWriting(media->getOutOffset());
        });

    std::vector<unsigned char> got;
    unsigned char chunk[4096];
    // The limit keeps a stuck reader from hanging the test. The checks before the join are EXPECT,
    // since leaving early would destroy a thread that can still be joined, which ends the program.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < bytes.size() && std::chrono::steady_clock::now() < deadline)
    {
        const unsigned long count = reader->Read(chunk, sizeof chunk);
        got.insert(got.end(), chunk, chunk + count);
        if (count == 0)
            std::this_thread::yield();
    }
    EXPECT_EQ(got, bytes);
    EXPECT_EQ(reader->Read(chunk, sizeof chunk), 0u);
    EXPECT_FALSE(reader->EOS()) << "the file may still grow";

    mayFinish.set_value();
    recorder.join();
    EXPECT_EQ(reader->Read(chunk, sizeof chunk), 0u);
    EXPECT_TRUE(reader->EOS());

    // The other reader has a position of its own on the same file.
    std::vector<unsigned char> all(bytes.size() + 10);
    all.resize(second->Read(all.data(), static_cast<unsigned long>(all.size())));
    EXPECT_EQ(all, bytes);
}

TEST_F(TrackMediaBufferTest, AFileReaderOfAFinishedMediaReadsAtOnceToTheEnd)
{
    MediaPtr media = mediaOf("medias/a.mp3", mp3());
    // With the flag set before reading, the end of the file counts as the end of the media.
    media->setWritingHasFinished(true);
    ReferenceCountedObjectPtr<IFileReader> reader = media->createReader();
    ASSERT_TRUE(reader->Open());
    std::vector<unsigned char> bytes;
    reader->ReadToEnd(bytes);
    EXPECT_EQ(bytes.size(), std::filesystem::file_size(mp3()));
    EXPECT_TRUE(reader->EOS());
}

} // namespace
} // namespace oc
