/*
 * Tests the table that maps byte positions in a media file to frame numbers, both in memory and as
 * a ".sei" file. The in-memory tests fix how lookups behave between entries, outside the range and
 * on an empty index. The file tests build raw bytes with their own little-endian helpers, so the
 * format is checked apart from the writer, and then make sure that a damaged, foreign or
 * half-written file is not taken for an index.
 */
#include "oc_core/audio/oc_IFrameIndex.h"

#include "oc_basics/files/oc_File.h"
#include "support/oc_Fixtures.h"
#include "support/oc_SmallFileSystem.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace oc
{

namespace
{

// The cast to unsigned makes the shift well defined for negative values: -1 comes out as bytes of
// 0xFF.
std::string littleEndian(int64_t value, int bytes)
{
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
    return out;
}

// The header takes 8 + 4 + 8 = 20 bytes and an entry 16, with no padding between them. Values are
// written unchecked, since the tests need broken files too.
std::string seiBytes(int64_t length, int32_t channels, int64_t rate, const std::vector<Frame>& entries)
{
    std::string bytes = littleEndian(length, 8) + littleEndian(channels, 4) + littleEndian(rate, 8);
    for (const Frame& f : entries)
        bytes += littleEndian(f.InputOffset(), 8) + littleEndian(f.FrameOffset(), 8);
    return bytes;
}

// Entries as an MP3 file has them: frames of 1152 samples, 417 bytes apart, after a 100-byte tag.
ReferenceCountedObjectPtr<IFrameIndex> mp3LikeIndex(int count)
{
    auto index = IFrameIndex::New();
    for (int i = 0; i < count; ++i)
        index->Append(Frame(100 + 417 * i, 1152 * i));
    return index;
}

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and
// no index file in it.
class FrameIndexFile : public ::testing::Test
{
protected:
    File sei() const { return File((dir.path() / "media.sei").string()); }
    void writeRaw(const std::string& bytes) const { test::writeFileBytes(dir.path() / "media.sei", bytes); }

    test::TempDir dir;
};

} // namespace

TEST(Frame, DescriptionAndComparisonUseTheFrameOffset)
{
    Frame f(417, 1152);
    EXPECT_EQ(f.getDescription(), "{ InputOffset: 417, FrameOffset: 1152 }");
    EXPECT_EQ(Frame().getDescription(), "{ InputOffset: 0, FrameOffset: 0 }");
    // Comparison ignores the input offset: two entries at different bytes are equal when their
    // frame offsets are.
    EXPECT_TRUE(Frame(1, 5) == Frame(2, 5));
    EXPECT_TRUE(Frame(9, -1) < Frame(0, 0));
}

TEST(FrameIndex, NewIndexHasTheDefaults)
{
    auto index = IFrameIndex::New();
    // -1 stands for a length not yet known, and is also accepted when read from a file.
    EXPECT_EQ(index->LengthInFrames(), -1);
    EXPECT_EQ(index->NumberOfChannels(), 2);
    EXPECT_EQ(index->SampleRate(), 44100);
    EXPECT_TRUE(index->Empty());
    EXPECT_FALSE(index->IsNotEmpty());
}

TEST(FrameIndex, AppendDropsFramesThatGoBack)
{
    auto index = IFrameIndex::New();
    // The second 1152 is kept, as equal offsets are allowed, while 1000 lies behind the last entry
    // and is dropped without an error.
    for (int64_t frameOffset : { 0, 1152, 1152, 1000 })
        index->Append(Frame(frameOffset + 7, frameOffset));
    ASSERT_EQ(index->Size(), 3);
    EXPECT_EQ((*index)[0].FrameOffset(), 0);
    EXPECT_EQ((*index)[1].FrameOffset(), 1152);
    EXPECT_EQ(index->Back().FrameOffset(), 1152);
    EXPECT_EQ(index->getDump(), "{ InputOffset: 7, FrameOffset: 0 },\n{ InputOffset: 1159, FrameOffset: 1152 },\n"
                                "{ InputOffset: 1159, FrameOffset: 1152 },\n");
}

TEST(FrameIndex, LookupsOnAnEmptyIndexLeaveTheOutputAlone)
{
    auto index = IFrameIndex::New();
    Frame out(5, 6);
    EXPECT_FALSE(index->GetFrameByFrameOffset(10, out));
    EXPECT_FALSE(index->GetFrameByInputPosition(10, out));
    EXPECT_EQ(out.InputOffset(), 5);
    EXPECT_EQ(out.FrameOffset(), 6);
    // Starts at 99 to show that this lookup, unlike the two above, writes its output even when it
    // fails: it gives the number of entries, here 0.
    unsigned long at = 99;
    EXPECT_FALSE(index->GetIndexByInputPosition(0, at));
    EXPECT_EQ(at, 0u);
    EXPECT_EQ(index->GetPrimeOffset(2, 0), 0);
}

TEST(FrameIndex, LookupByFrameOffset)
{
    auto index = mp3LikeIndex(3); // frame offsets 0, 1152, 2304
    struct Case
    {
        int64_t frame;
        int64_t expectedFrameOffset;
    };
    // The entry at or before the frame is wanted: 2303 still belongs to 1152. Frames past the end
    // get the last entry, and a negative one is clamped to the first.
    for (const Case& c :
         { Case { 1151, 0 }, Case { 1152, 1152 }, Case { 5000, 2304 }, Case { -5, 0 }, Case { 2303, 1152 } })
    {
        Frame out;
        ASSERT_TRUE(index->GetFrameByFrameOffset(c.frame, out));
        EXPECT_EQ(out.FrameOffset(), c.expectedFrameOffset) << c.frame;
    }

    // Of several equal frame offsets the last one wins.
    auto equal = IFrameIndex::New();
    equal->Append(Frame(10, 0));
    equal->Append(Frame(20, 1152));
    equal->Append(Frame(30, 1152));
    Frame out;
    ASSERT_TRUE(equal->GetFrameByFrameOffset(1200, out));
    EXPECT_EQ(out.InputOffset(), 30);
}

TEST(FrameIndex, LookupByInputPosition)
{
    auto index = mp3LikeIndex(4); // input offsets 100, 517, 934, 1351
    struct Case
    {
        int64_t position;
        int64_t expectedInput;
    };
    // The same rule by bytes: 516 is still inside the entry at 100, and position 0, before the
    // first entry, yields that entry as well.
    for (const Case& c : { Case { 0, 100 }, Case { 100, 100 }, Case { 516, 100 }, Case { 517, 517 }, Case { 1000, 934 },
                           Case { 99999, 1351 } })
    {
        Frame out;
        ASSERT_TRUE(index->GetFrameByInputPosition(c.position, out));
        EXPECT_EQ(out.InputOffset(), c.expectedInput) << c.position;
    }

    unsigned long at = 0;
    EXPECT_TRUE(index->GetIndexByInputPosition(934, at));
    EXPECT_EQ(at, 2u);
    // This lookup takes exact positions only. One byte further it fails and sets the output to the
    // entry count, 4, which must not be used as an index.
    EXPECT_FALSE(index->GetIndexByInputPosition(935, at));
    EXPECT_EQ(at, 4u);
}

TEST(FrameIndex, PrimeOffsetCountsFramesBack)
{
    auto index = mp3LikeIndex(8);
    const auto input = [&](int entry) { return (*index)[entry].InputOffset(); };
    // Goes back the given number of entries from the one at that position, 5 - 2 = 3, and stops at
    // the first when there are too few.
    EXPECT_EQ(index->GetPrimeOffset(2, input(5)), input(3));
    EXPECT_EQ(index->GetPrimeOffset(2, input(1)), input(0));
    EXPECT_EQ(index->GetPrimeOffset(2, input(0)), input(0));
    EXPECT_EQ(index->GetPrimeOffset(0, input(5)), input(5));
    // No entry starts at this byte, so the answer is 0, the start of the input, not the nearest
    // entry.
    EXPECT_EQ(index->GetPrimeOffset(2, input(5) + 1), 0);
}

TEST_F(FrameIndexFile, WrittenIndexReadsBack)
{
    auto written = mp3LikeIndex(50);
    written->LengthInFrames(57600);
    written->NumberOfChannels(1);
    written->SampleRate(48000);
    written->Write(sei());
    EXPECT_EQ(sei().getSize(), 20 + 16 * 50);

    auto read = IFrameIndex::New();
    ASSERT_TRUE(read->Read(sei()));
    EXPECT_EQ(read->LengthInFrames(), 57600);
    EXPECT_EQ(read->NumberOfChannels(), 1);
    EXPECT_EQ(read->SampleRate(), 48000);
    ASSERT_EQ(read->Size(), 50);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_EQ((*read)[i].InputOffset(), (*written)[i].InputOffset());
        EXPECT_EQ((*read)[i].FrameOffset(), (*written)[i].FrameOffset());
    }
    Frame out;
    // Frame 11525 lies 5 frames into entry 10, whose input offset is 100 + 4170 = 4270. The
    // lookups are repeated here to show that they work on an index filled by Read.
    ASSERT_TRUE(read->GetFrameByFrameOffset(1152 * 10 + 5, out));
    EXPECT_EQ(out.InputOffset(), 100 + 417 * 10);
    ASSERT_TRUE(read->GetFrameByInputPosition(100 + 417 * 20 + 3, out));
    EXPECT_EQ(out.FrameOffset(), 1152 * 20);

    // Writing again replaces the file rather than appending to it.
    mp3LikeIndex(2)->Write(sei());
    EXPECT_EQ(sei().getSize(), 20 + 16 * 2);
}

