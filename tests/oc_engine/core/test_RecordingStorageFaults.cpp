// Recordings of Debian's Icecast fed by ffmpeg, with songs of 8 s that each begin with a second of silence in
// which their title is set, when the storage does not behave: an AAC recording stopped while the cut after a
// title is pending keeps the frame index of its last media, and a library file whose disk fills across a
// title change (the media folder on another disk) leaves every file with its own row once the next start
// has repaired what the recording left open.
#include "oc_EngineRootFixture.h"
#include "oc_RecordedMediaRows.h"

#include "oc_core/audio/oc_IFrameIndex.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"
#include "support/oc_SmallFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

namespace fs = std::filesystem;

constexpr int kFaultSongSeconds = 8;
constexpr int kFaultSongs = 8;
// The cut's search runs at most 7 s after a title, sooner while the twice-written bytes of these short songs
// run past their allowance (about 4 s): a stop 3 s into the song finds it pending.
constexpr int kFaultWindowMs = 14000;

std::string faultTitle(int song)
{
    return "Band " + std::to_string(song) + " - Song " + std::to_string(song);
}

class RecordingStorageFaultTest : public EngineRootFixture
{
protected:
    ~RecordingStorageFaultTest() override
    {
        if (library != nullptr)
            library->removeListener(&added);
        library = nullptr;
        if (root != nullptr && !shutDown)
            shutdownRoot();
        icecast.reset();
    }

    fs::path storage() const { return home.home() / "storage"; }

    // Songs of a tone each, the first second silent, in the given codec.
    void startSource(const fs::path& file, const std::vector<std::string>& codec)
    {
        std::vector<std::string> args {
            "-f", "lavfi", "-i",
            "aevalsrc=if(lt(mod(t\\,8)\\,1)\\,0\\,sin(2*PI*(330+110*floor(t/8))*t)*0.5):s=44100:d=" +
                std::to_string(kFaultSongs * kFaultSongSeconds)
        };
        args.insert(args.end(), codec.begin(), codec.end());
        args.push_back(file.string());
        test::ffmpeg(args);
        icecast = std::make_unique<IcecastServer>();
        IcecastServer::SourceInfo info;
        info.name = "Icecast FM";
        icecast->startSource("/radio", file, info);
        sourceStart = std::chrono::steady_clock::now();
        icecast->setTitle("/radio", faultTitle(0));
    }

    // Each song's title half a second into its silence, by the source's clock.
    void setDueTitles()
    {
        while (nextTitle < kFaultSongs * 4 &&
               std::chrono::steady_clock::now() >=
                   sourceStart + std::chrono::milliseconds(nextTitle * kFaultSongSeconds * 1000 + 500))
        {
            icecast->setTitle("/radio", faultTitle(nextTitle % kFaultSongs));
            ++nextTitle;
        }
    }

    bool pumpWithTitles(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        return pumpUntil(
            [&]
            {
                setDueTitles();
                return holds();
            },
            timeout);
    }

    void openLibrary(const std::string& path)
    {
        makeRoot();
        shutDown = false;
        root->addListener(&seen, gui);
        const size_t before = seen.libraries.size();
        root->openLibrary(path);
        ASSERT_TRUE(pumpUntil([&] { return seen.libraries.size() > before; }));
        library = root->getLibrary();
        ASSERT_NE(library, nullptr);
        library->addListener(&added, gui);
    }

    void closeLibrary()
    {
        library->removeListener(&added);
        library = nullptr;
        root->removeListener(&seen);
        shutdownRoot();
        root = nullptr;
        gui.flush();
    }

    // Before the library opens: the storage folder is read at its start.
    void setOptions()
    {
        fs::create_directories(storage());
        Options::StorageDirectory(File(storage().string()));
        Options::MinimumRemainingStorage(0);
        Options::RecordingMode(0);
        Options::WifiRecordingOnly(false);
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
    }

