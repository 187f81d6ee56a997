// The recorder on test stations made the way real ones are (liquidsoap playing songs with their own fades
// to icecast2, sending the title at each item): every recorded track is placed on the mount's true
// timeline and the cuts are measured against where the songs really meet. The default run plays a few
// songs once, as fast as liquidsoap streams; scripts/station-cuts.sh runs several loops and records the
// same mounts with streamripper beside the engine (OC_STATION_LOOPS, OC_STATION_SONGS, OC_STATION_REALTIME,
// OC_STATION_STREAMRIPPER).
#include "oc_FeedTestLibrary.h"
#include "oc_FeedTestSupport.h"
#include "oc_RecorderStorage.h"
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

int environmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::atoi(value) : fallback;
}

std::string figure(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string row(const std::string& recorder, const test::StationFigures& f)
{
    return recorder + ": " + std::to_string(f.errors.size()) + " boundaries, median " + figure(f.medianError) +
           " s, worst " + figure(f.worstError) + " s, neighbour inside a track at most " +
           figure(f.worstNeighbourSeconds) + " s, lost " + std::to_string(f.lost) + ", split " +
           std::to_string(f.split) + (f.unplaced > 0 ? ", unplaced " + std::to_string(f.unplaced) : "");
}

// One mount recorded by the engine's recorder, as the program records a station.
struct EngineRecording
{
    std::string name;
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    ReferenceCountedObjectPtr<test::FeedTestLibrary> library = new test::FeedTestLibrary();
    ReferenceCountedObjectPtr<IShoutcastStreamer> feed;

    EngineRecording(const std::string& stationName, const std::string& url) : name(stationName)
    {
        station->setName(name);
        std::vector<RadioStream> streams(1);
        streams[0].Url(url);
        station->Streams(streams);
        feed = ShoutcastRecorder::New(std::make_unique<ThreadWithCallQueue>(name.c_str()), library.get(), station.get(),
                                      TrackList::New(station.get()), station, "", true, false,
                                      std::getenv("OC_STATION_KEEP") != nullptr);
    }

    bool allFinished() const
    {
        const size_t added = library->count("addTrackMedia");
        return added > 1 && library->count("finishTrackMedia") >= added;
    }

    std::vector<test::RecordedTrack> tracks() const
    {
        std::vector<ReferenceCountedObjectPtr<TrackMedia>> media;
        for (const auto& call : library->calls("finishTrackMedia"))
            if (std::find(media.begin(), media.end(), call.media) == media.end())
                media.push_back(call.media);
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
    if (std::filesystem::exists(folder))
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".mp3" || entry.path().extension() == ".aac"))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b)
              { return std::filesystem::last_write_time(a) < std::filesystem::last_write_time(b); });
    std::vector<test::RecordedTrack> out;
    for (const auto& file : files)
        out.push_back({ file, 0, static_cast<int64_t>(std::filesystem::file_size(file)) });
    return out;
}

struct Target
{
    double median;
    double worst;
};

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
    }
    return { 0.0, 0.0 };
}

} // namespace

