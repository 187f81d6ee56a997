// The recorder on test stations made the way real ones are (liquidsoap playing made songs and real
// recordings to icecast2, sending the title at each item): every recorded track is placed on the mount's
// true timeline and the cuts are measured against where the items really meet, and against where their
// titles came. The default run plays a few songs once, as fast as liquidsoap streams;
// scripts/station-cuts.sh runs several loops and records the same mounts with streamripper beside the
// engine (OC_STATION_LOOPS, OC_STATION_SONGS, OC_STATION_REALTIME, OC_STATION_STREAMRIPPER).
#include "oc_FeedTestLibrary.h"
#include "oc_FeedTestSupport.h"
#include "oc_IcyCapture.h"
#include "oc_RecorderStorage.h"
#include "oc_StationRecordings.h"
#include "oc_StationTimeline.h"
#include "oc_TestStation.h"
#include "oc_engine/core/oc_NoticeQueue.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"
#include "support/oc_ChildProcess.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_IcecastServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <sstream>

namespace oc
{

namespace
{

// Plays a set of planned mounts through a local icecast server, records each with its own
// recorder, and compares the resulting tracks with a timeline built from the mount itself.
// Playing, recording and stopping come first; measuring starts once the recorders have stopped and
// the pending notices are through. Recordings, listener logs and mounts are matched by index, so
// they must stay in the same order. The measured figures go three ways: into a detailed report,
// into a closing table and into the expectations. A separate test checks the splitting of captures
// on small hand-built responses and needs no station.
int environmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    // Unset and empty both give the fallback. Text that is not a number gives 0 through atoi, not
    // the fallback.
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

std::string figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Formats a share for the reports: count(3, 4) gives "3 of 4".
std::string count(int own, int of)
{
    return std::to_string(own) + " of " + std::to_string(of);
}

std::string row(const std::string& recorder, const test::StationFigures& f)
{
    std::string text = recorder + ": " + std::to_string(f.errors.size()) + " boundaries, median " +
                       figure(f.medianError) + " s, worst " + figure(f.worstError) + " s";
    // From here on a part is added only when there was something to count, so a mount without
    // titles, station IDs or intros does not show a meaningless "0 of 0".
    if (f.titled > 0)
        text += ", worse than the title by at most " + figure(f.worstBeyondTitle) + " s";
    text += ", neighbour inside a track at most " + figure(f.worstNeighbourSeconds) + " s, lost " +
            std::to_string(f.lost) + ", split " + std::to_string(f.split);
    if (f.unplaced > 0)
        text += ", unplaced " + std::to_string(f.unplaced);
    if (f.stationIds > 0)
        text += ", station IDs on their own " + count(f.stationIdsOwn, f.stationIds);
    if (f.shortItems > 0)
        text += ", short items on their own " + count(f.shortItemsOwn, f.shortItems);
    if (f.intros > 0)
        text += ", intros kept " + count(f.introsKept, f.intros);
    return text;
}

// One mount recorded by the engine's recorder, as the program records a station.
struct EngineRecording
{
    std::string name;
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    ReferenceCountedObjectPtr<test::FeedTestLibrary> library = new test::FeedTestLibrary();
    // Declared last, so this reference is released before those to the library and station, whose
    // raw pointers were handed to the recorder when it was made.
    ReferenceCountedObjectPtr<IShoutcastStreamer> feed;

    // Sets the recorder up but does not start it: the caller first adds its listener, then calls
    // start().
    EngineRecording(const std::string& stationName, const std::string& url) : name(stationName)
    {
        station->setName(name);
        std::vector<RadioStream> streams(1);
        streams[0].Url(url);
        station->Streams(streams);
        // The recorder takes ownership of its thread, which carries the mount's name. The last
        // argument is true as soon as OC_STATION_KEEP is set, whatever its value.
        feed = ShoutcastRecorder::New(std::make_unique<ThreadWithCallQueue>(name.c_str()), library.get(), station.get(),
                                      TrackList::New(station.get()), station, "", true, false,
                                      std::getenv("OC_STATION_KEEP") != nullptr);
    }

    bool allFinished() const
    {
        // At least two added tracks are required, because with none added the comparison 0 >= 0
        // would already report a finished recording. The finish count may exceed the added count,
        // since the same media can be finished more than once; tracks() allows for that too.
        const size_t added = library->count("addTrackMedia");
        return added > 1 && library->count("finishTrackMedia") >= added;
    }