    void startRecording()
    {
        const auto radio = recordedStation(icecast->url("/radio"), kFaultWindowMs);
        library->addRadioStation(nullptr, nullptr, false, radio, false, false);
        ASSERT_TRUE(pumpUntil([&] { return added.added != nullptr; }));
        station = dynamic_cast<OVTrackSource*>(added.added->getData().get());
        ASSERT_NE(station, nullptr);
        library->startRecordingTrackSources({ station }, false, true, true);
    }

    std::unique_ptr<IcecastServer> icecast;
    std::chrono::steady_clock::time_point sourceStart;
    int nextTitle = 1;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<OVTrackSource> station;
    StationAdded added;
};

// Stopped 3 s into a song while its cut is pending, an AAC recording's last media is finished at its file's
// end; its ".sei" stays and is read back as it is, by the next play and by a finish again.
TEST_F(RecordingStorageFaultTest, AStoppedAacRecordingKeepsTheIndexOfItsLastMedia)
{
    setOptions();
    ASSERT_NO_FATAL_FAILURE(startSource(home.home() / "songs.aac", { "-c:a", "aac", "-b:a", "128k", "-f", "adts" }));
    ASSERT_NO_FATAL_FAILURE(openLibrary(databasePath()));
    ASSERT_NO_FATAL_FAILURE(startRecording());
    std::optional<std::chrono::steady_clock::time_point> pendingSince;
    size_t pendingRows = 0;
    ASSERT_TRUE(pumpWithTitles(
        [&]
        {
            const auto rows = recordedMediaRows(databasePath());
            if (!cutPending(rows))
            {
                pendingSince.reset();
                return false;
            }
            if (!pendingSince || rows.size() != pendingRows)
            {
                pendingSince = std::chrono::steady_clock::now();
                pendingRows = rows.size();
            }
            return std::chrono::steady_clock::now() - *pendingSince >= std::chrono::milliseconds(2500);
        },
        std::chrono::seconds(kFaultSongs * kFaultSongSeconds)))
        << icecast->serverLog();
    root->getTransport()->stopRecordingTrackSources({ station }, false);
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            const auto rows = recordedMediaRows(databasePath());
            return rows.size() >= pendingRows && rows[pendingRows - 1].finished() && rows[pendingRows - 2].finished();
        }));

    const auto rows = recordedMediaRows(databasePath());
    for (const RecordedMediaRow& row : rows)
    {
        SCOPED_TRACE(row.filename);
        const fs::path media = storage() / row.filename;
        const fs::path sei = fs::path(media).replace_extension(".sei");
        std::printf("%s: %lld bytes, out %lld, index %s\n", row.filename.c_str(), static_cast<long long>(row.fileSize),
                    static_cast<long long>(row.outOffset), fs::exists(sei) ? "kept" : "missing");
        ASSERT_TRUE(fs::exists(sei)) << "the finished media's index is kept";
        EXPECT_TRUE(IFrameIndex::New()->Read(File(sei.string()), static_cast<int64_t>(fs::file_size(media))))
            << "the next play reads it";
    }
    const RecordedMediaRow& last = rows[pendingRows - 1];
    EXPECT_EQ(last.outOffset, last.fileSize) << "finished at its file's end";
    const fs::path lastSei = (storage() / last.filename).replace_extension(".sei");
    struct stat before
    {
    };
    ASSERT_EQ(::stat(lastSei.c_str(), &before), 0);
    auto again = TrackMedia::New(0, nullptr, "", "", (storage() / last.filename).string(), "audio/aac");
    again->finishWriting(last.fileSize);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(lastSei.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the index was not built again";
    EXPECT_EQ(again->getOutSample(), last.outSample);
}

