/*
 * Exports a track with very long artist, album and title and checks the result on disk: a name of
 * at most 255 bytes that is whole UTF-8 and keeps its extension, and tags that still hold the full
 * texts. The parameterised test exports the same reference twice, the second time keeping both
 * copies, and finds each new file by comparing the listings before and after. A separate test
 * takes a name of exactly 255 bytes, which must come through uncut.
 */
#include "oc_ExportJobTest.h"

#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>

#include <gtest/gtest.h>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

// Steps from lead byte to lead byte and requires the pattern 10xxxxxx of the bytes between them.
// Empty text passes. "T" followed by E6 97 fails: the character at offset 1 needs three bytes, and
// 1 + 3 is more than the size of 3.
bool isWholeUtf8(const std::string& text)
{
    for (size_t at = 0; at < text.size();)
    {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A continuation byte in the place of a lead fits no pattern and gives 0; for 0x82 the
        // shifts yield 0x4, 0x8 and 0x10.
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || at + length > text.size())
            return false;
        for (size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80)
                return false;
        at += length;
    }
    return true;
}

std::string repeated(const std::string& piece, size_t times)
{
    std::string text;
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Each part fills its own 128-byte cap, so together they pass the 255 bytes one name may have. The odd ASCII
// lead puts the cut inside a three-byte character unless the cut looks for the character's start.
const std::string longArtist = "A" + repeated("\xE2\x82\xAC", 60);   // "A€€€…"
const std::string longAlbum = "Bb" + repeated("\xC3\xA4", 80);       // "Bbäää…"
const std::string longTitle = "T" + repeated("\xE6\x97\xA5", 60);    // "T日日日…"

struct LongNameCase
{
    int filenameTemplate;
    bool aac;
};

class TrackExportLongNamesTest : public test::ExportJobTest, public ::testing::WithParamInterface<LongNameCase>
{
protected:
    // Returns an empty string when no new file appeared, so the listing has to be taken just
    // before the export.
    std::string exportedName(const std::vector<std::string>& before)
    {
        for (const auto& name : exported())
            if (std::find(before.begin(), before.end(), name) == before.end())
                return name;
        return {};
    }

    // A failed ASSERT leaves this helper but not the calling test, which goes on with its next
    // check.
    void expectTags(const fs::path& file)
    {
        if (GetParam().aac)
        {
            TagLib::MP4::File mp4(file.c_str(), false);
            ASSERT_TRUE(mp4.isValid());
            EXPECT_EQ(mp4.tag()->artist().to8Bit(true), longArtist);
            EXPECT_EQ(mp4.tag()->album().to8Bit(true), longAlbum);
            EXPECT_EQ(mp4.tag()->title().to8Bit(true), longTitle);
            return;
        }
        TagLib::MPEG::File mpeg(file.c_str(), false);
        // With false a missing ID3v2 tag comes back as null instead of being created empty, so the
        // assertion below can report it.
        TagLib::ID3v2::Tag* tag = mpeg.ID3v2Tag(false);
        ASSERT_NE(tag, nullptr);
        // The tags keep the whole texts; only the name is shortened.
        EXPECT_EQ(tag->artist().to8Bit(true), longArtist);
        EXPECT_EQ(tag->album().to8Bit(true), longAlbum);
        EXPECT_EQ(tag->title().to8Bit(true), longTitle);
    }
};

TEST_P(TrackExportLongNamesTest, ShortensTheNameToFitKeepingExtensionAndCounter)
{
    const std::string extension = GetParam().aac ? ".m4a" : ".mp3";
    test::JobOptions options;
    options.filenameTemplate = GetParam().filenameTemplate;
    options.addCover = false;
    const auto media = GetParam().aac ? ReferenceCountedObjectPtr<test::ExportMedia>(aacMedia()) : mp3Media();
    const auto theRef = ref(media, track(), longArtist, longTitle, longAlbum);

    std::vector<std::string> before = exported();
    ASSERT_EQ(job({ theRef }, options)->exportTrack(false, false, false), TrackExport::done);
    const std::string first = exportedName(before);
    ASSERT_FALSE(first.empty()) << "nothing exported";
    const std::string firstName = fs::path(first).filename().string();
    EXPECT_LE(firstName.size(), 255u);
    // A three-byte character that straddles the limit costs at most two further bytes, so a name
    // under 252 bytes has lost more than a clean cut needs.
    EXPECT_GE(firstName.size(), 252u) << "shortened further than needed";
    EXPECT_EQ(fs::path(firstName).extension().string(), extension);
    EXPECT_TRUE(isWholeUtf8(firstName)) << firstName;
    expectTags(exportFolder / first);

    // Keeping both puts the counter before the extension, shortening the name once more.
    before = exported();
    ASSERT_EQ(job({ theRef }, options)->exportTrack(false, true, false), TrackExport::done);
    const std::string second = exportedName(before);
    ASSERT_FALSE(second.empty()) << "the second copy was not exported";
    const std::string secondName = fs::path(second).filename().string();
    EXPECT_LE(secondName.size(), 255u);
    EXPECT_TRUE(isWholeUtf8(secondName)) << secondName;
    const std::string counter = " (1)" + extension;
    // Guards the unsigned subtraction below, which would wrap for a shorter name and make substr
    // throw.
    ASSERT_GT(secondName.size(), counter.size());
    EXPECT_EQ(secondName.substr(secondName.size() - counter.size()), counter) << secondName;
    expectTags(exportFolder / second);
    EXPECT_EQ(exported().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Templates, TrackExportLongNamesTest,
                         ::testing::Values(LongNameCase { 1, false }, LongNameCase { 3, false },
                                           LongNameCase { 7, false }, LongNameCase { 1, true }),
                         [](const ::testing::TestParamInfo<LongNameCase>& info)
                         {
                             // Template 1 occurs with both formats, so the suffix is needed to
                             // keep the generated test names unique.
                             return "Template" + std::to_string(info.param.filenameTemplate) +
                                    (info.param.aac ? "Aac" : "Mp3");
                         });

TEST(ExportFilenameLength, ANameThatFitsIsLeftWhole)
{
    test::TempHome home;
    const fs::path folder = home.home() / "Export";
    ReferenceCountedObjectPtr<ITrackMedia> media = new test::ExportMedia("/nowhere.mp3", "audio/mpeg", 0, 0);
    ReferenceCountedObjectPtr<ITrackRef> theRef =
        new test::ExportTrackRef(media, new Track(), repeated("a", 120), "", repeated("t", 128));
    const File target = TrackExport::getExportFilename(File(folder.string()), 0, theRef, 0);
    // The parts add up to the limit exactly: 120 + 3 + 128 + 4 = 255 bytes, with the title at its
    // own cap of 128.
    EXPECT_EQ(target.getFileName(), repeated("a", 120) + " - " + repeated("t", 128) + ".mp3");
}

} // namespace

} // namespace oc
