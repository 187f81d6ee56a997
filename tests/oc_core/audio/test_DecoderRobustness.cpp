// Damaged input: the decoders deliver what is there and end cleanly.
#include "oc_core/audio/oc_Decoder.h"

#include "oc_DecoderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace oc
{

namespace
{
struct Format
{
    const char* contentType;
    const char* file;
};
const Format formats[] = { { "audio/mpeg", "a.mp3" }, { "audio/aacp", "a.aac" } };

class DecoderRobustnessTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Decoder::InitDecoders();
        dir = std::make_unique<test::TempDir>();
        test::encode(*dir / "a.mp3", test::stereoSignal(2), test::plainMp3());
        test::encode(*dir / "a.aac", test::stereoSignal(2), test::adtsAac());
    }
    static void TearDownTestSuite() { dir.reset(); }

    // Decodes bytes written to a file of their own; the number of samples, or -1 when setup refused.
    static long long decodeBytes(const Format& format, const std::string& bytes, bool scanFirst = false)
    {
        std::filesystem::path file = *dir / (std::string("damaged-") + format.file);
        test::writeFileBytes(file, bytes);
        ReferenceCountedObjectPtr<Decoder> decoder = Decoder::Create(format.contentType, test::openReader(file));
        if (decoder == nullptr || !decoder->setup())
            return -1;
        if (scanFirst)
        {
            for (int i = 0; i < 20 && decoder->Scan(); ++i)
            {
            }
            decoder->Seek(5000);
        }
        test::Decoded decoded = test::decodeAll(*decoder);
        decoder->FrameIndex();
        EXPECT_FALSE(decoder->Scan());
        return static_cast<long long>(decoded.samples.size());
    }

    static std::string original(const Format& format) { return test::readFileBytes(*dir / format.file); }

    static std::unique_ptr<test::TempDir> dir;
};

std::unique_ptr<test::TempDir> DecoderRobustnessTest::dir;
} // namespace

TEST_F(DecoderRobustnessTest, TruncatedFileGivesItsWholeFrames)
{
    for (const Format& format : formats)
    {
        SCOPED_TRACE(format.contentType);
        std::string bytes = original(format);
        long long full = decodeBytes(format, bytes);
        ASSERT_GT(full, 0);
        long long half = decodeBytes(format, bytes.substr(0, bytes.size() / 2 + 3));
        EXPECT_GT(half, full / 3);
        EXPECT_LT(half, full * 2 / 3);
        EXPECT_LE(decodeBytes(format, bytes.substr(0, 700)), full / 10);
    }
}

TEST_F(DecoderRobustnessTest, EmptyAndGarbageFilesEndCleanly)
{
    std::mt19937 random(11);
    std::string noise(50000, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    for (const Format& format : formats)
    {
        SCOPED_TRACE(format.contentType);
        EXPECT_LE(decodeBytes(format, ""), 0);
        EXPECT_LE(decodeBytes(format, std::string(1, '\xff')), 0);
        decodeBytes(format, noise);
        decodeBytes(format, std::string(20000, '\xff'));
        decodeBytes(format, std::string(20000, '\0'));
    }
}

// A bounded fuzz loop: random bytes of a valid file are overwritten, some runs also cut the file short.
TEST_F(DecoderRobustnessTest, DamagedFilesNeverCrash)
{
    std::mt19937 random(2026);
    for (const Format& format : formats)
    {
        SCOPED_TRACE(format.contentType);
        std::string bytes = original(format);
        for (int round = 0; round < 12; ++round)
        {
            std::string damaged = bytes;
            int hits = 1 + static_cast<int>(random() % 200);
            for (int i = 0; i < hits; ++i)
                damaged[random() % damaged.size()] = static_cast<char>(random());
            if (round % 3 == 2)
                damaged.resize(random() % damaged.size());
            decodeBytes(format, damaged, round % 2 == 1);
        }
    }
}

} // namespace oc
