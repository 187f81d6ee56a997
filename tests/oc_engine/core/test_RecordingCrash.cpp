// A recording process killed with SIGKILL, and the next start of the engine: a child process runs the engine
// as the program does, recording a station of the loopback ICY server in the background, and is killed at a
// chosen moment; the test then opens the same library as the program does, resumes the station and checks
// the rows and files against the songs' true boundaries.
#include "oc_EngineRootFixture.h"
#include "oc_RecordedMediaRows.h"

#include "oc_basics/database/oc_SqlProbe.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_data/general/oc_TrackSourceKind.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "support/oc_Fixtures.h"
#include "support/oc_MpegFrames.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{
namespace
{

// 128 kbit/s in real time. Every song lasts 8 s: a gap of silence for its first second, during which its
// title arrives (half a second in), then 7 s of its own tone.
constexpr int64_t kCrashBytesPerSecond = 16000;
constexpr int kCrashMetaInt = 8000;
constexpr int kSongSeconds = 8;
const std::vector<std::string> kCrashTitles { "Band A - Song A", "Band B - Song B", "Band C - Song C",
                                              "Band D - Song D" };
const char* const kChildHomeVariable = "OC_RECORDING_CHILD_HOME";
const char* const kChildAudioVariable = "OC_RECORDING_CHILD_AUDIO";
const char* const kChildRemovePartialVariable = "OC_RECORDING_CHILD_REMOVE_PARTIAL";

int64_t crashCount(const std::filesystem::path& database, const std::string& sql)
{
    return std::stoll(SqlProbe(database).row(sql));
}

void pointHomeAt(const std::string& home)
{
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
}

void initCrashOptions(const std::filesystem::path& home, bool removePartial)
{
    Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home / "Music").string());
    Options::StorageDirectory(File((home / "storage").string()));
    std::filesystem::create_directories(home / "storage" / "medias");
    Options::MinimumRemainingStorage(0);
    Options::RecordingMode(0);
    Options::WifiRecordingOnly(false);
    Options::RemovePartialMedias(removePartial);
    Options::RemoveShortMedias(false);
}

// The engine as the GUI root builds it, on a fresh home's settings and library.
struct CrashEngine
{
    explicit CrashEngine(OCGuiCallQueue& queue) : gui(queue)
    {
        mixer = AudioMixer::New(gui, *pool);
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        root = new OVCoreImp(gui, pool, logProvider, voteProvider, mixer,
                             ReferenceCountedObjectPtr<INetworkReachabilityProvider>(reachability.get()));
        root->addListener(&core, gui);
    }
    ~CrashEngine()
    {
        library = nullptr;
        root->shutdown();
        root->removeListener(&core);
        root = nullptr;
        mixer = nullptr;
        gui.flush();
        logProvider->stop();
        voteProvider->Stop();
        reachability->Close();
    }

    bool open(const std::string& databasePath)
    {
        root->openLibrary(databasePath);
        if (!pumpGuiUntil(gui, [&] { return !core.events().empty(); }, std::chrono::seconds(60)))
            return false;
        library = root->getLibrary();
        return library != nullptr;
    }

    OCGuiCallQueue& gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    ReferenceCountedObjectPtr<LogProvider> logProvider { new LogProvider() };
    ReferenceCountedObjectPtr<VoteProvider> voteProvider { new VoteProvider(
        "org.orvane.Orvane", "3.2", "direct", "0123456789abcdef", Time(1600000000000LL), Time(1650000000000LL), 3) };
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<OVCoreImp> root;
    ReferenceCountedObjectPtr<ILibrary> library;
    CoreEvents core;
};