TEST_F(FrameIndexFile, FileLayoutIsLittleEndianWithoutPadding)
{
    auto index = IFrameIndex::New();
    // The bytes of the offset all differ, so a swapped order cannot go unnoticed: 08 has to come
    // first in the file and 01 last.
    index->Append(Frame(0x0102030405060708, 0x1122));
    index->LengthInFrames(-1);
    index->Write(sei());
    const std::string bytes = test::readFileBytes(dir.path() / "media.sei");
    EXPECT_EQ(bytes, seiBytes(-1, 2, 44100, { Frame(0x0102030405060708, 0x1122) }));
}

TEST_F(FrameIndexFile, HeaderOnlyFileIsAnEmptyIndex)
{
    // Zero entries are valid, and the header values still have to be taken over.
    writeRaw(seiBytes(1000, 1, 22050, {}));
    auto index = IFrameIndex::New();
    ASSERT_TRUE(index->Read(sei()));
    EXPECT_TRUE(index->Empty());
    EXPECT_EQ(index->LengthInFrames(), 1000);
    EXPECT_EQ(index->NumberOfChannels(), 1);
    EXPECT_EQ(index->SampleRate(), 22050);
}

TEST_F(FrameIndexFile, MalformedFilesAreRefusedAndLeaveTheIndexUnchanged)
{
    const std::vector<Frame> good { Frame(0, 0), Frame(417, 1152), Frame(834, 2304) };
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // The first case has no bytes and stands for a file that does not exist. The others start from
    // a valid layout and spoil it in one way. Input offsets must strictly rise, whereas Append
    // accepts equal frame offsets; the length may be -1 but no other negative value.
    const Case cases[] = {
        { "missing", "" },
        { "shorter than its header", seiBytes(0, 2, 44100, {}).substr(0, 19) },
        { "a partial entry at the end", seiBytes(3456, 2, 44100, good) + "12345" },
        { "input offsets going back", seiBytes(3456, 2, 44100, { Frame(0, 0), Frame(834, 1152), Frame(417, 2304) }) },
        { "a repeated input offset", seiBytes(3456, 2, 44100, { Frame(0, 0), Frame(417, 1152), Frame(417, 2304) }) },
        { "frame offsets going back", seiBytes(3456, 2, 44100, { Frame(0, 0), Frame(417, 2304), Frame(834, 1152) }) },
        { "a negative offset", seiBytes(3456, 2, 44100, { Frame(-417, 0), Frame(0, 1152) }) },
        { "no channels", seiBytes(3456, 0, 44100, good) },
        { "no sample rate", seiBytes(3456, 2, 0, good) },
        { "an impossible length", seiBytes(-7, 2, 44100, good) },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before, so that the missing one is really missing.
        sei().deleteFile();
        if (!c.bytes.empty())
            writeRaw(c.bytes);
        auto index = IFrameIndex::New();
        // The entry and the default header must survive the refusal, so Read has to check the
        // whole file before it replaces anything.
        index->Append(Frame(5, 5));
        EXPECT_FALSE(index->Read(sei()));
        ASSERT_EQ(index->Size(), 1);
        EXPECT_EQ(index->LengthInFrames(), -1);
        EXPECT_EQ(index->SampleRate(), 44100);
    }
}

