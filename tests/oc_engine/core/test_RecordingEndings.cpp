// Every way a recording can end while the cut after a title is still pending, against Debian's Icecast fed by
// ffmpeg: the engine records a station whose songs last 8 s, each beginning with a second of silence in which
// its title is set; a second after a title has started its media, the recording is stopped, the engine shut
// down, the server stalled or closed, the network dropped or the storage filled. The song before the pending
// cut is stored whole, the song cut off is partial, and the storage's files and rows match.
#include "oc_EngineRootFixture.h"
#include "oc_RecordedMediaRows.h"

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "support/oc_Fixtures.h"
#include "support/oc_IcecastServer.h"
#include "support/oc_MpegFrames.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{
namespace
{

// 128 kbit/s. Song k fills [8k, 8k + 8) s of the source: silence for its first second, then its own tone.
constexpr int64_t kEndingBytesPerSecond = 16000;
constexpr int kEndingSongSeconds = 8;
constexpr int kEndingSongs = 8;
constexpr int64_t kEndingSongBytes = kEndingSongSeconds * kEndingBytesPerSecond;
// Two frames either side of a gap: the encoder's delay and the frame a cut lies in.
constexpr int64_t kEndingSlack = 836;
// Half the search window (5 s) lies after a title: the recording ends well before its search would run.
constexpr int kEndingWindowMs = 10000;
constexpr auto kEndingAfterTitle = std::chrono::milliseconds(1500);
constexpr int64_t kEndingStorageBytes = 128LL * 1024 * 1024;

enum class Ending
{
    Stop,
    Quit,
    ServerStall,
    ServerClose,
    NetworkDrop,
    DiskFull
};

struct EndingCase
{
    const char* name;
    Ending ending;
    bool removePartial;
};

std::string endingTitle(int song)
{
    return "Band " + std::to_string(song) + " - Song " + std::to_string(song);
}

// The song whose gap holds a position of the source, or none.
std::optional<int> songOfGap(int64_t sourcePosition)
{
    const int64_t loop = kEndingSongs * kEndingSongBytes;
    const int64_t at = ((sourcePosition % loop) + loop) % loop;
    for (int song = 0; song <= kEndingSongs; ++song)
        if (at >= song * kEndingSongBytes - kEndingSlack &&
            at <= song * kEndingSongBytes + kEndingBytesPerSecond + kEndingSlack)
            return song % kEndingSongs;
    return std::nullopt;
}

class RecordingEndingTest : public EngineRootFixture, public ::testing::WithParamInterface<EndingCase>
{
protected:
    ~RecordingEndingTest() override
    {
        if (stalled)
            kill(icecast->processIds().front(), SIGCONT);
        if (root != nullptr && !shutDown)
            shutdownRoot();
        icecast.reset();
        if (mounted)
            umount2(storage().c_str(), MNT_DETACH);
    }

    std::filesystem::path storage() const { return home.home() / "storage"; }
    std::filesystem::path database() const { return home.dataHome() / "Orvane" / "Orvane.db"; }

    // The storage folder on a small file system of its own, which the test can fill.
    bool mountSmallStorage()
    {
        const std::string options = "size=" + std::to_string(kEndingStorageBytes);
        if (mount("tmpfs", storage().c_str(), "tmpfs", 0, options.c_str()) != 0)
        {
            mountFailure = std::strerror(errno);
            return false;
        }
        mounted = true;
        return true;
    }

    void setOptions()
    {
        Options::StorageDirectory(File(storage().string()));
        Options::MinimumRemainingStorage(0);
        Options::RecordingMode(0);
        Options::WifiRecordingOnly(false);
        Options::RemovePartialMedias(GetParam().removePartial);
        Options::RemoveShortMedias(false);
    }

    void startSource()
    {
        test::ffmpeg({ "-f", "lavfi", "-i",
                       "aevalsrc=if(lt(mod(t\\,8)\\,1)\\,0\\,sin(2*PI*(330+110*floor(t/8))*t)*0.5):s=44100:d=" +
                           std::to_string(kEndingSongs * kEndingSongSeconds),
                       "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0",
                       songsFile.string() });
        songs = readFileBytes(songsFile);
        icecast = std::make_unique<IcecastServer>();
        IcecastServer::SourceInfo info;
        info.name = "Icecast FM";
        icecast->startSource("/radio", songsFile, info);
        sourceStart = std::chrono::steady_clock::now();
        icecast->setTitle("/radio", endingTitle(0));
    }

