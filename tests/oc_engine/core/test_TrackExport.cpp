/*
 * Runs export jobs on small MP3 and AAC recordings and examines the files they leave behind. A
 * test builds media and tracks, passes them to job(), calls exportTrack() for the current entry
 * and next() to move on. Results are then read independently of the exporter, through ffprobe,
 * TagLib or the raw bytes. The marks object shared with the job shows which tracks were reported
 * as exported, so failures are also checked for leaving no mark.
 */
#include "oc_ExportJobTest.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_engine/core/oc_ExportTags.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TraceCapture.h"

#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/popularimeterframe.h>

#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace oc
{

namespace
{

namespace fs = std::filesystem;

// Prints one key=value line per entry, without section headers, so callers can search for or
// compare whole lines.
std::string ffprobe(const fs::path& file, const std::string& entries)
{
    return test::programOutput(
        { "ffprobe", "-v", "error", "-show_entries", entries, "-of", "default=noprint_wrappers=1", file.string() });
}

// The bytes after the ID3v2 tag at the start of the file; empty when there is no tag.
std::string afterID3v2(const std::string& bytes)
{
    // The fixed ID3v2 header takes 10 bytes, and the size and flag bytes read below lie within it.
    if (bytes.compare(0, 3, "ID3") != 0 || bytes.size() < 10)
        return {};
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    // The size is stored with 7 bits in each byte, hence shifts by 7: bytes 0, 0, 2, 1 give 2 *
    // 128 + 1 = 257. It leaves out the 10 byte header and the optional 10 byte footer, which flag
    // 0x10 announces, so the audio would start at 267, or at 277 with a footer.
    size_t size = (size_t(b[6]) << 21) | (size_t(b[7]) << 14) | (size_t(b[8]) << 7) | size_t(b[9]);
    size += 10 + ((b[5] & 0x10) ? 10 : 0);
    return bytes.substr(size);
}

// Returns -1 for a missing frame, which can't be confused with a rating, as that is a single byte
// from 0 to 255. Asking TagLib to create the tag in memory avoids a null pointer for a file
// without one; nothing is saved.
int popularimeterOf(const fs::path& file)
{
    TagLib::MPEG::File mpeg(file.c_str(), false);
    const auto& frames = mpeg.ID3v2Tag(true)->frameListMap()["POPM"];
    if (frames.isEmpty())
        return -1;
    return dynamic_cast<TagLib::ID3v2::PopularimeterFrame*>(frames.front())->rating();
}

class TrackExportTest : public test::ExportJobTest
{
protected:
    // A real picture, so that the decode of each export sees no broken image either.
    const std::string cover = coverJpeg();

    static std::string coverJpeg()
    {
        // The static local runs ffmpeg once per process, and later tests reuse the bytes. They are
        // read before the temporary folder goes out of scope and takes the file with it.
        static const std::string bytes = []
        {
            const test::TempDir folder;
            const fs::path file = folder.path() / "cover.jpg";
            test::programOutput({ "ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "color=c=red:s=8x8",
                                  "-frames:v", "1", file.string() });
            return test::readFileBytes(file);
        }();
        return bytes;
    }

    // Gives the track each property that has its own frame: track number 3, year 2026 by way of
    // the album, and a cover. The album's ID 7 must agree with the "7_" in the picture's file
    // name, since nothing else here ties the picture to the album.
    ReferenceCountedObjectPtr<Track> trackWithCover(int32_t genre, int32_t rating)
    {
        ReferenceCountedObjectPtr<Track> made = track(genre, rating);
        made->setTrackNumber(3);
        ReferenceCountedObjectPtr<Album> album = new Album();
        album->setAlbumID(7);
        album->setYear(2026);
        made->setAlbum(album);
        test::writeFileBytes(storage / "albums" / "7_nowplaying.jpg", cover);
        return made;
    }

    // The name is made of artist and title, "A" and "T" unless a test passes others to ref().
    fs::path target() const { return exportFolder / "A - T.mp3"; }
};

TEST_F(TrackExportTest, WritesTheMp3RangeWithAnID3v2Tag)
{
    auto media = mp3Media();
    media->comments = "Live at noon";
    media->feedName = "Radio One";
    media->feedHomepage = "http://radio.example";
    const auto theTrack = trackWithCover(17, 3);
    auto export_ = job({ ref(media, theTrack) });

    ASSERT_EQ(export_->exportTrack(false, false, false), TrackExport::done);

    ASSERT_EQ(exported(), std::vector<std::string> { "A - T.mp3" });
    const std::string bytes = test::readFileBytes(target());
    // Tagging may only put bytes in front: what follows the tag must equal the recorded range
    // exactly.
    EXPECT_EQ(afterID3v2(bytes), mp3Range());
    const std::string tags = ffprobe(target(), "format_tags");
    EXPECT_NE(tags.find("TAG:artist=A\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:album=B\n"), std::string::npos) << tags;
    EXPECT_NE(tags.find("TAG:title=T\n"), std::string::npos) << tags;
    // The media's own comment comes first and is followed by a CRLF; the sentence about the
    // recording then names the web site, the station with its homepage, and the creation time.
    const std::string comment = "Live at noon\r\nRecorded using Orvane Internet Radio Player (" +
                                HttpUtils::HomePageUrl("en") + ") from Radio One (http://radio.example) at " +
                                StringUtils::GetDateTimeString(media->created, "en") + ".";
    EXPECT_NE(tags.find("comment=" + comment), std::string::npos) << tags;

    TagLib::MPEG::File mpeg(target().c_str(), false);
    TagLib::ID3v2::Tag* tag = mpeg.ID3v2Tag(false);
    ASSERT_NE(tag, nullptr);
    // TagLib reads "(17)" back as "17": look at the frame's bytes.
    const std::string tagBytes = bytes.substr(0, bytes.size() - mp3Range().size());
    const size_t genreFrame = tagBytes.find("TCON");
    ASSERT_NE(genreFrame, std::string::npos);
    // The text starts 11 bytes after the frame name: 10 bytes of frame header, name included, and
    // 1 byte for the text encoding.
    EXPECT_EQ(tagBytes.substr(genreFrame + 11, 4), "(17)");
    EXPECT_EQ(popularimeterOf(target()), 128);
    EXPECT_EQ(tag->frameListMap()["TDRC"].front()->toString().to8Bit(true), "2026");
    EXPECT_EQ(tag->frameListMap()["TRCK"].front()->toString().to8Bit(true), "3");
    const auto& pictures = tag->frameListMap()["APIC"];
    ASSERT_EQ(pictures.size(), 1u);
    const auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(pictures.front());
    EXPECT_EQ(picture->mimeType().to8Bit(true), "image/jpeg");
    // The picture must be embedded byte for byte, not encoded again.
    EXPECT_EQ(std::string(picture->picture().data(), picture->picture().size()), cover);

    ASSERT_EQ(marks->marked.size(), 1u);
    EXPECT_EQ(marks->marked[0].first, theTrack.get());
    EXPECT_TRUE(marks->marked[0].second);
}

TEST_F(TrackExportTest, WritesTheCommentWithoutAWebSiteWhenNoneIsSetUp)
{
    // Holds for this test's scope. Without an origin the comment loses the address together with
    // its parentheses, not just the text between them.
    test::ScopedEnvironment noSite("ORVANE_INTERNATIONAL_ORIGIN", std::nullopt);
    auto media = mp3Media();
    ASSERT_EQ(job({ ref(media, track()) })->exportTrack(false, false, false), TrackExport::done);
    TagLib::MPEG::File mpeg(target().c_str(), false);
    EXPECT_EQ(mpeg.ID3v2Tag(false)->comment().to8Bit(true),
              "Recorded using Orvane Internet Radio Player at " + StringUtils::GetDateTimeString(media->created, "en") +
                  ".");
}

TEST_F(TrackExportTest, WritesTheCommentWithoutTheStationWhenThereIsNone)
{
    auto media = mp3Media();
    ASSERT_EQ(job({ ref(media, track()) })->exportTrack(false, false, false), TrackExport::done);
    TagLib::MPEG::File mpeg(target().c_str(), false);
    EXPECT_EQ(mpeg.ID3v2Tag(false)->comment().to8Bit(true),
              "Recorded using Orvane Internet Radio Player (" + HttpUtils::HomePageUrl("en") + ") at " +
                  StringUtils::GetDateTimeString(media->created, "en") + ".");
    // No genre, no rating, no album, no track number: none of their frames.
    for (const char* frame : { "TCON", "TDRC", "TRCK" })
        EXPECT_TRUE(mpeg.ID3v2Tag(false)->frameListMap()[frame].isEmpty()) << frame;
    // The default track has no album, so there is no cover to find even though the job's options
    // weren't changed.
    EXPECT_TRUE(mpeg.ID3v2Tag(false)->frameListMap()["APIC"].isEmpty());
    EXPECT_EQ(popularimeterOf(target()), -1);
}

TEST_F(TrackExportTest, GivesRatingsTheirPopularimeterValue)
{
    // Ratings 1 to 5 are spread over the byte's range, and one above 5 is held at the top, so 9
    // gives 255 just as 5 does. A rating of 0 means unrated and writes no frame, rather than a
    // frame holding 0.
    const struct
    {
        int32_t rating;
        int expected; // -1: no frame
    } cases[] = { { 0, -1 }, { 1, 1 }, { 2, 64 }, { 3, 128 }, { 4, 196 }, { 5, 255 }, { 9, 255 } };
    for (const auto& c : cases)
    {
        // Each round exports to the same name. With the last round's file still there,
        // exportTrack() would return targetExists instead of done.
        fs::remove_all(exportFolder);
        ASSERT_EQ(job({ ref(mp3Media(), track(-1, c.rating)) })->exportTrack(false, false, false), TrackExport::done);
        EXPECT_EQ(popularimeterOf(target()), c.expected) << "rating " << c.rating;
    }
}

// A track nobody gave a genre leaves the genre out; genre 0 is "Blues" and only a chosen one is written.
TEST_F(TrackExportTest, WritesAGenreOnlyWhenTheTrackHasOne)
{
    // -1 stands for no genre, because 0 is a valid one. The MP3 holds the number in parentheses,
    // the MP4 the genre's name.
    const struct
    {
        int32_t genre;
        const char* id3;  // the TCON frame's text; empty: no frame
        const char* name; // the MP4 genre
    } cases[] = { { -1, "", "" }, { 0, "(0)", "Blues" }, { 17, "(17)", "Rock" } };
    for (const auto& c : cases)
    {
        fs::remove_all(exportFolder);
        ASSERT_EQ(job({ ref(mp3Media(), track(c.genre, 0)) })->exportTrack(false, false, false), TrackExport::done);
        TagLib::MPEG::File mpeg(target().c_str(), false);
        const auto& frames = mpeg.ID3v2Tag(true)->frameListMap()["TCON"];
        // The streamed message is evaluated only if the check fails, which means the list has an
        // entry, so front() is never called on an empty list.
        if (std::string(c.id3).empty())
            EXPECT_TRUE(frames.isEmpty()) << "genre " << c.genre << ": " << frames.front()->toString().to8Bit(true);
        else
        {
            ASSERT_FALSE(frames.isEmpty()) << "genre " << c.genre;
            const std::string bytes = test::readFileBytes(target());
            const size_t frame = bytes.find("TCON");
            ASSERT_NE(frame, std::string::npos);
            // Compared in the raw bytes, since TagLib would drop the parentheses; the 11 bytes
            // skipped are the frame header and the encoding byte.
            EXPECT_EQ(bytes.substr(frame + 11, std::string(c.id3).size()), c.id3);
        }

        ASSERT_EQ(job({ ref(aacMedia(), track(c.genre, 0)) })->exportTrack(true, false, false), TrackExport::done);
        TagLib::MP4::File mp4((exportFolder / "A - T.m4a").c_str(), false);
        ASSERT_TRUE(mp4.isValid());
        EXPECT_EQ(mp4.tag()->genre().to8Bit(true), c.name) << "genre " << c.genre;
        EXPECT_FALSE(mp4.tag()->contains("trkn"));
        // The octal escape \251 is byte 0xA9, the first character of the MP4 atom's name. It
        // appears as an escape because the name is not plain ASCII.
        EXPECT_FALSE(mp4.tag()->contains("\251day"));
    }
}

TEST_F(TrackExportTest, LeavesTheRangeAloneWithoutTags)
{
    // The track has a genre, a rating and a cover, so a file equal to the bare range shows that
    // the option holds back all of them.
    test::JobOptions options;
    options.addTag = false;
    ASSERT_EQ(job({ ref(mp3Media(), trackWithCover(17, 3)) }, options)->exportTrack(false, false, false),
              TrackExport::done);
    EXPECT_EQ(test::readFileBytes(target()), mp3Range());
}

TEST_F(TrackExportTest, LeavesTheCoverOutWhenAsked)
{
    test::JobOptions options;
    options.addCover = false;
    ASSERT_EQ(job({ ref(mp3Media(), trackWithCover(17, 3)) }, options)->exportTrack(false, false, false),
              TrackExport::done);
    TagLib::MPEG::File mpeg(target().c_str(), false);
    EXPECT_TRUE(mpeg.ID3v2Tag(false)->frameListMap()["APIC"].isEmpty());
}

TEST_F(TrackExportTest, RemuxesAacIntoATaggedMp4)
{
    const auto theTrack = trackWithCover(17, 3);
    ASSERT_EQ(job({ ref(aacMedia(), theTrack) })->exportTrack(false, false, false), TrackExport::done);

    ASSERT_EQ(exported(), std::vector<std::string> { "A - T.m4a" });
    const fs::path file = exportFolder / "A - T.m4a";
    // ffprobe names the whole family of related containers in one comma-separated list, so the
    // test looks for "mp4" inside it.
    EXPECT_NE(ffprobe(file, "format=format_name").find("mp4"), std::string::npos);
    // The cover shows as an attached picture; the audio is one AAC stream.
    EXPECT_EQ(test::programOutput({ "ffprobe", "-v", "error", "-select_streams", "a", "-show_entries",
                                    "stream=codec_name", "-of", "default=noprint_wrappers=1", file.string() }),
              "codec_name=aac\n");

    TagLib::MP4::File mp4(file.c_str(), false);
    ASSERT_TRUE(mp4.isValid());
    TagLib::MP4::Tag* tag = mp4.tag();
    EXPECT_EQ(tag->artist().to8Bit(true), "A");
    EXPECT_EQ(tag->album().to8Bit(true), "B");
    EXPECT_EQ(tag->title().to8Bit(true), "T");
    EXPECT_EQ(tag->genre().to8Bit(true), "Rock");
    // The same rating of 3 is 60 in this atom but 128 in the MP3's popularimeter frame: the two
    // formats use different scales.
    EXPECT_EQ(tag->item("rate").toInt(), 60);
    EXPECT_EQ(tag->item("\251day").toStringList().toString().to8Bit(true), "2026");
    EXPECT_EQ(tag->item("trkn").toIntPair().first, 3);
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers.front().format(), TagLib::MP4::CoverArt::JPEG);
    EXPECT_EQ(std::string(covers.front().data().data(), covers.front().data().size()), cover);
    EXPECT_EQ(marks->marked.size(), 1u);
}

// Offsets of the ADTS frames of an AAC file.
std::vector<int64_t> adtsFrameOffsets(const std::string& bytes)
{
    std::vector<int64_t> offsets;
    // An ADTS header has at least 7 bytes, so fewer left over at the end can't start another
    // frame.
    for (size_t at = 0; at + 7 <= bytes.size();)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        // The frame length has 13 bits spread over three bytes: the low 2 bits of byte 3, the
        // whole of byte 4 and the top 3 bits of byte 5. With 0x00, 0x20 and 0x5F that is 256 + 2 =
        // 258. It includes the header, so adding it leads to the next frame.
        const size_t length = (size_t(b[3] & 0x03) << 11) | (size_t(b[4]) << 3) | (b[5] >> 5);
        // Stops at the first place without the 12 set sync bits. The check for a length below 7
        // also guarantees progress, as a length of 0 would keep the loop at the same offset
        // forever.
        if (b[0] != 0xFF || (b[1] & 0xF0) != 0xF0 || length < 7)
            break;
        offsets.push_back(static_cast<int64_t>(at));
        at += length;
    }
    return offsets;
}