    std::vector<test::RecordedTrack> tracks() const
    {
        std::vector<ReferenceCountedObjectPtr<TrackMedia>> media;
        // A media object may appear in several finish calls; it is kept once, compared by
        // reference.
        for (const auto& call : library->calls("finishTrackMedia"))
            if (std::find(media.begin(), media.end(), call.media) == media.end())
                media.push_back(call.media);
        // Orders by where the audio starts in the stream, not by when the track was finished. A
        // file beginning at stream offset 1000 with an in offset of 200 starts at 1200, and so
        // comes before one at 1150 with an in offset of 100, which starts at 1250.
        std::sort(media.begin(), media.end(), [](const auto& a, const auto& b)
                  { return a->getStreamInOffset() + a->getInOffset() < b->getStreamInOffset() + b->getInOffset(); });
        std::vector<test::RecordedTrack> out;
        for (const auto& m : media)
            out.push_back({ m->getFile().getFullPathName(), m->getInOffset(), m->getOutOffset() });
        return out;
    }
};

// streamripper's tracks, in the order it wrote them; its files are pieces of the stream without tags.
std::vector<test::RecordedTrack> rippedTracks(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> files;
    // The iterator throws on a folder that does not exist, so a ripper that never made its folder
    // gives an empty list instead.
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".mp3" || entry.path().extension() == ".aac"))
                files.push_back(entry.path());
    // The names are not relied on for order; the time of the last write stands for when a track
    // was completed.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b)
              { return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b); });
    std::vector<test::RecordedTrack> out;
    // The range covers the whole file, from 0 to its size, which is right only as long as the
    // files hold nothing but stream audio.
    for (const auto& file : files)
        out.push_back({ file, 0, static_cast<int64_t>(std::filesystem::file_size(file)) });
    return out;
}

// One cell of the closing table: the median and worst cut error and what else went wrong.
std::string cell(const test::StationFigures& f)
{
    // No tracks at all and tracks without a measurable boundary are told apart. A single track
    // with no errors reads "(no cuts: 1 track)". Both cases must leave before the median and worst
    // figures are printed.
    if (f.tracks == 0)
        return "(writes no tracks)";
    if (f.errors.empty())
        return "(no cuts: " + std::to_string(f.tracks) + (f.tracks == 1 ? " track)" : " tracks)");
    std::string text = figure(f.medianError) + " / " + figure(f.worstError) + " s";
    if (f.titled > 0)
        text += "; beyond the title " + figure(f.worstBeyondTitle) + " s";
    if (f.stationIds > 0)
        text += "; IDs on their own " + count(f.stationIdsOwn, f.stationIds);
    if (f.shortItems > 0)
        text += "; short items on their own " + count(f.shortItemsOwn, f.shortItems);
    if (f.intros > 0)
        text += "; intros kept " + count(f.introsKept, f.intros);
    // One nonzero count is enough to show both lost and split, while unplaced is named only when
    // it occurred: one lost track alone gives "; lost 1, split 0".
    if (f.lost + f.split + f.unplaced > 0)
        text += "; lost " + std::to_string(f.lost) + ", split " + std::to_string(f.split) +
                (f.unplaced > 0 ? ", unplaced " + std::to_string(f.unplaced) : "");
    return text;
}

// How long each phase of a run took, for keeping the short run short.
class PhaseClock
{
public:
    // Closes the phase that ran since the previous lap, or since construction for the first one,
    // and names it afterwards. Call it at the end of a phase, not at its start.
    void lap(const std::string& phase)
    {
        const auto now = std::chrono::steady_clock::now();
        // The stream position is 0 before the first entry, which keeps the separating comma from
        // leading the text.
        laps << (laps.tellp() > 0 ? ", " : "") << phase << " "
             << figure(std::chrono::duration<double>(now - last).count()) << " s";
        last = now;
    }
    std::string text() const { return "Phases: " + laps.str(); }

private:
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    std::ostringstream laps;
};

// Upper limits in seconds for a mount's cut errors; an error equal to the limit still passes.
struct Target
{
    double median;
    double worst;
};

// Half the recorder's 30 s search window, and the title's own error.
constexpr double furthestRealCutSeconds = 17.0;