    // Each song's title half a second into its gap, by the source's clock.
    void setDueTitles()
    {
        while (titlesOn && nextTitle < kEndingSongs &&
               std::chrono::steady_clock::now() >=
                   sourceStart + std::chrono::milliseconds(nextTitle * kEndingSongSeconds * 1000 + 500))
            icecast->setTitle("/radio", endingTitle(nextTitle++));
    }

    bool pumpWithTitles(const std::function<bool()>& holds, std::chrono::seconds timeout)
    {
        return pumpUntil(
            [&]
            {
                setDueTitles();
                return holds();
            },
            timeout);
    }

    void startRecording()
    {
        makeRoot();
        root->addListener(&seen, gui);
        root->openLibrary(databasePath());
        ASSERT_TRUE(pumpUntil([&] { return !seen.libraries.empty(); }));
        library = root->getLibrary();
        ASSERT_NE(library, nullptr);
        library->addListener(&added, gui);
        // As the application does once the library is loaded: the partial rule's removals reach the storage.
        library->startPurgingTimer();
        const auto radio = recordedStation(icecast->url("/radio"), kEndingWindowMs);
        library->addRadioStation(nullptr, nullptr, false, radio, false, false);
        ASSERT_TRUE(pumpUntil([&] { return added.added != nullptr; }));
        station = dynamic_cast<OVTrackSource*>(added.added->getData().get());
        ASSERT_NE(station, nullptr);
        library->startRecordingTrackSources({ station }, false, true, true);
    }

    // Waits for a pending cut that has been pending for a while; one that a loaded machine cut early passes,
    // and the next title gives another.
    bool waitForEndingPoint()
    {
        std::optional<std::chrono::steady_clock::time_point> seenAt;
        size_t seenRows = 0;
        return pumpWithTitles(
            [&]
            {
                const auto rows = recordedMediaRows(database());
                if (!cutPending(rows))
                {
                    seenAt.reset();
                    return false;
                }
                if (!seenAt || rows.size() != seenRows)
                {
                    seenAt = std::chrono::steady_clock::now();
                    seenRows = rows.size();
                }
                return std::chrono::steady_clock::now() - *seenAt >= kEndingAfterTitle;
            },
            std::chrono::seconds(kEndingSongs * kEndingSongSeconds - 10));
    }