// A recording's range may end inside a frame (or inside a frame's header): the M4A ends on the last whole
// frame before it, and the teardown's decode finds no broken packet.
TEST_F(TrackExportTest, EndsAnM4aOnItsLastWholeFrameWhenTheRangeCutsOne)
{
    const std::vector<int64_t> frames = adtsFrameOffsets(test::readFileBytes(aacPath()));
    // The cases below use offsets up to index 31, so the recording must have clearly more frames
    // than that.
    ASSERT_GT(frames.size(), 40u);
    // The range ends halfway through frame 30, 3 bytes into its header, or exactly where it
    // starts. In each case frame 29 is the last whole one.
    const struct
    {
        const char* title;
        int64_t out;
    } cases[] = { { "Mid", frames[30] + (frames[31] - frames[30]) / 2 },
                  { "Header", frames[30] + 3 },
                  { "Whole", frames[30] } };
    for (const auto& c : cases)
    {
        auto media = aacMedia();
        media->in = frames[5];
        media->out = c.out;
        // A title for each case gives each its own file, so no round meets the one before it.
        ASSERT_EQ(job({ ref(media, track(), "A", c.title) })->exportTrack(false, false, false), TrackExport::done);
        const fs::path file = exportFolder / ("A - " + std::string(c.title) + ".m4a");
        // The range starts at frame 5 and the last whole frame is 29, so 29 - 5 + 1 = 25 frames
        // remain. The track has no cover, which would have added a stream with a line of its own.
        EXPECT_EQ(ffprobe(file, "stream=nb_frames"), "nb_frames=25\n") << c.title;
    }
}