TEST(StationCuts, EveryMountIsCutWhereItsSongsMeet)
{
    for (const char* program : { "liquidsoap", "espeak-ng", "curl" })
        if (test::findProgram(program).empty())
            GTEST_SKIP() << program << " is not installed";
    test::StationOptions options;
    options.songs = environmentNumber("OC_STATION_SONGS", 4);
    options.loops = environmentNumber("OC_STATION_LOOPS", 1);
    options.realTime = environmentNumber("OC_STATION_REALTIME", 0) != 0;
    const bool withStreamripper =
        environmentNumber("OC_STATION_STREAMRIPPER", 0) != 0 && !test::findProgram("streamripper").empty();

    test::RecorderStorage storage;

    test::TempDir folder;
    std::filesystem::permissions(folder.path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    test::HttpTestEnvironment environment;
    test::IcecastServer icecast;
    const std::vector<test::StationStyle> styles { test::StationStyle::CrossfadeMp3, test::StationStyle::CrossfadeAac,
                                                   test::StationStyle::BackToBack, test::StationStyle::StationIds,
                                                   test::StationStyle::NoiseFloor };
    test::TestStation station(icecast, folder.path(), styles, options);
    station.start();

    std::vector<std::unique_ptr<EngineRecording>> recordings;
    std::vector<std::unique_ptr<test::ChildProcess>> rippers;
    test::NoticeQueue notices;
    std::vector<std::unique_ptr<test::FeedLog>> logs;
    for (const test::StationMount& mount : station.mounts())
    {
        const std::string url = icecast.url(mount.mount);
        recordings.push_back(std::make_unique<EngineRecording>(test::styleName(mount.style), url));
        logs.push_back(std::make_unique<test::FeedLog>());
        recordings.back()->feed->addListener(logs.back().get(), notices);
        recordings.back()->feed->start();
        if (withStreamripper)
            for (const std::string kind : { "default", "none" })
            {
                const std::filesystem::path dir = folder / ("ripped-" + kind + mount.mount.substr(1));
                std::vector<std::string> argv { "streamripper", url, "-d", dir.string(), "-s", "-q", "-k", "0", "-i",
                                                "-o", "always", "-c", "--quiet" };
                if (kind == "none")
                    argv.push_back("--xs-none");
                rippers.push_back(std::make_unique<test::ChildProcess>(argv, folder / ("ripper-" + kind + ".log")));
            }
    }

    double playedSeconds = 0.0;
    for (const test::StationItem& item : station.mounts().front().playlist)
        playedSeconds += item.seconds;
    const auto timeout = std::chrono::seconds(120 + static_cast<int>(options.realTime ? 1.2 * playedSeconds : playedSeconds));
    const bool played = station.waitUntilPlayed(timeout);
    const bool finished = notices.waitUntil(
        [&]
        {
            return std::all_of(recordings.begin(), recordings.end(), [](const auto& r) { return r->allFinished(); });
        },
        std::chrono::seconds(60));
    for (size_t i = 0; i < recordings.size(); ++i)
    {
        recordings[i]->feed->removeListener(logs[i].get());
        recordings[i]->feed->signalStop();
        recordings[i]->feed->stop();
    }
    notices.synchronize();
    rippers.clear();
    storage.restore();
    ASSERT_TRUE(played) << station.log();
    EXPECT_TRUE(finished);

    std::ostringstream report;
    for (size_t m = 0; m < station.mounts().size(); ++m)
    {
        const test::StationMount& mount = station.mounts()[m];
        const test::StationTimeline timeline(mount);
        const test::StationFigures engine = timeline.measure(recordings[m]->tracks());
        report << test::styleName(mount.style) << " (" << timeline.items().size() << " items found in "
               << figure(timeline.captureSeconds()) << " s)\n  " << row("Orvane", engine) << "\n";
        if (withStreamripper)
            for (const std::string kind : { "default", "none" })
                report << "  "
                       << row("streamripper " + kind,
                              timeline.measure(rippedTracks(folder / ("ripped-" + kind + mount.mount.substr(1)))))
                       << "\n";
        report << engine.detail;

        const Target target = targetOf(mount.style);
        EXPECT_GE(engine.errors.size(), 2u) << test::styleName(mount.style);
        EXPECT_LE(engine.medianError, target.median) << test::styleName(mount.style) << "\n" << engine.detail;
        EXPECT_LE(engine.worstError, target.worst) << test::styleName(mount.style) << "\n" << engine.detail;
        EXPECT_EQ(engine.lost, 0) << test::styleName(mount.style);
        EXPECT_EQ(engine.split, 0) << test::styleName(mount.style);
        EXPECT_EQ(engine.unplaced, 0) << test::styleName(mount.style);
    }
    std::cout << report.str();
    // For a closer look at a run: the captures, the songs and the station's script.
    if (const char* keep = std::getenv("OC_STATION_KEEP"); keep != nullptr && *keep != '\0')
        for (const std::filesystem::path& from : { folder.path(), storage.folder() })
            std::filesystem::copy(from, std::filesystem::path(keep) / from.filename(),
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
    if (const char* path = std::getenv("OC_STATION_REPORT"); path != nullptr && *path != '\0')
        std::ofstream(path, std::ios::app) << report.str();
}

} // namespace oc