    // Takes all the free room of the storage.
    void fillStorage()
    {
        const int descriptor = ::open((storage() / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(descriptor, 0);
        const std::string block(64 * 1024, 'f');
        for (size_t size = block.size(); size > 0; size /= 2)
            while (::write(descriptor, block.data(), size) == static_cast<ssize_t>(size))
            {
            }
        ::close(descriptor);
        struct statvfs info
        {
        };
        ASSERT_EQ(statvfs(storage().c_str(), &info), 0);
        EXPECT_EQ(info.f_bavail, 0u);
    }

    void end()
    {
        titlesOn = GetParam().ending != Ending::ServerStall && GetParam().ending != Ending::ServerClose;
        switch (GetParam().ending)
        {
        case Ending::Stop:
            root->getTransport()->stopRecordingTrackSources({ station }, false);
            break;
        case Ending::Quit:
            shutdownRoot();
            break;
        case Ending::ServerStall:
            ASSERT_EQ(kill(icecast->processIds().front(), SIGSTOP), 0);
            stalled = true;
            break;
        case Ending::ServerClose:
            ASSERT_EQ(kill(icecast->processIds().front(), SIGKILL), 0);
            break;
        case Ending::NetworkDrop:
            status->setStatus(0);
            break;
        case Ending::DiskFull:
            fillStorage();
            break;
        }
    }

    // Where the first byte of a recorded file lies in the source: every file is a run of the source's bytes.
    int64_t sourcePositionOf(const std::string& file) const
    {
        const std::string twice = songs + songs;
        const std::string head = file.substr(0, std::min<size_t>(file.size(), 3 * kEndingBytesPerSecond));
        const size_t at = twice.find(head);
        EXPECT_NE(at, std::string::npos) << "a recorded file that is not the source's";
        if (at == std::string::npos)
            return 0;
        const size_t again = twice.find(head, at + 1);
        EXPECT_TRUE(again == std::string::npos || again == at + songs.size()) << "the file's beginning is found once";
        return static_cast<int64_t>(at);
    }

    // Every media file has its row and every row its file; side files only beside a media and never empty.
    void expectFilesMatchRows(const std::vector<RecordedMediaRow>& rows) const
    {
        std::set<std::string> rowFiles;
        for (const RecordedMediaRow& row : rows)
        {
            rowFiles.insert(row.filename);
            EXPECT_TRUE(std::filesystem::is_regular_file(storage() / row.filename)) << row.filename;
        }
        for (const auto& entry : std::filesystem::directory_iterator(storage() / "medias"))
        {
            std::filesystem::path media = entry.path();
            const std::string relative = "medias/" + media.filename().string();
            if (media.extension() == ".mp3")
            {
                EXPECT_TRUE(rowFiles.count(relative)) << "a file without its row: " << relative;
                continue;
            }
            EXPECT_GT(entry.file_size(), 0u) << "an empty side file: " << relative;
            media.replace_extension(".mp3");
            EXPECT_TRUE(rowFiles.count("medias/" + media.filename().string()))
                << "a side file without its media: " << relative;
        }
    }

    // A finished media whose points agree with its file: as many samples between them as the frames hold.
    void expectPointsAgree(const RecordedMediaRow& row) const
    {
        EXPECT_TRUE(row.finished());
        EXPECT_EQ(row.outSample - row.inSample,
                  1152 * mpegFramesBetween(readFileBytes(storage() / row.filename), row.inOffset, row.outOffset));
    }

    // What was stored, for the test's output.
    void report(const std::vector<RecordedMediaRow>& rows) const
    {
        const auto place = [](const std::optional<int>& gap)
        { return gap ? "in the gap of song " + std::to_string(*gap) : std::string("outside the gaps"); };
        for (const RecordedMediaRow& row : rows)
        {
            const int64_t firstByte = sourcePositionOf(readFileBytes(storage() / row.filename));
            const std::string out =
                row.outOffset == row.fileSize ? "at its file's end" : place(songOfGap(firstByte + row.outOffset));
            std::printf("%s: \"%s\" %.2f s%s, in %s, out %s\n", GetParam().name, row.title.c_str(),
                        static_cast<double>(row.outSample - row.inSample) / 44100.0, row.partial ? ", partial" : "",
                        place(songOfGap(firstByte + row.inOffset)).c_str(), out.c_str());
        }
    }

    const std::filesystem::path songsFile = home.home() / "songs.mp3";
    std::string songs;
    std::unique_ptr<IcecastServer> icecast;
    std::chrono::steady_clock::time_point sourceStart;
    int nextTitle = 1;
    bool titlesOn = true;
    bool stalled = false;
    bool mounted = false;
    std::string mountFailure;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<OVTrackSource> station;
    StationAdded added;
};

TEST_P(RecordingEndingTest, TheSongBeforeThePendingCutIsStoredWholeAndOnlyTheSongCutOffIsPartial)
{
    std::filesystem::create_directories(storage());
    if (GetParam().ending == Ending::DiskFull && !mountSmallStorage())
        GTEST_SKIP() << "a small tmpfs for the storage cannot be mounted here (" << mountFailure
                     << "); the full storage is not tried";
    setOptions();
    ASSERT_NO_FATAL_FAILURE(startSource());
    ASSERT_NO_FATAL_FAILURE(startRecording());
    ASSERT_TRUE(waitForEndingPoint()) << "no cut was pending for long enough\n" << icecast->serverLog();
    const auto before = recordedMediaRows(database());
    const size_t count = before.size();
    const RecordedMediaRow whole = before[count - 2];
    const RecordedMediaRow cutOff = before[count - 1];
    // With the partial rule the connection's first media may be gone already.
    const std::optional<RecordedMediaRow> first =
        isFirstMedia(before.front()) ? std::optional<RecordedMediaRow>(before.front()) : std::nullopt;
    ASSERT_NO_FATAL_FAILURE(end());

    // The recording has ended once the pending cut is stored, and the partial rule has taken what it takes.
    const auto endedWith = [&](const std::vector<RecordedMediaRow>& rows)
    {
        bool wholeStored = false;
        for (const RecordedMediaRow& row : rows)
        {
            if (row.id == cutOff.id && (!row.finished() || GetParam().removePartial))
                return false;
            if (row.partial && GetParam().removePartial)
                return false;
            wholeStored = wholeStored || (row.id == whole.id && row.finished());
        }
        return wholeStored;
    };
    if (!shutDown)
    {
        EXPECT_TRUE(pumpWithTitles([&] { return endedWith(recordedMediaRows(database())); }, std::chrono::seconds(60)));
        root->getTransport()->stopRecordingTrackSources({ station }, false);
        library->removeListener(&added);
        library = nullptr;
        shutdownRoot();
    }

    const auto rows = recordedMediaRows(database());
    report(rows);
    expectFilesMatchRows(rows);
    // No song twice and none split: each row is a song of its own, and the rows meet where one ends.
    std::set<std::string> titles;
    for (const RecordedMediaRow& row : rows)
        EXPECT_TRUE(titles.insert(row.title).second) << row.title << " stored twice";

    std::vector<RecordedMediaRow> kept;
    for (const RecordedMediaRow& row : before)
        for (const RecordedMediaRow& now : rows)
            if (now.id == row.id)
                kept.push_back(now);
    EXPECT_EQ(kept.size(), rows.size()) << "no row came after the end";
    if (GetParam().removePartial)
    {
        // The partial rule takes the first song and the song cut off, with their files; the rest stays.
        ASSERT_EQ(rows.size(), count - 1 - (first ? 1 : 0));
        if (first)
            EXPECT_FALSE(std::filesystem::exists(storage() / first->filename));
        EXPECT_FALSE(std::filesystem::exists(storage() / cutOff.filename));
        EXPECT_NE(std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.id == whole.id; }),
                  rows.end());
    }
    else
        ASSERT_EQ(rows.size(), count);

