/*
 * Checks SubregionReader, which presents a byte range of a file as if it were a whole file of its
 * own. Create takes the range as start and end offsets and clamps it to the file, Open must
 * succeed before bytes can be read, and positions then count from the start of the region. The
 * fixture writes a file of known bytes, so each read can be compared with the matching piece of
 * the string it came from.
 */
#include "oc_core/io/oc_SubregionReader.h"

#include "oc_basics/info/oc_SystemInfo.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace oc
{

namespace
{

std::string numberedBytes(int count)
{
    std::string bytes;
    // 251 is prime, so the pattern does not line up with power-of-two block sizes: a read that is
    // wrongly shifted by 256 bytes gives values that differ by 5 instead of the same ones.
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(i % 251);
    return bytes;
}

class SubregionReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { test::writeFileBytes(dir.path() / "media.mp3", content); }
    File media() const { return File((dir.path() / "media.mp3").string()); }

    std::string readAll(IFileReader& reader)
    {
        std::string out;
        unsigned char buffer[300];
        // Reads until a call returns nothing. That last empty read matters to the callers, because
        // it is what sets the end flag they check afterwards.
        while (const unsigned long count = reader.Read(buffer, sizeof(buffer)))
            out.append(reinterpret_cast<const char*>(buffer), count);
        return out;
    }

    test::TempDir dir;
    const std::string content = numberedBytes(1000);
};

} // namespace

TEST_F(SubregionReaderTest, BoundsAreClampedToTheFile)
{
    struct Case
    {
        int64_t start, end;
        int64_t expectedStart, expectedLength;
    };
    // The file has 1000 bytes. 900..5000 is cut to 900..1000 and leaves 100; 2000..3000 collapses
    // to an empty region at 1000; 500..200 has its end before its start and is empty too, not
    // negative.
    for (const Case& c : { Case { -50, 100, 0, 100 }, Case { 2000, 3000, 1000, 0 }, Case { 900, 5000, 900, 100 },
                           Case { 500, 200, 500, 0 }, Case { 100, 400, 100, 300 } })
    {
        SCOPED_TRACE(std::to_string(c.start) + ".." + std::to_string(c.end));
        auto reader = SubregionReader::Create(media(), c.start, c.end);
        ASSERT_TRUE(reader->Open());
        EXPECT_EQ(reader->Length(), c.expectedLength);
        EXPECT_EQ(reader->Position(), 0);
        EXPECT_EQ(reader->BytesLeft(), c.expectedLength);
        EXPECT_EQ(readAll(*reader),
                  content.substr(static_cast<size_t>(c.expectedStart), static_cast<size_t>(c.expectedLength)));
        EXPECT_TRUE(reader->EOS());
    }
}

TEST_F(SubregionReaderTest, ReadsExactlyTheRegionThenEnds)
{
    auto reader = SubregionReader::Create(media(), 250, 750);
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(readAll(*reader), content.substr(250, 500));
    EXPECT_EQ(reader->Position(), 500);
    EXPECT_EQ(reader->BytesLeft(), 0);
    unsigned char byte = 0;
    EXPECT_EQ(reader->Read(&byte, 1), 0u);
    EXPECT_TRUE(reader->EOS());
}

TEST_F(SubregionReaderTest, SeekStaysInsideTheRegion)
{
    auto reader = SubregionReader::Create(media(), 100, 200);
    ASSERT_TRUE(reader->Open());
    // Seek returns the position reached, not the one asked for: 5000 is held at the region's
    // length of 100, which is a valid position with nothing left to read.
    EXPECT_EQ(reader->Seek(5000), 100);
    EXPECT_EQ(reader->Position(), 100);
    EXPECT_EQ(reader->BytesLeft(), 0);

    EXPECT_EQ(reader->Seek(40), 40);
    unsigned char bytes[10];
    ASSERT_EQ(reader->Read(bytes, 10), 10u);
    // Position 40 in a region that starts at 100 is byte 140 of the file.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), content.substr(140, 10));

    EXPECT_EQ(reader->Seek(-20), 0);
    EXPECT_EQ(reader->Position(), 0);

    // Positions a damaged file or a decoder's probe can ask for, far outside the region.
    EXPECT_EQ(reader->Seek(std::numeric_limits<int64_t>::max()), 100);
    EXPECT_EQ(reader->Seek(std::numeric_limits<int64_t>::min()), 0);
}