// Asked for synthetic mounts only; mounts of recordings are held to furthestRealCutSeconds
// instead. A limit of 0.0 leaves no tolerance: any positive error fails.
Target targetOf(test::StationStyle style)
{
    switch (style)
    {
    case test::StationStyle::BackToBack:
        return { 0.3, 1.0 };
    case test::StationStyle::CrossfadeMp3:
    case test::StationStyle::CrossfadeAac:
        return { 1.0, 2.5 };
    case test::StationStyle::StationIds:
        return { 1.0, 2.0 };
    case test::StationStyle::NoiseFloor:
        // The cut lies in the gap.
        return { 0.0, 0.0 };
    case test::StationStyle::ShortItems:
    case test::StationStyle::Presenter:
        // Played by real recordings only.
        return { 0.0, 0.0 };
    }
    // The switch has no default, so a compiler can warn when a new style is left out; this return
    // covers values that match no case.
    return { 0.0, 0.0 };
}

} // namespace

// The titles' own positions come from a capture with its metadata: each block is cut out of the audio at
// its interval, and a new title is taken where its block came.
TEST(StationCuts, ACaptureWithTitlesSplitsIntoItsAudioAndWhereEachTitleCame)
{
    // Builds a metadata block as ICY streams carry it: one length byte counting units of 16, then
    // the text padded with zero bytes. The 27 characters of the first title give (27 + 15) / 16 *
    // 16 = 32, so the block is a byte of value 2 followed by 32 bytes.
    auto block = [](const std::string& text)
    {
        std::string padded = text;
        padded.resize((text.size() + 15) / 16 * 16, '\0');
        return std::string(1, static_cast<char>(padded.size() / 16)) + padded;
    };
    const std::string a = "StreamTitle='Artist - One';";
    const std::string b = "StreamTitle='Artist - Two';";
    // An interval of 4 puts a metadata block after every four bytes of audio.
    const std::string headers = "HTTP/1.0 200 OK\r\nicy-metaint: 4\r\n\r\n";
    struct Case
    {
        const char* name;
        std::string headers;
        std::string body;
        std::string audio;
        std::vector<test::TitleChange> titles;
    };
    // Title positions count audio bytes alone. In the first case blocks come after 4, 8, 12 and 16
    // bytes: the one at 8 repeats the title and the one at 12 is empty, so only 4 and 16 are
    // listed. In the third, the byte of value 1 would be read as a length if an interval of 4 were
    // assumed. In the last, using the redirect's interval of 2 would take "c" for a length byte.
    const std::vector<Case> cases {
        { "a title, the same again, then a new one", headers,
          "abcd" + block(a) + "efgh" + block(a) + "ijkl" + std::string(1, '\0') + "mnop" + block(b) + "qr",
          "abcdefghijklmnopqr", { { 4, "Artist - One" }, { 16, "Artist - Two" } } },
        { "cut short inside a block", headers, "abcd" + block(a).substr(0, 5), "abcd", {} },
        { "no interval: all audio", "HTTP/1.0 200 OK\r\n\r\n", "abcd\x01xyz", "abcd\x01xyz", {} },
        { "the last response's interval counts", "HTTP/1.1 302 Found\r\nicy-metaint: 2\r\n\r\n" + headers,
          "abcd" + block(b) + "ef", "abcdef", { { 4, "Artist - Two" } } },
    };
    for (const Case& c : cases)
    {
        const test::IcyCapture capture = test::splitIcyCapture(c.headers, c.body);
        EXPECT_EQ(capture.audio, c.audio) << c.name;
        // The sizes must agree before the loop below indexes both lists, so a mismatch ends the
        // test here.
        ASSERT_EQ(capture.titles.size(), c.titles.size()) << c.name;
        for (size_t i = 0; i < c.titles.size(); ++i)
        {
            EXPECT_EQ(capture.titles[i].byte, c.titles[i].byte) << c.name;
            EXPECT_EQ(capture.titles[i].title, c.titles[i].title) << c.name;
        }
    }
}

