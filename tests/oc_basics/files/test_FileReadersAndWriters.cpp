/*
 * Checks the file reader, the file writer and the WAV writer on real files, often using one class
 * against the other. Test data follows a numbered pattern, so bytes that are lost, repeated or
 * shifted show up in a comparison. Two tests let a reader and a writer share one file, the second
 * from two threads, because a reader has to pick up data appended after it was opened. The WAV
 * test reads the header back byte by byte and then lets ffprobe judge the file.
 */
#include "oc_basics/files/oc_FileReader.h"
#include "oc_basics/files/oc_FileWriter.h"
#include "oc_basics/files/oc_WavWriter.h"

#include "support/oc_Fixtures.h"
#include "support/oc_TempHome.h"

#include <atomic>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace oc
{

namespace
{
// The pattern repeats only after 251 bytes, because 251 is prime. The offset continues a run:
// numberedBytes(10, 100) equals bytes 100 to 109 of a longer one.
std::string numberedBytes(size_t count, size_t offset = 0)
{
    std::string bytes(count, '\0');
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>((i + offset) * 7 % 251);
    return bytes;
}

// Reads four bytes with the lowest first, going from the last one down: 44 AC 00 00 in hex gives
// 0xAC44, or 44100. The cast matters because a signed char above 127 would fill the upper bits
// with ones. At least four bytes must follow the position.
uint32_t field32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

uint16_t field16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1])
                                                                             << 8);
}
} // namespace

TEST(FileReader, ReadsToTheLengthOfTheMomentAndFollowsGrowth)
{
    test::TempDir dir;
    const File file((dir / "media.mp3").string());
    test::writeFileBytes(file.getFullPathName(), numberedBytes(100));
    auto reader = FileReader::Create(file);
    ASSERT_TRUE(reader->IsOpen());
    EXPECT_EQ(reader->Length(), 100);

    unsigned char buffer[200];
    EXPECT_EQ(reader->Seek(95), 95);
    EXPECT_EQ(reader->Read(buffer, 100), 5u);
    // The short read alone does not raise the end here; the next read, which returns nothing,
    // does.
    EXPECT_FALSE(reader->EOS());
    EXPECT_EQ(reader->Read(buffer, 100), 0u);
    EXPECT_TRUE(reader->EOS());

    FileWriter writer(file);
    ASSERT_TRUE(writer.Open());
    // The writer appends to the existing file. It is not closed before the reader looks, so the
    // ten bytes must be visible as soon as Write returns.
    writer.Write(reinterpret_cast<const unsigned char*>(numberedBytes(10, 100).data()), 10);
    EXPECT_EQ(reader->Length(), 110);
    // Reading goes on at 100, where the reader had met the end, without a new Seek.
    EXPECT_EQ(reader->Read(buffer, 100), 10u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), numberedBytes(10, 100));
    EXPECT_TRUE(reader->EOS());

    // Seek keeps the position between 0 and the current length and returns where it really ended
    // up.
    EXPECT_EQ(reader->Seek(1000), 110);
    EXPECT_EQ(reader->Seek(-4), 0);
    EXPECT_EQ(reader->Position(), 0);
}

TEST(FileReader, FollowsAFileThatAWriterGrowsOnAnotherThread)
{
    test::TempDir dir;
    const File file((dir / "recording.aac").string());
    // Pieces of 61 bytes don't fit evenly into reads of 1000, so reads can end in the middle of a
    // written piece.
    const size_t total = 3000 * 61;
    const std::string expected = numberedBytes(total);

    FileWriter writer(file);
    // Opened before the reader, because this is what creates the file.
    ASSERT_TRUE(writer.Open());
    auto reader = FileReader::Create(file);
    ASSERT_TRUE(reader->IsOpen());

    std::thread recorder(
        [&]
        {
            for (size_t at = 0; at < total; at += 61)
                writer.Write(reinterpret_cast<const unsigned char*>(expected.data() + at), 61);
        });

    std::string seen;
    unsigned char buffer[1000];
    while (seen.size() < total)
    {
        const unsigned long got = reader->Read(buffer, sizeof(buffer));
        // Zero bytes only mean that the recorder hasn't got further yet. The loop ends on the
        // total alone, so lost bytes would show as a hang.
        if (got == 0)
            std::this_thread::yield();
        seen.append(reinterpret_cast<char*>(buffer), got);
    }
    recorder.join();
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    // Compared inside EXPECT_TRUE so that a failure doesn't print both strings of 183000 bytes.
    EXPECT_TRUE(seen == expected);
}

TEST(FileReader, AMissingFileGivesAClosedReader)
{
    test::TempDir dir;
    // Create gives an object even for a missing file, so callers test IsOpen and not the pointer.
    auto reader = FileReader::Create(File((dir / "missing.mp3").string()));
    EXPECT_FALSE(reader->IsOpen());
    unsigned char buffer[10];
    EXPECT_EQ(reader->Read(buffer, sizeof(buffer)), 0u);
    EXPECT_TRUE(reader->EOS());
}