TEST_F(TrackExportTest, FailsOggWithoutWritingAnything)
{
    test::writeFileBytes(mediaFolder / "song.ogg", "OggS not really");
    // The range of 15 bytes covers the whole text, so the failure can't come from a range beyond
    // the file's end.
    auto media = new test::ExportMedia((mediaFolder / "song.ogg").string(), "application/ogg", 0, 15);
    EXPECT_EQ(job({ ref(media, track()) })->exportTrack(false, false, false), TrackExport::failed);
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(TrackExportTest, SkipsTracksThatAreStillWrittenOrLive)
{
    auto growing = mp3Media();
    growing->finished = false;
    auto live = mp3Media();
    live->live = true;
    // The third entry has no media at all and is treated like the other two.
    auto export_ = job({ ref(growing, track()), ref(live, track()), ref(nullptr, track()) });
    for (int i = 0; i < 3; ++i)
    {
        // Skipping reports done, so a caller moves on as after a real export; the count and the
        // marks tell the difference. Passing true for overwriting doesn't force such a track out.
        EXPECT_EQ(export_->exportTrack(true, false, false), TrackExport::done) << i;
        export_->next();
    }
    EXPECT_TRUE(exported().empty());
    EXPECT_TRUE(marks->marked.empty());
    EXPECT_EQ(export_->getExportedCount(), 0);
}

TEST_F(TrackExportTest, AsksWhenTheTargetExistsAndFollowsTheAnswer)
{
    placeOldExport(target());
    auto export_ = job({ ref(mp3Media(), track()) });

    // The three flags answer a conflict: overwrite, keep both, keep the existing file. With none
    // set the call only reports the conflict and stays on the same track, so it can be repeated
    // with an answer.
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::targetExists);
    EXPECT_EQ(export_->getExportedCount(), 0);
    EXPECT_EQ(export_->exportTrack(false, false, true), TrackExport::done);
    // The kept file counts as the track's export, once however often it is answered.
    EXPECT_EQ(export_->getExportedCount(), 1);
    EXPECT_EQ(exported(), std::vector<std::string> { "A - T.mp3" });
    EXPECT_EQ(test::readFileBytes(target()), "old export");
    EXPECT_TRUE(marks->marked.empty());

    EXPECT_EQ(export_->exportTrack(false, true, false), TrackExport::done);
    // Keeping both puts the number before the extension and leaves the old file as it was.
    EXPECT_EQ(exported(), (std::vector<std::string> { "A - T (1).mp3", "A - T.mp3" }));
    EXPECT_EQ(afterID3v2(test::readFileBytes(exportFolder / "A - T (1).mp3")), mp3Range());
    EXPECT_EQ(test::readFileBytes(target()), "old export");

    EXPECT_EQ(export_->exportTrack(true, false, false), TrackExport::done);
    EXPECT_EQ(exported(), (std::vector<std::string> { "A - T (1).mp3", "A - T.mp3" }));
    EXPECT_EQ(afterID3v2(test::readFileBytes(target())), mp3Range());
    // The two marks come from the two answers that wrote a file; keeping the old one marked
    // nothing. The exported count stays at 1 because it goes by track, not by call.
    EXPECT_EQ(marks->marked.size(), 2u);
    EXPECT_EQ(export_->getExportedCount(), 1);
}