    for (const RecordedMediaRow& row : rows)
    {
        SCOPED_TRACE(row.title);
        expectPointsAgree(row);
        const int64_t firstByte = sourcePositionOf(readFileBytes(storage() / row.filename));
        const auto gapIn = songOfGap(firstByte + row.inOffset);
        if (first && row.id == first->id)
        {
            EXPECT_TRUE(row.partial) << "the recording began inside it";
            continue;
        }
        ASSERT_TRUE(gapIn.has_value()) << "its song begins in a gap";
        if (row.id == cutOff.id)
        {
            EXPECT_TRUE(row.partial) << "the end cut it off";
            EXPECT_EQ(row.outOffset, row.fileSize) << "it keeps every byte received";
            continue;
        }
        EXPECT_FALSE(row.partial) << "it holds its whole song";
        EXPECT_EQ(songOfGap(firstByte + row.outOffset), (*gapIn + 1) % kEndingSongs) << "it ends in the next gap";
    }
    for (size_t i = 1; i < rows.size(); ++i)
        if (rows[i - 1].id + 1 == rows[i].id || !GetParam().removePartial)
            EXPECT_EQ(rows[i].streamIn(), rows[i - 1].streamOut()) << rows[i].title << " meets the song before";
}

INSTANTIATE_TEST_SUITE_P(Stop, RecordingEndingTest,
                         ::testing::Values(EndingCase { "Stop", Ending::Stop, false },
                                           EndingCase { "StopRemovingPartial", Ending::Stop, true }),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Quit, RecordingEndingTest, ::testing::Values(EndingCase { "Quit", Ending::Quit, false }),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(ServerStall, RecordingEndingTest,
                         ::testing::Values(EndingCase { "ServerStall", Ending::ServerStall, false }),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(ServerClose, RecordingEndingTest,
                         ::testing::Values(EndingCase { "ServerClose", Ending::ServerClose, false }),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(NetworkDrop, RecordingEndingTest,
                         ::testing::Values(EndingCase { "NetworkDrop", Ending::NetworkDrop, false }),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(DiskFull, RecordingEndingTest,
                         ::testing::Values(EndingCase { "DiskFull", Ending::DiskFull, false }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace oc::test