TEST(FileReader, ReadsWholeContents)
{
    test::TempDir dir;
    const File file((dir / "text.txt").string());
    test::writeFileBytes(file.getFullPathName(), std::string(5000, 'a'));
    // The limit is rounded up to whole blocks of 2048 bytes: 10 gives one block and 3000 gives
    // two, so the result may be longer than asked for.
    EXPECT_EQ(FileReader::Create(file)->ReadString(10).size(), 2048u);
    EXPECT_EQ(FileReader::Create(file)->ReadString(3000).size(), 4096u);
    EXPECT_EQ(FileReader::Create(file)->ReadString(), std::string(5000, 'a'));

    // These bytes are not valid UTF-8 and are read as Latin-1, so FC becomes C3 BC. The literal is
    // split because the "e" would otherwise be taken as another hex digit of \xdf.
    test::writeFileBytes(file.getFullPathName(), "Gr\xfc\xdf"
                                                 "e");
    EXPECT_EQ(FileReader::Create(file)->ReadString(), "Gr\xc3\xbc\xc3\x9f"
                                                      "e");

    test::writeFileBytes(file.getFullPathName(), numberedBytes(7000));
    // The byte already there must survive, as ReadToEnd appends: 1 + 7000 = 7001.
    std::vector<unsigned char> bytes { 'x' };
    FileReader::Create(file)->ReadToEnd(bytes);
    EXPECT_EQ(bytes.size(), 7001u);
    std::ostringstream out;
    FileReader::Create(file)->ReadToEnd(out);
    EXPECT_EQ(out.str(), numberedBytes(7000));
}

TEST(FileWriter, CreatesFoldersAppendsAndCopiesReaders)
{
    test::TempDir dir;
    const File file((dir / "new/folders/out.bin").string());
    {
        // Not closed by hand: leaving the block has to be enough for "abc" to be in the file when
        // the second writer appends to it.
        FileWriter writer(file);
        ASSERT_TRUE(writer.Open());
        EXPECT_TRUE(writer.Write("abc", 3));
        EXPECT_EQ(writer.Position(), 3);
    }
    FileWriter writer(file);
    ASSERT_TRUE(writer.Open());
    EXPECT_EQ(writer.Write(reinterpret_cast<const unsigned char*>("def"), 3), 3u);

    const File source((dir / "source.bin").string());
    test::writeFileBytes(source.getFullPathName(), numberedBytes(10000));
    EXPECT_TRUE(writer.Write(*FileReader::Create(source)));
    // An empty source adds nothing and still counts as success.
    test::writeFileBytes((dir / "empty").string(), "");
    EXPECT_TRUE(writer.Write(*FileReader::Create(File((dir / "empty").string()))));
    writer.Close();
    EXPECT_EQ(test::readFileBytes(file.getFullPathName()), "abcdef" + numberedBytes(10000));
    EXPECT_EQ(writer.getBufferSize(), 4096);
}

TEST(FileWriter, FailuresAreReported)
{
    test::TempDir dir;
    test::writeFileBytes(dir / "plain", "a file");
    // The parent is a plain file, so the folder this path needs can't be created.
    FileWriter blocked(File((dir / "plain/inside.bin").string()));
    EXPECT_FALSE(blocked.Open());
    EXPECT_EQ(blocked.Position(), -1);
    EXPECT_THROW(blocked.Write("x", 1), std::ios_base::failure);

    // On Linux this device opens normally and then fails each write as if the disk were full,
    // which tests an error that comes after a good Open.
    FileWriter full(File("/dev/full"));
    ASSERT_TRUE(full.Open());
    EXPECT_THROW(full.Write("x", 1), std::exception);
    EXPECT_EQ(full.Position(), -1);
}

TEST(WavWriter, WritesTheHeaderFieldsAndFfprobeAcceptsTheFile)
{
    test::TempDir dir;
    const File file((dir / "tone.wav").string());
    {
        WavWriter writer(file);
        ASSERT_TRUE(writer.Open(1, 44100, 2, 16));
        const std::string samples = numberedBytes(1000);
        writer.Write(reinterpret_cast<const unsigned char*>(samples.data()), 1000);
        writer.Close();
    }
    const std::string bytes = test::readFileBytes(file.getFullPathName());
    ASSERT_EQ(bytes.size(), 1044u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes: 1044 - 8 = 1036.
    EXPECT_EQ(field32(bytes, 4), 1036u);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(field32(bytes, 16), 16u);
    EXPECT_EQ(field16(bytes, 20), 1);
    EXPECT_EQ(field16(bytes, 22), 2);
    EXPECT_EQ(field32(bytes, 24), 44100u);
    // Bytes per second are 44100 frames of 2 channels with 2 bytes each, 176400; the next field is
    // the size of one frame, 4.
    EXPECT_EQ(field32(bytes, 28), 176400u);
    EXPECT_EQ(field16(bytes, 32), 4);
    EXPECT_EQ(field16(bytes, 34), 16);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(field32(bytes, 40), 1000u);
    EXPECT_EQ(bytes.substr(44), numberedBytes(1000));
    // Needs ffprobe on the machine; an exit status of 0 means that it could read the file.
    EXPECT_EQ(test::runProgram(
                  { "ffprobe", "-v", "error", "-show_entries", "stream=sample_rate,channels", file.getFullPathName() }),
              0);
}

} // namespace oc
