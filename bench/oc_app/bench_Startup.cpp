// Start-up of the built program: from the process start to its first painted window, on an empty library and
// on one of 100,000 tracks in 500 playlists, once without the all-tracks list (the first start after the
// tracks came in, which makes it) and once with it stored (every later start). Each start is one iteration
// (manual time); it needs an X display and skips without one. Every start has a home and runtime folder of
// its own, and only the window of the started process counts, so other instances of the program on the
// machine or the display do not disturb it. The track view's own query on libraries of that size is
// measured by bench_TrackViews.
//
// Then the "Tracks" screen of that library, its media files on disk: from the click on the main menu's entry
// to the first page of the all-tracks table painted, once in a program whose start has come to rest (its CPU
// time still: the warm open) and once clicked as soon as the window is painted (the cold open), beside the
// same work of this process on the same database: the list's load from the repository ("list_load_ms") and
// the track view's rows sorted by title ("view_rows_ms"). "open_rss_mb" is the program's resident memory
// once it has come to rest again with the screen open. ORVANE_BENCH_PROGRAM names another build of the
// program for every benchmark here (two builds in one run); ORVANE_BENCH_SHOTS a folder for the screenshots
// before the click, at the first page and at rest.

#include "app/oc_XWindows.h"
#include "oc_BuildInfo.h"
#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/files/oc_File.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_RadioRepository.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_data/general/oc_TrackRepository.h"
#include "oc_engine/library/oc_TrackViewImp.h"
#include "support/oc_ChildProcess.h"
#include "support/oc_TempHome.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <juce_graphics/juce_graphics.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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


// The program's own folder, where its database and, by default, its media files are.
std::filesystem::path startupDataFolder(const TempHome& home)
{
    return home.dataHome() / "Orvane";
}

// The small file of each media the library names ("medias/<n>.mp3" in the storage folder).
bool writeStartupMediaFiles(const TempHome& home, int tracks)
{
    const auto medias = startupDataFolder(home) / "medias";
    std::filesystem::create_directories(medias);
    for (int i = 1; i <= tracks; ++i)
    {
        const std::string path = (medias / (std::to_string(i) + ".mp3")).string();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        const bool written = fd >= 0 && ::write(fd, "0123456789abcdef", 16) == 16;
        if (fd >= 0)
            ::close(fd);
        if (!written)
            return false;
    }
    return true;
}

// The process's CPU time so far (user and system) in clock ticks; -1 when it cannot be read.
long long startupCpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos)
        return -1;
    // After the name: field 3 (state) onwards; 14 and 15 are the user and system times.
    std::istringstream fields(text.substr(nameEnd + 1));
    std::string field;
    long long ticks = 0;
    for (int number = 3; number <= 15 && fields >> field; ++number)
        if (number >= 14)
            ticks += std::stoll(field);
    return ticks;
}

// The process's resident memory in MB; -1 when it cannot be read.
double startupResidentMB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return -1.0;
}

// Waits until the program has used almost no CPU for half a second: its start, and what it loads after the
// window, are over. False when that does not happen within the time.
bool startupComesToRest(pid_t pid, std::chrono::seconds within)
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    long long before = startupCpuTicks(pid);
    while (std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const long long now = startupCpuTicks(pid);
        if (now < 0)
            return false;
        if (now - before <= sysconf(_SC_CLK_TCK) / 50)
            return true;
        before = now;
    }
    return false;
}

// One display connection for a run of quick looks at a part of a window.
class StartupScreen
{
public:
    StartupScreen() : display(XOpenDisplay(nullptr)) {}
    ~StartupScreen()
    {
        if (display != nullptr)
            XCloseDisplay(display);
    }
    StartupScreen(const StartupScreen&) = delete;
    StartupScreen& operator=(const StartupScreen&) = delete;

    // The shown window titled "Orvane" of that process (_NET_WM_PID; a window without it counts as its own).
    std::optional<unsigned long> findProgramWindow(pid_t pid)
    {
        if (display == nullptr)
            return std::nullopt;
        return search(DefaultRootWindow(display), pid);
    }