TEST_F(TrackExportTest, KeepsConflictAnswersForAll)
{
    placeOldExport(target());
    auto export_ = job({ ref(mp3Media(), track()) });

    // The answers are given one after another without resetting the one before, and the latest
    // decides each time, although exportTrack() itself gets no flag.
    export_->setKeepExistingForAll(true);
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);
    EXPECT_EQ(test::readFileBytes(target()), "old export");

    export_->setKeepBothForAll(true);
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);
    EXPECT_TRUE(fs::exists(exportFolder / "A - T (1).mp3"));

    export_->setOverwriteForAll(true);
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);
    EXPECT_EQ(afterID3v2(test::readFileBytes(target())), mp3Range());
    // Overwriting went to the original name: there is still just one numbered copy beside it.
    EXPECT_EQ(exported().size(), 2u);
}

TEST_F(TrackExportTest, KeepsTheOldFileWhenTheOverwriteFails)
{
    placeOldExport(target());
    auto media = mp3Media();
    // The source disappears after the media was set up, so the failure comes during the export,
    // with overwriting already allowed. The old file may therefore not be given up before its
    // replacement is complete.
    fs::remove(mp3Path());

    EXPECT_EQ(job({ ref(media, track()) })->exportTrack(true, false, false), TrackExport::failed);
    EXPECT_EQ(exported(), std::vector<std::string> { "A - T.mp3" });
    EXPECT_EQ(test::readFileBytes(target()), "old export");
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(TrackExportTest, FailsAtTaggingBytesThatAreNoMpegAndKeepsTheOldFile)
{
    // The type claims MPEG audio, but a run of 'x' contains no 0xFF byte and thus no frame sync.
    // The trace below shows that the export gets as far as tagging before it fails.
    test::writeFileBytes(mediaFolder / "text.mp3", std::string(4000, 'x'));
    auto media = new test::ExportMedia((mediaFolder / "text.mp3").string(), "audio/mpeg", 0, 4000);
    placeOldExport(target());
    // The capture has to exist before the export runs, since the error is traced during the call.
    test::TraceCapture trace(CTracer::ERROR);

    EXPECT_EQ(job({ ref(media, track()) })->exportTrack(true, false, false), TrackExport::failed);
    EXPECT_EQ(exported(), std::vector<std::string> { "A - T.mp3" });
    EXPECT_EQ(test::readFileBytes(target()), "old export");
    EXPECT_NE(trace.text().find("TrackExport: tagging"), std::string::npos);
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(TrackExportTest, FailsAFormatTheConverterDoesNotKnow)
{
    test::writeFileBytes(mediaFolder / "song.bin", "0123456789");
    auto media = new test::ExportMedia((mediaFolder / "song.bin").string(), "audio/x-unknown", 0, 10);
    test::TraceCapture trace(CTracer::ERROR);
    EXPECT_EQ(job({ ref(media, track()) })->exportTrack(false, false, false), TrackExport::failed);
    EXPECT_TRUE(exported().empty());
    EXPECT_NE(trace.text().find("unknown feed format audio/x-unknown"), std::string::npos) << trace.text();
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(TrackExportTest, MovesThroughTheListAndStopsAtItsEnd)
{
    auto first = ref(mp3Media(), track(), "A", "T1");
    auto second = ref(mp3Media(), track(), "A", "T2");
    auto export_ = job({ first, second });
    EXPECT_EQ(export_->count(), 2);
    EXPECT_EQ(export_->getCurrentIndex(), 0);
    EXPECT_EQ(export_->getCurrentTrackRef().get(), first.get());
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);
    EXPECT_TRUE(export_->next());
    EXPECT_EQ(export_->getCurrentTrackRef().get(), second.get());
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);
    // Leaving the last entry moves the index to 2, the count, and returns false. Further calls
    // leave it there, so the index can't run away from the list.
    EXPECT_FALSE(export_->next());
    EXPECT_EQ(export_->getCurrentIndex(), 2);
    EXPECT_FALSE(export_->next());
    EXPECT_EQ(export_->getCurrentIndex(), 2);
    EXPECT_EQ(export_->getCurrentTrackRef().get(), nullptr);
    // Past the end there is no current track, so the export fails whatever the conflict flags say.
    EXPECT_EQ(export_->exportTrack(true, true, true), TrackExport::failed);
    EXPECT_EQ(exported(), (std::vector<std::string> { "A - T1.mp3", "A - T2.mp3" }));

    auto empty = job({});
    // An empty list starts at -1 instead of 0, which keeps it apart from a job standing on its
    // first track.
    EXPECT_EQ(empty->getCurrentIndex(), -1);
    EXPECT_EQ(empty->count(), 0);
    EXPECT_EQ(empty->exportTrack(false, false, false), TrackExport::failed);

    export_->setIgnoreErrorsForAll(true);
    EXPECT_TRUE(export_->getIgnoreErrorsForAll());
}

TEST_F(TrackExportTest, RefusesAnExportFolderThatIsNoPath)
{
    test::TraceCapture trace(CTracer::ERROR);
    // Created directly instead of through job(), to pass a default-constructed File as the export
    // folder. The target is then refused as lying outside that folder, and the track isn't marked.
    auto export_ = TrackExport::New(marks, { ref(mp3Media(), track()) }, false, "Orvane", true, File(), 0, true, true);
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::failed);
    EXPECT_NE(trace.text().find("lies outside the export folder"), std::string::npos);
    EXPECT_TRUE(marks->marked.empty());
}

