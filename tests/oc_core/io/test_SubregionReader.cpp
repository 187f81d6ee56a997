#include "oc_core/io/oc_SubregionReader.h"

#include "oc_basics/info/oc_SystemInfo.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace oc
{

namespace
{

std::string numberedBytes(int count)
{
    std::string bytes;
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
    EXPECT_EQ(reader->Seek(5000), 100);
    EXPECT_EQ(reader->Position(), 100);
    EXPECT_EQ(reader->BytesLeft(), 0);

    EXPECT_EQ(reader->Seek(40), 40);
    unsigned char bytes[10];
    ASSERT_EQ(reader->Read(bytes, 10), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 10), content.substr(140, 10));

    EXPECT_EQ(reader->Seek(-20), 0);
    EXPECT_EQ(reader->Position(), 0);

    // Positions a damaged file or a decoder's probe can ask for, far outside the region.
    EXPECT_EQ(reader->Seek(std::numeric_limits<int64_t>::max()), 100);
    EXPECT_EQ(reader->Seek(std::numeric_limits<int64_t>::min()), 0);
}

TEST_F(SubregionReaderTest, GrowthAfterConstructionIsNotSeen)
{
    auto reader = SubregionReader::Create(media(), 0, 5000);
    test::writeFileBytes(dir.path() / "media.mp3", content + content);
    ASSERT_TRUE(reader->Open());
    EXPECT_EQ(reader->Length(), 1000);
    EXPECT_EQ(readAll(*reader).size(), 1000u);
}

TEST_F(SubregionReaderTest, PathsAreAbsoluteOrInTheStorageFolder)
{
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