TEST_F(FrameIndexFile, IndexOfAnotherMediaIsRefused)
{
    // A ".sei" left by a longer recording of the same name: its last frames lie beyond this media's end.
    writeRaw(seiBytes(3456, 2, 44100, { Frame(0, 0), Frame(417, 1152), Frame(834, 2304) }));
    auto stale = IFrameIndex::New();
    // The second argument is the media's size in bytes. With 834 the last entry starts at the very
    // end, and its frame 2304 is not the length 3456, so it is no closing entry either.
    EXPECT_FALSE(stale->Read(sei(), 834));
    EXPECT_TRUE(stale->Empty());

    auto fitting = IFrameIndex::New();
    // 1251 is 834 + 417, which leaves the last frame its full room.
    EXPECT_TRUE(fitting->Read(sei(), 1251));
    EXPECT_EQ(fitting->Size(), 3);
}

// A decoder that read its media to the end closes the index with an entry at the media's end that gives
// its length (the AAC decoder does): that index belongs to the file; an entry there with another frame, or
// before the last, does not.
TEST_F(FrameIndexFile, AnIndexClosedAtTheMediaEndIsRead)
{
    const std::vector<Frame> frames { Frame(0, 0), Frame(417, 1152), Frame(834, 2304) };
    std::vector<Frame> closed = frames;
    // The closing entry: its byte is the media's size and its frame the length in the header, 3 *
    // 1152 = 3456.
    closed.push_back(Frame(1251, 3456));
    writeRaw(seiBytes(3456, 2, 44100, closed));
    auto index = IFrameIndex::New();
    ASSERT_TRUE(index->Read(sei(), 1251));
    EXPECT_EQ(index->Size(), 4);
    EXPECT_EQ(index->LengthInFrames(), 3456);

    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // In turn: the header says 4608 while the end entry says 3456; 1252 is one byte past the
    // media; and an entry at 1251 is followed by another.
    const Case refused[] = {
        { "an end entry that is not the length", seiBytes(4608, 2, 44100, closed) },
        { "an entry beyond the end", seiBytes(3456, 2, 44100, { Frame(0, 0), Frame(1252, 3456) }) },
        { "an end entry before the last",
          seiBytes(3456, 2, 44100, { Frame(0, 0), Frame(1251, 3456), Frame(1251, 3456) }) },
    };
    for (const Case& c : refused)
    {
        writeRaw(c.bytes);
        EXPECT_FALSE(IFrameIndex::New()->Read(sei(), 1251)) << c.what;
    }
}