    // Light and dark parts among every seventh pixel of every seventh row: the window has been painted,
    // not only mapped. One read of the window, no picture file.
    bool painted(unsigned long window)
    {
        XWindowAttributes attributes {};
        if (display == nullptr || XGetWindowAttributes(display, window, &attributes) == 0 || attributes.width <= 0
            || attributes.height <= 0 || attributes.map_state != IsViewable)
            return false;
        bool light = false, dark = false;
        for (int y = 0; y < attributes.height && !(light && dark); y += 7)
        {
            const std::vector<uint32_t> row = grab(window, 0, y, attributes.width, 1);
            for (size_t x = 0; x < row.size(); x += 7)
            {
                const float brightness = juce::Colour(0xff000000 | row[x]).getBrightness();
                light = light || brightness > 0.8f;
                dark = dark || brightness < 0.35f;
            }
        }
        return light && dark;
    }

    // The pixels (0xRRGGBB) of the rectangle, given in the window's own coordinates; empty when unreadable.
    std::vector<uint32_t> grab(unsigned long window, int x, int y, int width, int height)
    {
        if (display == nullptr)
            return {};
        int rootX = 0, rootY = 0;
        Window child = 0;
        const Window root = DefaultRootWindow(display);
        XTranslateCoordinates(display, window, root, x, y, &rootX, &rootY, &child);
        XImage* shot = XGetImage(display, root, rootX, rootY, static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (shot == nullptr)
            return {};
        std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels[static_cast<size_t>(row * width + column)] =
                    static_cast<uint32_t>(XGetPixel(shot, column, row) & 0xffffff);
        XDestroyImage(shot);
        return pixels;
    }

private:
    std::optional<unsigned long> search(Window window, pid_t pid)
    {
        XTextProperty name {};
        if (XGetWMName(display, window, &name) != 0 && name.value != nullptr)
        {
            const bool titled = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == "Orvane";
            XFree(name.value);
            if (titled && ownedBy(window, pid))
                return static_cast<unsigned long>(window);
        }
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
            return std::nullopt;
        std::optional<unsigned long> found;
        for (unsigned int i = 0; i < count && !found; ++i)
            found = search(children[i], pid);
        if (children != nullptr)
            XFree(children);
        return found;
    }

    bool ownedBy(Window window, pid_t pid)
    {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        const Atom property = XInternAtom(display, "_NET_WM_PID", False);
        if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                               &data) != Success || data == nullptr)
            return true;
        const bool own = items == 1 && format == 32 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
        XFree(data);
        return own;
    }

    Display* display;
};

// The program to start: the one built with this bench, or another build named in the environment.
std::string startupProgram()
{
    const char* other = std::getenv("ORVANE_BENCH_PROGRAM");
    return other != nullptr && *other != 0 ? other : OC_ORVANE_EXECUTABLE;
}

// Waits for the painted window of the program; empty after the time.
std::optional<unsigned long> startupPaintedWindow(StartupScreen& screen, const ChildProcess& program,
                                                  std::chrono::steady_clock::time_point deadline)
{
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (const auto window = screen.findProgramWindow(program.pid()); window && screen.painted(*window))
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::nullopt;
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
        ChildProcess program({ startupProgram() }, runtime.path() / "orvane.log");
        StartupScreen screen;
        const bool painted = startupPaintedWindow(screen, program, started + std::chrono::seconds(120)).has_value();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (!painted)
            state.SkipWithError("no painted window within 120 s");
        program.stop();
    }
}


// Pixels that stand out of the area's most common colour (its background) by more than a faint line does:
// the text of rows.
int startupTextPixels(const std::vector<uint32_t>& pixels)
{
    std::map<uint32_t, int> counts;
    for (const uint32_t pixel : pixels)
        ++counts[pixel];
    uint32_t background = 0;
    int most = 0;
    for (const auto& [colour, count] : counts)
        if (count > most)
        {
            most = count;
            background = colour;
        }
    const auto brightness = [](uint32_t pixel)
    { return static_cast<int>(((pixel >> 16) & 0xff) + ((pixel >> 8) & 0xff) + (pixel & 0xff)); };
    int text = 0;
    for (const uint32_t pixel : pixels)
        if (std::abs(brightness(pixel) - brightness(background)) > 180)
            ++text;
    return text;
}