// Regions far larger than the reader's read-ahead, read in steps of every kind of size (single bytes,
// decoder-sized pieces, reads larger than the read-ahead) with seeks between them: the bytes, positions
// and the end flag are those of the region read straight from the file.
TEST_F(SubregionReaderTest, LargeRegionsReadInMixedStepsGiveTheFileBytes)
{
    const std::string large = numberedBytes(300000);
    test::writeFileBytes(dir.path() / "large.mp3", large);
    const File file((dir.path() / "large.mp3").string());
    // Neither bound is a multiple of a usual block size, so region positions and file offsets
    // never share an alignment. The region is 298723 bytes long.
    const int64_t start = 777;
    const int64_t end = 299500;
    struct Step
    {
        int64_t seekTo; // -1: no seek
        unsigned long size;
    };
    // Steps without a seek go on where the last one stopped. The eleventh starts at 131073 with
    // 167650 bytes left and asks for 200000, so it runs into the end; the seek to 0 after it must
    // bring the stream back, and the last step runs into the end again.
    const std::vector<Step> steps = { { -1, 1 },      { -1, 4096 },  { -1, 100000 }, { -1, 3 },     { 5, 70000 },
                                      { -1, 65536 },  { -1, 65535 }, { 200000, 10 }, { -1, 4096 },  { 131072, 1 },
                                      { -1, 200000 }, { 0, 4096 },   { -1, 65537 },  { -1, 300000 } };
    auto reader = SubregionReader::Create(file, start, end);
    ASSERT_TRUE(reader->Open());
    int64_t expected = 0;
    bool endReached = false;
    std::vector<unsigned char> buffer(300000);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE("step " + std::to_string(i));
        if (steps[i].seekTo >= 0)
            expected = reader->Seek(steps[i].seekTo);
        ASSERT_EQ(reader->Position(), expected);
        ASSERT_EQ(reader->BytesLeft(), (end - start) - expected);
        unsigned long got = 0;
        // A read may come back short while bytes are left; together they give the bytes asked for.
        while (got < steps[i].size)
        {
            const unsigned long count = reader->Read(buffer.data() + got, steps[i].size - got);
            if (count == 0)
            {
                endReached = true;
                break;
            }
            // The end flag comes with the first read that finds nothing, not with the last bytes.
            if (!endReached)
                EXPECT_FALSE(reader->EOS());
            got += count;
        }
        // A step yields less than its size only when the region runs out, as in the eleventh,
        // where 167650 is the smaller value.
        const auto wanted = static_cast<unsigned long>(std::min<int64_t>(steps[i].size, (end - start) - expected));
        ASSERT_EQ(got, wanted);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.data()), got),
                  large.substr(static_cast<size_t>(start + expected), got));
        expected += static_cast<int64_t>(got);
        EXPECT_EQ(reader->Position(), expected);
    }
    ASSERT_EQ(expected, end - start);
    EXPECT_EQ(reader->Read(buffer.data(), 1), 0u);
    EXPECT_TRUE(reader->EOS());
}

TEST_F(SubregionReaderTest, GrowthAfterConstructionIsNotSeen)
{
    auto reader = SubregionReader::Create(media(), 0, 5000);
    // The file doubles to 2000 bytes between Create and Open. The length stays 1000, so the end of
    // 5000 is clamped against the size found in Create and not measured again in Open.
    test::writeFileBytes(dir.path() / "media.mp3", content + content);
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(reader->Length(), 1000);
    EXPECT_EQ(readAll(*reader).size(), 1000u);
}

TEST_F(SubregionReaderTest, PathsAreAbsoluteOrInTheStorageFolder)
{
    // The storage directory is shared by the whole process, so it is put back before the
    // assertions, which could leave the test early. Opening after that also shows that Create has
    // already resolved the relative path.
    const File previous = SystemInfo::getStorageDirectory();
    SystemInfo::setStorageDirectory(File(dir.path().string()));
    auto relative = SubregionReader::Create(std::string("media.mp3"), 10, 20);
    auto absolute = SubregionReader::Create(media().getFullPathName(), 30, 40);
    SystemInfo::setStorageDirectory(previous);

    ASSERT_TRUE(relative->Open());
    EXPECT_EQ(readAll(*relative), content.substr(10, 10));
    ASSERT_TRUE(absolute->Open());
    EXPECT_EQ(readAll(*absolute), content.substr(30, 10));
}

TEST_F(SubregionReaderTest, MissingFileDoesNotOpen)
{
    // Create still returns a reader for a missing file; the failure shows in Open. Reading and
    // closing must remain harmless calls on a reader that never opened.
    auto reader = SubregionReader::Create(File((dir.path() / "gone.mp3").string()), 0, 100);
    EXPECT_FALSE(reader->Open());
    EXPECT_FALSE(reader->IsOpen());
    EXPECT_EQ(reader->Length(), 0);
    EXPECT_EQ(reader->Position(), 0);
    unsigned char byte = 0;
    EXPECT_EQ(reader->Read(&byte, 1), 0u);
    reader->Close();
    EXPECT_FALSE(reader->IsOpen());
}

} // namespace oc