// The recording process: the program's engine recording the station in the background until it is killed.
TEST(RecordingCrashChild, RecordsUntilKilled)
{
    const char* home = std::getenv(kChildHomeVariable);
    if (home == nullptr)
        GTEST_SKIP() << "the recording process of the RecordingCrash tests";
    pointHomeAt(home);
    HttpTestEnvironment environment;
    LoopbackServer server;
    for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                              "ORVANE_APPLE_MUSIC_ORIGIN" })
        environment.set(name, server.origin());
    environment.set("ORVANE_ANALYTICS_APP_URL", server.url("/"));
    IcyStream stream;
    stream.audio = readFileBytes(std::getenv(kChildAudioVariable));
    stream.titles = kCrashTitles;
    stream.bytesPerSecond = static_cast<int>(kCrashBytesPerSecond);
    stream.metaInt = kCrashMetaInt;
    stream.blocksPerTitle = static_cast<int>(kSongSeconds * kCrashBytesPerSecond / kCrashMetaInt);
    server.icyStream("/radio", stream);

    IOVCore::GlobalInit();
    initCrashOptions(home, std::getenv(kChildRemovePartialVariable) != nullptr);
    VirtualAudio::reset();
    OCGuiCallQueue gui;
    CrashEngine engine(gui);
    ASSERT_TRUE(engine.open(Options::DatabaseFile().getFullPathName()));
    StationAdded notices;
    engine.library->addListener(&notices, gui);
    auto radio = Radio::New();
    radio->setName("Loopback FM");
    radio->ProvidesMetadata(true);
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/radio"));
    // Half a window is 4 s: the cut of a title is searched 4 s after it arrived.
    streams[0].SearchWindowLength(8000);
    radio->Streams(streams);
    engine.library->addRadioStation(nullptr, nullptr, false, radio, false, false);
    ASSERT_TRUE(pumpGuiUntil(gui, [&] { return notices.added != nullptr; }, std::chrono::seconds(60)));
    ReferenceCountedObjectPtr<OVTrackSource> station(dynamic_cast<OVTrackSource*>(notices.added->getData().get()));
    ASSERT_NE(station, nullptr);
    engine.library->startRecordingTrackSources({ station }, false, true, true);
    pumpGuiUntil(gui, [] { return false; }, std::chrono::seconds(300));
    _exit(4);
}

const RecordedMediaRow* rowTitled(const std::vector<RecordedMediaRow>& rows, const std::string& title)
{
    for (const RecordedMediaRow& row : rows)
        if (row.title == title)
            return &row;
    return nullptr;
}

std::string songTitle(int index)
{
    return std::string("Song ") + static_cast<char>('A' + index);
}

struct CrashCase
{
    const char* name;
    bool removePartial;
    // The song being recorded when the child is killed.
    int openSong;
    // Killed while the cut before the next song is pending, else a second after the open song's own cut.
    bool pendingCut;
};

class RecordingCrashTest : public ::testing::TestWithParam<CrashCase>
{
protected:
    static void SetUpTestSuite() { IOVCore::GlobalInit(); }

    ~RecordingCrashTest() override
    {
        if (child > 0)
        {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // The songs: song k's gap is [8k, 8k + 1) s, where its title arrives.
    std::string songs() const
    {
        const std::filesystem::path file = home.home() / "songs.mp3";
        std::string tone = "sin(2*PI*(330+110*floor(t/8))*t)*0.5";
        ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=if(lt(mod(t\\,8)\\,1)\\,0\\," + tone + "):s=44100:d=32", "-c:a",
                 "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", file.string() });
        return file.string();
    }