struct TracksScreenPlaces;
bool startupRowsShown(const std::vector<uint32_t>& band, const TracksScreenPlaces& at);

// Where the main window shows what is measured (its own coordinates; the window keeps the size it starts with).
struct TracksScreenPlaces
{
    // The main menu's "Tracks" entry.
    int entryX = 0, entryY = 0;
    // A band across the first rows of the all-tracks table, below its header.
    int rowsX = 0, rowsY = 0, rowsWidth = 0, rowsHeight = 0;
};
constexpr TracksScreenPlaces tracksScreenPlaces { 806, 56, 240, 185, 600, 100 };

// Error messages in front of the main window (the unreachable web service's) are closed with their default
// button, as a user closes them; false when one stays.
bool startupErrorsSentAway()
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        if (!XWindows::find("Error"))
            return true;
        XWindows::pressKey("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return !XWindows::find("Error");
}

// The band shows a page of rows: each of its first three rows (30 pixels each) holds text, not only one line
// of something else passing by.
bool startupRowsShown(const std::vector<uint32_t>& band, const TracksScreenPlaces& at)
{
    constexpr int rowHeight = 30;
    for (int row = 0; row < 3; ++row)
    {
        const auto begin = band.begin() + static_cast<std::ptrdiff_t>(row * rowHeight * at.rowsWidth);
        if (startupTextPixels(std::vector<uint32_t>(begin, begin + rowHeight * at.rowsWidth)) < at.rowsWidth / 20)
            return false;
    }
    return true;
}

void saveStartupShot(unsigned long window, const std::string& name)
{
    if (const char* folder = std::getenv("ORVANE_BENCH_SHOTS"))
        XWindows::saveScreenshot(window, std::filesystem::path(folder) / name);
}

// In this process, on the database the program left: the all-tracks list's load, as the library's first
// request for it does, and the track view's rows of it sorted by title. Milliseconds; both -1 on failure.
std::pair<double, double> startupListWork(const TempHome& home)
{
    const auto since = [](std::chrono::steady_clock::time_point start)
    { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(); };
    SystemInfo::setStorageDirectory(File(startupDataFolder(home).string()));
    const auto database = OrvaneDatabase::Init((startupDataFolder(home) / "Orvane.db").string());
    Genre::InitializeGenreList(database);
    const ReferenceCountedObjectPtr<AllTracksTrackSource> source = AllTracksTrackSource::New();
    ArtistRepository artists(database);
    AlbumRepository albums(database, artists);
    RadioRepository radios(database);
    TrackRepository tracks;
    tracks.Init(database);
    tracks.setRadioRepository(&radios);
    tracks.setArtistRepository(&artists);
    tracks.setAlbumRepository(&albums);
    tracks.ensureAllTracksTrackList(source);
    auto start = std::chrono::steady_clock::now();
    const ReferenceCountedObjectPtr<TrackList> list = tracks.getTrackList(source, false);
    const double load = since(start);
    if (list == nullptr)
        return { -1.0, -1.0 };
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(TrackViewImp::createArray(list, "", false, TrackRefColumn::title, true, nullptr));
    const double rows = since(start);
    list->setCurrentTrackRef(nullptr);
    return { load, rows };
}

