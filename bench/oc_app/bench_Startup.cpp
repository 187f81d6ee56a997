// Start-up of the built program: from the process start to its first painted window, on an empty library and
// on one of 100,000 tracks in 500 playlists, once without the all-tracks list (the first start after the
// tracks came in, which makes it) and once with it stored (every later start). Each start is one iteration (manual time); it needs an X display
// and skips without one. The program's single-instance lock is one for the whole machine: where other starts
// of it may run, run this under `flock /tmp/orvane-app.lock`. The track view's own query on libraries of that
// size is measured by bench_TrackViews.

#include "app/oc_XWindows.h"
#include "oc_BuildInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "support/oc_ChildProcess.h"
#include "support/oc_TempHome.h"

#include <benchmark/benchmark.h>
#include <juce_graphics/juce_graphics.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{

using namespace oc;
using namespace oc::test;

constexpr int startupPlaylists = 500;

bool startupExecute(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The all-tracks list as the program leaves it: one reference per media.
bool startupStoreAllTracksList(sqlite3* db)
{
    const std::string identifier = std::to_string(AllTracksTrackSource::Identifier());
    return startupExecute(db, "INSERT INTO TrackList (TrackListID, TrackSourceID, TrackSourceKind, CurrentTrackRefID, "
                              "CurrentFrame) VALUES (" + std::to_string(startupPlaylists + 1) + ", " + identifier +
                                  ", 62, 0, 0)") &&
           startupExecute(db, "INSERT INTO TrackRef (TrackListID, TrackID, TrackMediaID, Pos) SELECT " +
                                  std::to_string(startupPlaylists + 1) +
                                  ", TrackID, TrackMediaID, TrackMediaID FROM TrackMedia");
}

// The library the program keeps, written as it stores it: settings first, then the tracks by SQL in one
// transaction, each track with one media row and one reference in one of the playlists, and, when asked, in
// the all-tracks list.
bool makeStartupLibrary(const TempHome& home, int tracks, bool allTracksStored)
{
    Options::Init("Orvane for Mac", BuildInfo::version, std::to_string(BuildInfo::buildNumber), "Homepage", 25, "en",
                  (home.home() / "Music" / "Orvane").string());
    Options::DidRunOnce(true);
    Options::Save();
    Options::Close();
    LocalisedStrings::setCurrentMappings(nullptr);
    if (tracks == 0)
        return true;
    sqlite3* db = nullptr;
    const auto file = home.dataHome() / "Orvane" / "Orvane.db";
    bool done = sqlite3_open(file.c_str(), &db) == SQLITE_OK && startupExecute(db, "BEGIN");
    sqlite3_stmt* statement = nullptr;
    auto insertAll = [&](const char* sql, int count, const std::function<void(int)>& bind)
    {
        if (!done || sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
            return false;
        for (int i = 1; i <= count && done; ++i)
        {
            bind(i);
            done = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
        sqlite3_finalize(statement);
        return done;
    };
    auto text = [&](int column, const std::string& value)
    { sqlite3_bind_text(statement, column, value.c_str(), -1, SQLITE_TRANSIENT); };
    const int artists = 1000, albums = 2000;
    done = insertAll("INSERT INTO Artist (ArtistID, Name) VALUES (?, ?)", artists,
                     [&](int i)
                     {
                         sqlite3_bind_int(statement, 1, i);
                         text(2, "Artist " + std::to_string(i));
                     })
           && insertAll("INSERT INTO Album (AlbumID, ArtistID, Name) VALUES (?, ?, ?)", albums,
                        [&](int i)
                        {
                            sqlite3_bind_int(statement, 1, i);
                            sqlite3_bind_int(statement, 2, (i - 1) % artists + 1);
                            text(3, "Album " + std::to_string(i));
                        })
           && insertAll("INSERT INTO Track (TrackID, Title, ArtistID, AlbumID) VALUES (?, ?, ?, ?)", tracks,
                        [&](int i)
                        {
                            sqlite3_bind_int(statement, 1, i);
                            text(2, "Title " + std::to_string(i * 7919 % tracks));
                            sqlite3_bind_int(statement, 3, (i - 1) % artists + 1);
                            sqlite3_bind_int(statement, 4, (i - 1) % albums + 1);
                        })
           && insertAll("INSERT INTO TrackMedia (TrackMediaID, TrackID, Filename, ContentType, SampleRate, "
                        "NumberOfChannels, LengthInFrames, InSample, OutSample, SourceFeedID, SourceFeedKind, Created) "
                        "VALUES (?, ?, ?, 'audio/mpeg', 44100, 2, 8820000, 0, 8820000, 0, 1, datetime('now'))",
                        tracks,
                        [&](int i)
                        {
                            sqlite3_bind_int(statement, 1, i);
                            sqlite3_bind_int(statement, 2, i);
                            text(3, "medias/" + std::to_string(i) + ".mp3");
                        })
           && insertAll("INSERT INTO Playlist (PlaylistID, Name, UserStarted) VALUES (?, ?, 1)", startupPlaylists,
                        [&](int i)
                        {
                            sqlite3_bind_int(statement, 1, i);
                            text(2, "Playlist " + std::to_string(i));
                        })
           && insertAll("INSERT INTO TrackList (TrackListID, TrackSourceID, TrackSourceKind, CurrentTrackRefID, "
                        "CurrentFrame) VALUES (?, ?, 5, 0, 0)",
                        startupPlaylists,
                        [&](int i)
                        {
                            sqlite3_bind_int(statement, 1, i);
                            sqlite3_bind_int(statement, 2, i);
                        })
           && insertAll("INSERT INTO TrackRef (TrackRefID, TrackListID, TrackID, TrackMediaID, Pos) VALUES (?, ?, ?, ?, ?)",
                        tracks,
                        [&](int i)
                        {
                            sqlite3_bind_int(statement, 1, i);
                            sqlite3_bind_int(statement, 2, (i - 1) % startupPlaylists + 1);
                            sqlite3_bind_int(statement, 3, i);
                            sqlite3_bind_int(statement, 4, i);
                            sqlite3_bind_int(statement, 5, (i - 1) / startupPlaylists);
                        })
           && (!allTracksStored || startupStoreAllTracksList(db)) && startupExecute(db, "COMMIT");
    sqlite3_close(db);
    return done;
}

// A picture with light and dark parts: the window has been painted, not only mapped.
bool startupWindowPainted(unsigned long window, const std::filesystem::path& shot)
{
    if (!XWindows::saveScreenshot(window, shot))
        return false;
    const juce::Image picture = juce::ImageFileFormat::loadFrom(juce::File(juce::String(shot.string())));
    bool light = false, dark = false;
    for (int y = 0; y < picture.getHeight(); y += 7)
        for (int x = 0; x < picture.getWidth(); x += 7)
        {
            const float brightness = picture.getPixelAt(x, y).getBrightness();
            light = light || brightness > 0.8f;
            dark = dark || brightness < 0.35f;
        }
    return light && dark;
}

void BM_StartToFirstPaintedWindow(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no X display");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        TempHome home;
        TempDir runtime;
        ::chmod(runtime.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        if (!makeStartupLibrary(home, static_cast<int>(state.range(0)), state.range(1) != 0))
        {
            state.SkipWithError("the library could not be written");
            break;
        }
        state.ResumeTiming();
        const auto started = std::chrono::steady_clock::now();
        ChildProcess program({ OC_ORVANE_EXECUTABLE }, runtime.path() / "orvane.log");
        bool painted = false;
        const auto deadline = started + std::chrono::seconds(120);
        while (!painted && std::chrono::steady_clock::now() < deadline)
        {
            const auto window = XWindows::find("Orvane");
            painted = window && XWindows::isViewable(*window) && startupWindowPainted(*window, runtime.path() / "shot.png");
            if (!painted)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!painted)
            state.SkipWithError("no painted window within 120 s");
        program.stop();
    }
}

} // namespace

BENCHMARK(BM_StartToFirstPaintedWindow)
    ->ArgNames({ "tracks", "allTracksStored" })
    ->Args({ 0, 0 })
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1 })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