TEST_F(TrackExportTest, GoesOnWithoutTheMusicAppWhereThereIsNone)
{
    test::TraceCapture trace(CTracer::WARNING);
    test::JobOptions options;
    options.addToMusicApp = true;
    // Nothing asks for the files to stay in the folder, yet with no app to take them they must
    // remain there and count as exported.
    options.keepInFolder = false;
    auto export_ = job({ ref(mp3Media(), track(), "A", "T1"), ref(mp3Media(), track(), "A", "T2") }, options);
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);
    export_->next();
    EXPECT_EQ(export_->exportTrack(false, false, false), TrackExport::done);

    EXPECT_EQ(exported(), (std::vector<std::string> { "A - T1.mp3", "A - T2.mp3" }));
    EXPECT_EQ(marks->marked.size(), 2u);
    EXPECT_FALSE(export_->getAddedToMusicApp());
    EXPECT_EQ(export_->getExportedCount(), 2);
    const std::string text = trace.text();
    size_t warnings = 0;
    // Each search starts one character after the last match, so every warning is counted once. Two
    // tracks must give a single warning: the missing app is reported once per job, not per track.
    for (size_t at = text.find(" WARNING "); at != std::string::npos; at = text.find(" WARNING ", at + 1))
        ++warnings;
    EXPECT_EQ(warnings, 1u) << text;
    EXPECT_NE(text.find("Couldn't find com.apple.Music"), std::string::npos);
    EXPECT_EQ(text.find(" ERROR "), std::string::npos) << text;
}

} // namespace

} // namespace oc