// The click on the "Tracks" entry to the first page of the table, in a program at rest (warm) or as soon as
// its window is painted (cold).
void openTracksToFirstPage(benchmark::State& state, bool cold)
{
    if (std::getenv("DISPLAY") == nullptr)
    {
        state.SkipWithError("no X display");
        return;
    }
    const int tracks = static_cast<int>(state.range(0));
    // Nothing leaves the machine: every web service is a closed loopback port, whose error the start page
    // shows at once (and is sent away before the click).
    const std::vector<std::string> origins { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN",
                                             "ORVANE_MUSICBRAINZ_ORIGIN", "ORVANE_APPLE_MUSIC_ORIGIN",
                                             "ORVANE_ANALYTICS_APP_URL" };
    for (const std::string& origin : origins)
        ::setenv(origin.c_str(), "http://127.0.0.1:9", 1);
    for (auto _ : state)
    {
        TempHome home;
        TempDir runtime;
        ::chmod(runtime.path().c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        if (!makeStartupLibrary(home, tracks, true) || !writeStartupMediaFiles(home, tracks))
        {
            state.SkipWithError("the library could not be written");
            break;
        }
        std::optional<double> seconds;
        std::string failure;
        {
            const auto started = std::chrono::steady_clock::now();
            ChildProcess program({ startupProgram() }, runtime.path() / "orvane.log");
            StartupScreen screen;
            const std::optional<unsigned long> window =
                startupPaintedWindow(screen, program, started + std::chrono::seconds(120));
            state.counters["window_ms"] =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            const TracksScreenPlaces& at = tracksScreenPlaces;
            if (!window)
                failure = "no painted window within 120 s";
            else if (!cold && (!startupComesToRest(program.pid(), std::chrono::seconds(120)) || !startupErrorsSentAway()
                               || !startupComesToRest(program.pid(), std::chrono::seconds(120))))
                failure = "the program did not come to rest";
            else if (cold && XWindows::find("Error") && !startupErrorsSentAway())
                failure = "an error message stayed";
            else
            {
                if (!cold)
                    state.counters["rest_rss_mb"] = startupResidentMB(program.pid());
                saveStartupShot(*window, "before-tracks.png");
                const std::vector<uint32_t> before = screen.grab(*window, at.rowsX, at.rowsY, at.rowsWidth, at.rowsHeight);
                // The clock starts once the server has taken the button's release, when the entry acts: the
                // click's own press and release delays are not the program's.
                XWindows::click(*window, at.entryX, at.entryY);
                const auto clicked = std::chrono::steady_clock::now();
                while (!seconds && std::chrono::steady_clock::now() < clicked + std::chrono::seconds(60))
                {
                    const std::vector<uint32_t> rows = screen.grab(*window, at.rowsX, at.rowsY, at.rowsWidth, at.rowsHeight);
                    if (!rows.empty() && rows != before && startupRowsShown(rows, at))
                        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - clicked).count();
                    else
                        std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                saveStartupShot(*window, cold ? "tracks-cold.png" : "tracks.png");
                if (!seconds)
                    failure = "no page of the all-tracks table within 60 s";
                // With the screen open and the whole list loaded behind it.
                else if (startupComesToRest(program.pid(), std::chrono::seconds(120)))
                {
                    state.counters["open_rss_mb"] = startupResidentMB(program.pid());
                    saveStartupShot(*window, cold ? "tracks-cold-rest.png" : "tracks-rest.png");
                }
            }
            program.stop();
            if (!failure.empty())
                std::fprintf(stderr, "%s\n", program.log().c_str());
        }
        state.SetIterationTime(seconds.value_or(0.0));
        if (!failure.empty())
        {
            state.SkipWithError(failure.c_str());
            break;
        }
        const auto [load, rows] = startupListWork(home);
        state.counters["list_load_ms"] = load;
        state.counters["view_rows_ms"] = rows;
    }
    for (const std::string& origin : origins)
        ::unsetenv(origin.c_str());
}

void BM_OpenTracksToFirstPage(benchmark::State& state)
{
    openTracksToFirstPage(state, false);
}

void BM_OpenTracksRightAfterWindow(benchmark::State& state)
{
    openTracksToFirstPage(state, true);
}

} // namespace

BENCHMARK(BM_StartToFirstPaintedWindow)
    ->ArgNames({ "tracks", "allTracksStored" })
    ->Args({ 0, 0 })
    ->Args({ 100000, 0 })
    ->Args({ 100000, 1 })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenTracksToFirstPage)
    ->ArgNames({ "tracks" })
    ->Args({ 100000 })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenTracksRightAfterWindow)
    ->ArgNames({ "tracks" })
    ->Args({ 100000 })
    ->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
