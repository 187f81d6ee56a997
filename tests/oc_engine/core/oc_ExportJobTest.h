/*
 * Sets up real audio sources and runs TrackExport jobs on them. A test combines a media with
 * track() and ref(), hands the references to job(), and then looks at exported() and at what marks
 * recorded. The encoded sources are shared by the whole program, while each test works on copies
 * under its own home. TearDown() runs before the home is removed and decodes the files left in the
 * export folder, except those that placeOldExport() noted.
 */
#pragma once

// Export jobs over real audio: an MP3 and an ADTS AAC file made with the ffmpeg tool once per test program,
// copied for each test into its own media folder, and an export folder in a temporary home.

#include "oc_ExportTestSupport.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_core/audio/oc_DecoderTestSupport.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ProgramOutput.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace oc::test
{

// The defaults export to the folder only, with tag and cover, so a test names just the choices it
// changes.
struct JobOptions
{
    bool addToMusicApp = false;
    bool keepInFolder = true;
    int filenameTemplate = 0;
    bool addTag = true;
    bool addCover = true;
};

class ExportJobTest : public ::testing::Test
{
protected:
    using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;

    // Copies the process-wide storage directory before the body replaces it; the destructor puts
    // this copy back.
    ExportJobTest() : previousStorage(SystemInfo::getStorageDirectory())
    {
        // The member initialisers have already run here, so the paths under home are set. The
        // export folder is deliberately not among those created, which lets a test see whether a
        // job makes it.
        std::filesystem::create_directories(storage / "albums");
        std::filesystem::create_directories(mediaFolder);
        SystemInfo::setStorageDirectory(File(storage.string()));
        std::filesystem::copy_file(mp3Source(), mp3Path());
        std::filesystem::copy_file(aacSource(), aacPath());
        mp3Frames = frameOffsets(readFileBytes(mp3Path()));
    }

    ~ExportJobTest() override { SystemInfo::setStorageDirectory(previousStorage); }

    // Every file an export wrote plays to its end: ffmpeg decodes it without a single error.
    void TearDown() override
    {
        // Names are compared relative to the export folder, sub-folders included. Placed files are
        // skipped because their bytes need not be audio.
        for (const std::string& name : exported())
            if (placedByTest.count(name) == 0)
                EXPECT_EQ(decodingErrors(exportFolder / name), "") << name;
    }

    static std::string decodingErrors(const std::filesystem::path& file)
    {
        try
        {
            // At "-v error" ffmpeg prints nothing for a file it decodes without trouble, so an
            // empty result means success. "-map 0:a" limits the check to audio, leaving an
            // embedded cover out, and "-f null" throws the decoded sound away.
            return programOutput(
                { "ffmpeg", "-nostdin", "-v", "error", "-i", file.string(), "-map", "0:a", "-f", "null", "-" }, true);
        }
        catch (const std::runtime_error& failure)
        {
            // A failed run becomes text, so the comparison with "" reports it under the file's
            // name instead of ending TearDown() early.
            return failure.what();
        }
    }

    // A file in the export folder that no export wrote (an earlier export the user keeps, say).
    void placeOldExport(const std::filesystem::path& file, const std::string& bytes = "old export")
    {
        std::filesystem::create_directories(file.parent_path());
        writeFileBytes(file, bytes);
        // The file must lie under exportFolder for its name to match exported(): exportFolder /
        // "A" / "T.mp3" is noted as "A/T.mp3".
        placedByTest.insert(file.lexically_relative(exportFolder).string());
    }

    std::filesystem::path mp3Path() const { return mediaFolder / "song.mp3"; }
    std::filesystem::path aacPath() const { return mediaFolder / "song.aac"; }

    // The MP3 frames from the 20th to the 200th.
    ReferenceCountedObjectPtr<ExportMedia> mp3Media()
    {
        // at() throws when fewer than 201 frames were found, so a bad source file stops the test
        // here.
        return new ExportMedia(mp3Path().string(), "audio/mpeg", mp3Frames.at(20), mp3Frames.at(200));
    }

    ReferenceCountedObjectPtr<ExportMedia> aacMedia()
    {
        // Covers the whole file, from byte 0 to its size.
        return new ExportMedia(aacPath().string(), "audio/aacp", 0,
                               static_cast<int64_t>(std::filesystem::file_size(aacPath())));
    }

    ReferenceCountedObjectPtr<Track> track(int32_t genre = -1, int32_t rating = 0)
    {
        ReferenceCountedObjectPtr<Track> made = new Track();
        made->setGenre(genre);
        made->setRating(rating);
        return made;
    }

    RefPtr ref(const ReferenceCountedObjectPtr<ITrackMedia>& media, const ReferenceCountedObjectPtr<Track>& track,
               const std::string& artist = "A", const std::string& title = "T", const std::string& album = "B")
    {
        // The order changes here: this helper takes artist, title, album, but the constructor
        // takes artist, album, title.
        return new ExportTrackRef(media, track, artist, album, title);
    }

    ReferenceCountedObjectPtr<TrackExport> job(const std::vector<RefPtr>& refs, const JobOptions& options = JobOptions())
    {
        return TrackExport::New(marks, refs, options.addToMusicApp, "Orvane", options.keepInFolder,
                                File(exportFolder.string()), options.filenameTemplate, options.addTag,
                                options.addCover);
    }

    // The names in the export folder (and its sub-folders), sorted.
    std::vector<std::string> exported() const
    {
        std::vector<std::string> names;
        // The folder exists only once a job or placeOldExport() has made it, and iterating over a
        // missing folder would throw.
        if (!std::filesystem::exists(exportFolder))
            return names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(exportFolder))
            if (entry.is_regular_file())
                names.push_back(entry.path().lexically_relative(exportFolder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string mp3Range() const
    {
        const std::string bytes = readFileBytes(mp3Path());
        // Frame 20 is included and frame 200 is not, which gives 180 frames. At 417 or 418 bytes
        // each, that is between 75060 and 75240 bytes.
        return bytes.substr(mp3Frames.at(20), mp3Frames.at(200) - mp3Frames.at(20));
    }

    TempHome home;
    const File previousStorage;
    // This path and the two below are built from home, so home must stay declared above them.
    const std::filesystem::path storage = home.home() / "Storage";
    const std::filesystem::path mediaFolder = home.home() / "Media";
    const std::filesystem::path exportFolder = home.home() / "Music" / "Orvane";
    ReferenceCountedObjectPtr<ExportedMarks> marks = new ExportedMarks();
    std::vector<size_t> mp3Frames;
    std::set<std::string> placedByTest;

private:
    // Offsets of the MPEG frames of a 128 kbit/s, 44100 Hz MP3.
    static std::vector<size_t> frameOffsets(const std::string& bytes)
    {
        std::vector<size_t> offsets;
        for (size_t at = 0; at + 4 <= bytes.size();)
        {
            const auto* b = reinterpret_cast<const unsigned char*>(bytes.data() + at);
            // A frame starts with eleven set bits: 0xFF, then a byte whose top three bits are set,
            // such as 0xFB. The walk ends at the first position without them, so a file with a tag
            // in front gives an empty list.
            if (b[0] != 0xFF || (b[1] & 0xE0) != 0xE0)
                break;
            offsets.push_back(at);
            // 144 * 128000 / 44100 is 417.96, so frames take 417 bytes, plus one when the padding
            // bit is set. A third header byte of 0x90 gives 417 and 0x92 gives 418.
            at += 417 + ((b[2] >> 1) & 1);
        }
        return offsets;
    }

    static const std::filesystem::path& audioFolder()
    {
        static const TempDir folder;
        return folder.path();
    }

    static const std::filesystem::path& mp3Source()
    {
        // Encoded on the first call and then reused by later tests, which is why they copy the
        // file and leave this one unchanged.
        static const std::filesystem::path file =
            encode(audioFolder() / "stereo10.mp3", stereoSignal(10), plainMp3("128k"));
        return file;
    }

    static const std::filesystem::path& aacSource()
    {
        static const std::filesystem::path file = encode(audioFolder() / "stereo5.aac", stereoSignal(5), adtsAac());
        return file;
    }
};

} // namespace oc::test