// The list of a source the library prepared.
class SourcePrepared : public ILibrary::Listener
{
public:
    void onLibraryTrackSourcePrepared(void*, ReferenceCountedObjectPtr<IOVNode>,
                                      ReferenceCountedObjectPtr<OVTrackSource>,
                                      ReferenceCountedObjectPtr<TrackList> trackList) override
    {
        list = trackList;
    }
    ReferenceCountedObjectPtr<TrackList> list;
};

// The library file's disk fills while a song records and stays full across two title changes; the media
// folder is on another disk, so the recording goes on. After the stop the disk has room again and the
// program starts anew: every media file has its own row (no row names another media's file, no file is
// left without one), and the songs left open are finished by the repair of the next start.
TEST_F(RecordingStorageFaultTest, ALibraryFileFilledAcrossTitleChangesLeavesEveryFileItsOwnRow)
{
    SmallFileSystem disk(home.home() / "library", 16LL * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.failure() << "); the full disk is not tried";
    const std::string path = (home.home() / "library" / "Orvane.db").string();
    setOptions();
    // The settings store keeps its own file; the library's is a copy of it on the small disk.
    fs::copy_file(databasePath(), path);
    ASSERT_NO_FATAL_FAILURE(startSource(home.home() / "songs.mp3", { "-c:a", "libmp3lame", "-b:a", "128k",
                                                                     "-write_xing", "0", "-id3v2_version", "0" }));
    ASSERT_NO_FATAL_FAILURE(openLibrary(path));
    ASSERT_NO_FATAL_FAILURE(startRecording());
    // A song started by a title records.
    ASSERT_TRUE(pumpWithTitles(
        [&]
        {
            const auto rows = recordedMediaRows(path);
            return !rows.empty() && !isFirstMedia(rows.back()) && !rows.back().finished();
        },
        std::chrono::seconds(kFaultSongs * kFaultSongSeconds)))
        << icecast->serverLog();
    const size_t storedBefore = recordedMediaRows(path).size();
    ASSERT_TRUE(disk.fill());
    const int filledAt = nextTitle;
    pumpWithTitles([&] { return false; }, std::chrono::seconds(2 * kFaultSongSeconds + 1));
    EXPECT_GE(nextTitle, filledAt + 2);
    root->getTransport()->stopRecordingTrackSources({ station }, false);
    pumpWithTitles([&] { return false; }, std::chrono::seconds(3));
    closeLibrary();
    disk.empty();

    ASSERT_NO_FATAL_FAILURE(openLibrary(path));
    SourcePrepared prepared;
    library->addListener(&prepared, gui);
    library->getTrackSource(nullptr, nullptr, station);
    ASSERT_TRUE(pumpUntil([&] { return prepared.list != nullptr; }));
    library->removeListener(&prepared);
    pumpBriefly();

    const auto rows = recordedMediaRows(path);
    EXPECT_EQ(rows.size(), storedBefore) << "the songs begun while the disk was full could not be stored";
    std::set<std::string> files;
    for (const RecordedMediaRow& row : rows)
    {
        SCOPED_TRACE(row.filename);
        std::printf("row %lld: \"%s\" %s%s\n", static_cast<long long>(row.id), row.title.c_str(), row.filename.c_str(),
                    row.finished() ? "" : " (open)");
        EXPECT_TRUE(files.insert(row.filename).second) << "two rows name one file";
        EXPECT_TRUE(fs::is_regular_file(storage() / row.filename));
        EXPECT_TRUE(row.finished()) << "the start repaired it";
        // A media begun by a title is named after it; the connection's first one after the station.
        if (!isFirstMedia(row))
            EXPECT_NE(row.filename.find(row.title), std::string::npos) << "the row names its own song's file";
    }
    for (const auto& entry : fs::directory_iterator(storage() / "medias"))
        if (entry.path().extension() == ".mp3")
            EXPECT_TRUE(files.count("medias/" + entry.path().filename().string()))
                << "a file without its row: " << entry.path().filename();
    prepared.list = nullptr;
}

} // namespace
} // namespace oc::test