    // The child gets its settings through the environment, made before the fork: between fork and exec
    // only system calls are safe.
    void startChild(const std::string& audio)
    {
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> variables;
        for (char** entry = environ; *entry != nullptr; ++entry)
            variables.emplace_back(*entry);
        variables.push_back(std::string(kChildHomeVariable) + "=" + home.home().string());
        variables.push_back(std::string(kChildAudioVariable) + "=" + audio);
        if (GetParam().removePartial)
            variables.push_back(std::string(kChildRemovePartialVariable) + "=1");
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        std::string filter = "--gtest_filter=RecordingCrashChild.RecordsUntilKilled";
        std::vector<char*> argv { self.data(), filter.data(), nullptr };
        child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            execve(self.c_str(), argv.data(), envp.data());
            _exit(5);
        }
    }

    bool waitForKillPoint(std::vector<RecordedMediaRow>& rows)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        std::optional<std::chrono::steady_clock::time_point> seen;
        while (std::chrono::steady_clock::now() < deadline)
        {
            if (waitpid(child, nullptr, WNOHANG) != 0)
                return false;
            rows = recordedMediaRows(database());
            if (atKillPoint(rows))
            {
                if (!seen)
                    seen = std::chrono::steady_clock::now();
                if (GetParam().pendingCut || std::chrono::steady_clock::now() - *seen >= std::chrono::seconds(1))
                    return true;
            }
            else if (seen || wentPastKillPoint(rows))
            {
                // A loaded machine may cut so late that the moment passes unseen: the next song has it too.
                if (openSong + 2 >= static_cast<int>(kCrashTitles.size()))
                    return false;
                ++openSong;
                seen.reset();
                std::printf("the kill point passed unseen; waiting for it in song %d\n", openSong);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    bool wentPastKillPoint(const std::vector<RecordedMediaRow>& rows) const
    {
        const RecordedMediaRow* open = rowTitled(rows, songTitle(openSong));
        if (GetParam().pendingCut)
            return open != nullptr && open->finished();
        return rowTitled(rows, songTitle(openSong + 1)) != nullptr;
    }

    // The open song's media exists unfinished; with a pending cut the next song's media is there too, else
    // the song before is finished (or removed as partial) and no next title has come.
    bool atKillPoint(const std::vector<RecordedMediaRow>& rows) const
    {
        const RecordedMediaRow* open = rowTitled(rows, songTitle(openSong));
        const RecordedMediaRow* next = rowTitled(rows, songTitle(openSong + 1));
        if (open == nullptr || open->finished())
            return false;
        if (GetParam().pendingCut)
            return next != nullptr && !next->finished();
        const RecordedMediaRow* previous = rowTitled(rows, songTitle(openSong - 1));
        return next == nullptr && (previous == nullptr || previous->finished());
    }

    void killChild()
    {
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        child = 0;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    // The next start: the library opened as the program opens it and the station resumed.
    void restart(const std::function<bool()>& settled)
    {
        pointHomeAt(home.home().string());
        initCrashOptions(home.home(), GetParam().removePartial);
        VirtualAudio::reset();
        {
            CrashEngine engine(gui);
            ASSERT_TRUE(engine.open(database().string()));
            StationAdded notices;
            engine.library->addListener(&notices, gui);
            const int64_t stationID = crashCount(database(), "SELECT MIN(RadioID) FROM Radio");
            engine.library->startPurgingTimer();
            engine.library->resumeTrackSource(stationID, TrackSourceKind::radioStation, false);
            EXPECT_TRUE(pumpGuiUntil(gui, [&] { return notices.resumed; }, std::chrono::seconds(60)));
            EXPECT_TRUE(pumpGuiUntil(gui, settled, std::chrono::seconds(90)));
            engine.library->removeListener(&notices);
        }
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
        VirtualAudio::reset();
    }

    std::filesystem::path database() const { return home.dataHome() / "Orvane" / "Orvane.db"; }
    std::filesystem::path mediaFile(const RecordedMediaRow& row) const
    {
        return home.home() / "storage" / row.filename;
    }
    static std::string bytesOf(const std::filesystem::path& file) { return readFileBytes(file); }

    // A finished media whose points agree with its file: as many samples between them as the frames hold.
    void expectPointsAgree(const RecordedMediaRow& row) const
    {
        SCOPED_TRACE(row.title);
        EXPECT_TRUE(row.finished());
        EXPECT_EQ(row.outSample - row.inSample,
                  1152 * mpegFramesBetween(bytesOf(mediaFile(row)), row.inOffset, row.outOffset));
        // A partial recording that the rule removes gets no cue sheet.
        if (!row.partial || !GetParam().removePartial)
        {
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(mediaFile(row)).replace_extension(".cue")));
        }
    }

    // The cut lies in the gap of song k, or at most a frame beside it.
    static void expectInGapOf(int k, int64_t streamPosition)
    {
        EXPECT_GE(streamPosition, k * kSongSeconds * kCrashBytesPerSecond - 418) << "song " << k;
        EXPECT_LE(streamPosition, (k * kSongSeconds + 1) * kCrashBytesPerSecond + 418) << "song " << k;
    }

    TempHome home;
    OCGuiCallQueue gui;
    pid_t child = 0;
    // The song open at the kill.
    int openSong = GetParam().openSong;
};