// An index that could not be written whole is reported, and no part of it is left to be read as a shorter
// index.
TEST_F(FrameIndexFile, AWriteThatFailsSaysSoAndLeavesNoFile)
{
    const auto index = mp3LikeIndex(50);
    EXPECT_TRUE(index->Write(sei()));
    EXPECT_EQ(sei().getSize(), 20 + 16 * 50);

    // The parent directory is not created, so the file cannot even be opened for writing.
    const File nowhere((dir.path() / "missing" / "media.sei").string());
    EXPECT_FALSE(index->Write(nowhere));
    EXPECT_FALSE(nowhere.exists());

    // 5000 entries need 20 + 80000 bytes, which fit into 256 KiB when the disk is empty, so only
    // the filling makes the write fail.
    test::SmallFileSystem disk(dir.path() / "disk", 256 * 1024);
    // Mounting can be refused where the tests run. The skip ends the test here, after the checks
    // above have been made.
    if (!disk.mounted())
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.failure() << "); the full disk is not tried";
    ASSERT_TRUE(disk.fill());
    const File full((dir.path() / "disk" / "media.sei").string());
    EXPECT_FALSE(mp3LikeIndex(5000)->Write(full));
    EXPECT_FALSE(full.exists());
    // With the space free again the same write succeeds, which shows that the failure came from
    // the full disk and left nothing in the way.
    disk.empty();
    EXPECT_TRUE(mp3LikeIndex(5000)->Write(full));
    auto back = IFrameIndex::New();
    ASSERT_TRUE(back->Read(full));
    EXPECT_EQ(back->Size(), 5000);
}

} // namespace oc