TEST(StationCuts, EveryMountIsCutWhereItsSongsMeet)
{
    // The skip returns from the test before any server or process is started.
    for (const char* program : { "liquidsoap", "espeak-ng", "curl" })
        if (test::findProgram(program).empty())
            GTEST_SKIP() << program << " is not installed";
    test::StationOptions options;
    options.songs = environmentNumber("OC_STATION_SONGS", 4);
    options.realSongs = environmentNumber("OC_STATION_REAL_SONGS", 4);
    options.realLoops = environmentNumber("OC_STATION_REAL_LOOPS", 1);
    options.loops = environmentNumber("OC_STATION_LOOPS", 1);
    options.realTime = environmentNumber("OC_STATION_REALTIME", 0) != 0;
    // Asking for streamripper where it is not installed drops its columns rather than failing the
    // test.
    const bool withStreamripper =
        environmentNumber("OC_STATION_STREAMRIPPER", 0) != 0 && !test::findProgram("streamripper").empty();

    test::RecorderStorage storage;

    test::TempDir folder;
    // On a directory the execute permission allows passing through it, so a process running as
    // another user can reach the files inside by their paths.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    test::HttpTestEnvironment environment;
    test::IcecastServer icecast;
    std::vector<test::MountPlan> plans;
    for (test::StationStyle style : { test::StationStyle::CrossfadeMp3, test::StationStyle::CrossfadeAac,
                                      test::StationStyle::BackToBack, test::StationStyle::StationIds,
                                      test::StationStyle::NoiseFloor })
        plans.push_back({ style, test::StationMusic::Synthetic });
    // An empty answer means that nothing is missing. Six mounts are then added to the five
    // synthetic ones; otherwise the test goes on with the synthetic ones alone.
    if (const std::string missing = test::StationRecordings::missing(); missing.empty())
        for (test::StationStyle style : { test::StationStyle::BackToBack, test::StationStyle::CrossfadeMp3,
                                          test::StationStyle::CrossfadeAac, test::StationStyle::StationIds,
                                          test::StationStyle::ShortItems, test::StationStyle::Presenter })
            plans.push_back({ style, test::StationMusic::Recordings });
    else
        std::cout << "The mounts of real recordings are left out; missing: " << missing << "\n";
    PhaseClock clock;
    test::TestStation station(icecast, folder.path(), plans, options);
    clock.lap("items made");
    station.start();

    // The objects are held by pointer so that their addresses stay put while the vectors grow; the
    // feeds keep raw pointers to the logs as listeners.
    std::vector<std::unique_ptr<EngineRecording>> recordings;
    std::vector<std::unique_ptr<test::ChildProcess>> rippers;
    test::NoticeQueue notices;
    std::vector<std::unique_ptr<test::FeedLog>> logs;
    for (const test::StationMount& mount : station.mounts())
    {
        const std::string url = icecast.url(mount.mount);
        recordings.push_back(std::make_unique<EngineRecording>(mount.name(), url));
        logs.push_back(std::make_unique<test::FeedLog>());
        // The listener is added before start(), so it is there for the recorder's first notices.
        recordings.back()->feed->addListener(logs.back().get(), notices);
        recordings.back()->feed->start();
        if (withStreamripper)
            for (const std::string kind : { "default", "none" })
            {
                // Dropping the first character takes the slash off the mount's name, which would
                // otherwise add a folder level. The measuring loop builds the same path again, so
                // both expressions must change together.
                const std::filesystem::path dir = folder / ("ripped-" + kind + mount.mount.substr(1));
                // The -i option keeps ID3 tags out of the files, which rippedTracks() needs
                // because it counts the whole file as audio.
                std::vector<std::string> argv { "streamripper", url, "-d", dir.string(), "-s", "-q", "-k", "0", "-i",
                                                "-o", "always", "-c", "--quiet" };
                if (kind == "none")
                    argv.push_back("--xs-none");
                rippers.push_back(std::make_unique<test::ChildProcess>(argv, folder / ("ripper-" + kind + ".log")));
            }
    }

    // The mounts play side by side, so the longest playlist decides the wait, not the sum of them.
    double playedSeconds = 0.0;
    for (const test::StationMount& mount : station.mounts())
    {
        double seconds = 0.0;
        for (const test::StationItem& item : mount.playlist)
            seconds += item.seconds;
        playedSeconds = std::max(playedSeconds, seconds);
    }
    // With a longest playlist of 420 s the limit is 120 + 420 = 540 s, or 120 + 504 = 624 s in
    // real time, where playing cannot run ahead of the clock.
    const auto timeout = std::chrono::seconds(120 + static_cast<int>(options.realTime ? 1.2 * playedSeconds : playedSeconds));
    // The outcome is kept and asserted only after the cleanup below: a failing assertion returns
    // at once and would leave the recorders running with listeners attached.
    const bool played = station.waitUntilPlayed(timeout);
    clock.lap("played");
    // The last tracks may be finished some time after the station has played its items, so the
    // recorders get up to 60 s more.
    const bool finished = notices.waitUntil(
        [&]
        {
            return std::all_of(recordings.begin(), recordings.end(), [](const auto& r) { return r->allFinished(); });
        },
        std::chrono::seconds(60));
    for (size_t i = 0; i < recordings.size(); ++i)
    {
        // Listeners are detached before the recorders stop, and synchronize() follows the loop so
        // that notices already queued are dealt with while the logs still exist.
        recordings[i]->feed->removeListener(logs[i].get());
        recordings[i]->feed->signalStop();
        recordings[i]->feed->stop();
    }
    notices.synchronize();
    // Destroys the ripper processes' objects before their folders are read for measuring.
    rippers.clear();
    storage.restore();
    // Without a complete run the measurements would mean nothing, so this one ends the test and
    // shows the station's log.
    ASSERT_TRUE(played) << station.log();
    EXPECT_TRUE(finished);

    clock.lap("recordings finished");
    std::ostringstream report;
    std::ostringstream table;
    // The header, the separator row and the cells added for each mount must agree on the number of
    // columns: two, or four with streamripper.
    table << "\n| station | Orvane median / worst cut error |"
          << (withStreamripper ? " streamripper default | streamripper, cut at the title only |" : "") << "\n|---|---|"
          << (withStreamripper ? "---|---|" : "") << "\n";
    for (size_t m = 0; m < station.mounts().size(); ++m)
    {
        const test::StationMount& mount = station.mounts()[m];
        const auto began = std::chrono::steady_clock::now();
        // Built once for each mount and used for the engine and both rippers, so they are all
        // measured against the same positions.
        const test::StationTimeline timeline(mount);
        const auto found = std::chrono::steady_clock::now();
        const test::StationFigures engine = timeline.measure(recordings[m]->tracks());
        const auto measured = std::chrono::steady_clock::now();
        report << mount.name() << " (" << timeline.items().size() << " items found in "
               << figure(timeline.captureSeconds()) << " s, in " << figure(std::chrono::duration<double>(found - began).count())
               << " s; the engine's tracks measured in " << figure(std::chrono::duration<double>(measured - found).count())
               << " s)\n  " << row("Orvane", engine) << "\n";
        table << "| " << mount.name() << " | " << cell(engine) << " |";
        if (withStreamripper)
            for (const std::string kind : { "default", "none" })
            {
                const test::StationFigures ripped =
                    timeline.measure(rippedTracks(folder / ("ripped-" + kind + mount.mount.substr(1))));
                report << "  " << row("streamripper " + kind, ripped) << "\n";
                table << " " << cell(ripped) << " |";
            }
        table << "\n";
        report << engine.detail;

        // Too few boundaries would let the error limits pass without proving anything. These are
        // expectations rather than assertions, so one bad mount does not keep the others from
        // being measured and reported.
        EXPECT_GE(engine.errors.size(), 2u) << mount.name();
        EXPECT_EQ(engine.unplaced, 0) << mount.name();
        if (mount.music == test::StationMusic::Synthetic)
        {
            const Target target = targetOf(mount.style);
            EXPECT_LE(engine.medianError, target.median) << mount.name() << "\n" << engine.detail;
            EXPECT_LE(engine.worstError, target.worst) << mount.name() << "\n" << engine.detail;
            EXPECT_EQ(engine.lost, 0) << mount.name();
            EXPECT_EQ(engine.split, 0) << mount.name();
        }
        else
        {
            // What the search does on real music today: every cut within the search window's reach of its
            // title, and no song lost or split where only songs play.
            EXPECT_LT(engine.worstError, furthestRealCutSeconds) << mount.name() << "\n" << engine.detail;
            // Station IDs and short items are left out of this check; the presenter mount is held
            // to it like the plain song mounts.
            if (mount.style != test::StationStyle::StationIds && mount.style != test::StationStyle::ShortItems)
            {
                EXPECT_EQ(engine.lost, 0) << mount.name() << "\n" << engine.detail;
                EXPECT_EQ(engine.split, 0) << mount.name() << "\n" << engine.detail;
            }
        }
    }
    clock.lap("measured");
    report << table.str();
    std::cout << report.str() << clock.text() << "\n";
    // For a closer look at a run: the captures, the songs and the station's script.
    if (const char* keep = std::getenv("OC_STATION_KEEP"); keep != nullptr && *keep != '\0')
    {
        std::filesystem::create_directories(keep);
        // Each folder is copied under its own name, and existing files are overwritten, so the
        // same target can be used for several runs.
        for (const std::filesystem::path& from : { folder.path(), storage.folder() })
            std::filesystem::copy(from, std::filesystem::path(keep) / from.filename(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
    }
    // Appends, so several runs collect in one file. The phase times go to the console only.
    if (const char* path = std::getenv("OC_STATION_REPORT"); path != nullptr && *path != '\0')
        std::ofstream(path, std::ios::app) << report.str();
}

} // namespace oc