TEST_P(RecordingCrashTest, TheNextStartFinishesTheOpenRecordingsWhole)
{
    startChild(songs());
    std::vector<RecordedMediaRow> before;
    ASSERT_TRUE(waitForKillPoint(before)) << "the child ended, never got that far or went past it";
    killChild();
    before = recordedMediaRows(database());
    std::map<int64_t, std::string> finishedFiles;
    for (const RecordedMediaRow& row : before)
        if (row.finished())
            finishedFiles[row.id] = bytesOf(mediaFile(row));
    const std::string openTitle = songTitle(openSong);
    const std::string nextTitle = songTitle(openSong + 1);
    const RecordedMediaRow* openBefore = rowTitled(before, openTitle);
    ASSERT_NE(openBefore, nullptr);
    const std::filesystem::path openFile = mediaFile(*openBefore);
    // The partial-recording rule also removes the recordings that were finished partial before the kill.
    const auto removedByTheRule = [&](const RecordedMediaRow& row) { return GetParam().removePartial && row.partial; };

    restart(
        [&]
        {
            const auto rows = recordedMediaRows(database());
            if (GetParam().removePartial)
                return !std::filesystem::exists(openFile) &&
                       std::none_of(rows.begin(), rows.end(), [](const RecordedMediaRow& row) { return row.partial; });
            return std::all_of(rows.begin(), rows.end(), [](const RecordedMediaRow& row) { return row.finished(); });
        });

    const auto after = recordedMediaRows(database());
    EXPECT_EQ(crashCount(database(), "SELECT COUNT(*) FROM Track T WHERE NOT EXISTS "
                                     "(SELECT 1 FROM TrackMedia M WHERE M.TrackID = T.TrackID)"),
              0)
        << "no track without media";
    // The songs finished before the kill are untouched: their rows and their bytes.
    size_t kept = 0;
    for (const RecordedMediaRow& row : before)
        if (row.finished() && !removedByTheRule(row))
        {
            ++kept;
            const RecordedMediaRow* same = rowTitled(after, row.title);
            ASSERT_NE(same, nullptr) << row.title;
            EXPECT_EQ(*same, row);
            EXPECT_EQ(bytesOf(mediaFile(row)), finishedFiles[row.id]);
            expectPointsAgree(row);
        }

    if (GetParam().removePartial)
    {
        // The interrupted song goes by the rule, with its file; nothing else is touched.
        EXPECT_GE(kept, 1u);
        EXPECT_EQ(after.size(), kept);
        EXPECT_EQ(rowTitled(after, openTitle), nullptr);
        EXPECT_FALSE(std::filesystem::exists(openFile));
        return;
    }
    ASSERT_EQ(after.size(), before.size());
    const RecordedMediaRow* open = rowTitled(after, openTitle);
    ASSERT_NE(open, nullptr);
    expectPointsAgree(*open);
    if (GetParam().pendingCut)
    {
        const RecordedMediaRow* next = rowTitled(after, nextTitle);
        ASSERT_NE(next, nullptr);
        expectInGapOf(openSong + 1, open->streamOut());
        EXPECT_FALSE(open->partial) << "it holds its whole song";
        EXPECT_EQ(next->streamIn(), open->streamOut()) << "no byte in two tracks, none lost";
        EXPECT_TRUE(next->partial) << "the kill cut it off";
        EXPECT_EQ(next->outSample, next->lengthInFrames);
        expectPointsAgree(*next);
    }
    else
    {
        EXPECT_TRUE(open->partial);
        EXPECT_EQ(open->outOffset, open->fileSize);
        EXPECT_EQ(open->outSample, open->lengthInFrames);
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, RecordingCrashTest,
                         ::testing::Values(CrashCase { "DuringAPendingCut", false, 1, true },
                                           CrashCase { "InTheMiddleOfASong", false, 1, false },
                                           CrashCase { "InTheMiddleOfASongRemovingPartial", true, 2, false }),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace oc::test
