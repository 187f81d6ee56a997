// A recording feed against a station that plays live on 127.0.0.1 and misbehaves: it goes away and comes
// back, stalls, and loses its metadata interval. The recorded files are placed in what the station played and
// decoded.
#include "oc_FeedTestLibrary.h"
#include "oc_FeedTestSupport.h"
#include "oc_RecorderStorage.h"
#include "oc_engine/core/oc_NoticeQueue.h"

#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"
#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"
#include "support/oc_Fixtures.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LiveIcyStation.h"
#include "support/oc_SmallFileSystem.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace oc
{

namespace
{
using Close = test::LiveIcyStation::Close;
using Seconds = std::chrono::duration<double>;

constexpr double kLiveSongSeconds = 8.0;
constexpr double kLiveBytesPerSecond = 16000.0;

// A recorded file as the station played it.
struct PlacedTrack
{
    std::string title;
    bool partial = false;
    bool holdsMetadata = false;
    bool decodes = false;
    bool placed = false;
    double seconds = 0.0;
    // The songs its first and last bytes belong to, and how far its start is from its song's start.
    size_t firstSong = 0;
    size_t lastSong = 0;
    double startOffsetSeconds = 0.0;
    uint64_t startByte = 0; // in the programme

};

class RecordingFeedLiveStationTest : public ::testing::Test
{
protected:
    RecordingFeedLiveStationTest() { station->setName("Live Radio"); }
    ~RecordingFeedLiveStationTest() override
    {
        end();
        storage.restore();
    }

    void startStation(test::LiveIcyOptions options)
    {
        options.songs = songs();
        live = std::make_unique<test::LiveIcyStation>(options);
        live->start();
        RadioStream stream;
        stream.Url(live->url());
        station->Streams({ stream });
    }

    const std::vector<test::LiveSong>& songs()
    {
        if (madeSongs.empty())
            madeSongs = test::makeLiveSongs(fixtures.path(), 4, kLiveSongSeconds);
        return madeSongs;
    }

    void startRecorder()
    {
        list = TrackList::New(station.get());
        feed = ShoutcastRecorder::New(std::make_unique<ThreadWithCallQueue>("Live Radio"), library.get(), station.get(),
                                      list, station, "", true, false, false, Clock::system());
        feed->addListener(&log, notices);
        feed->start();
    }

    template <typename Condition> bool waitUntil(Condition condition, int seconds = 30)
    {
        return notices.waitUntil(condition, std::chrono::seconds(seconds));
    }

    void end()
    {
        test::stopFeed(feed, log, notices);
    }

    std::vector<PlacedTrack> placedTracks() const
    {
        const std::string& programme = live->audio();
        const std::string twice = programme + programme;
        std::vector<PlacedTrack> tracks;
        for (const auto& call : library->calls("finishTrackMedia"))
        {
            PlacedTrack track;
            const std::string file = test::readFileBytes(call.media->getFile().getFullPathName());
            const int64_t in = call.media->getInOffset();
            const int64_t out = std::min<int64_t>(call.media->getOutOffset(), static_cast<int64_t>(file.size()));
            const std::string bytes =
                out > in ? file.substr(static_cast<size_t>(in), static_cast<size_t>(out - in)) : "";
            track.title = log.titleOf(call.media.get());
            track.partial = call.media->getPartial();
            track.holdsMetadata = file.find("StreamTitle=") != std::string::npos;
            track.seconds = static_cast<double>(bytes.size()) / kLiveBytesPerSecond;
            const std::filesystem::path slice = fixtures / ("track-" + std::to_string(tracks.size()) + ".mp3");
            test::writeFileBytes(slice, bytes);
            track.decodes = !bytes.empty() && test::runProgram({ "ffmpeg", "-v", "error", "-xerror", "-i",
                                                                 slice.string(), "-f", "null", "-" }) == 0;
            // Whole: songs hold runs of equal frames (silence), so a short probe may be found elsewhere.
            const size_t at = bytes.empty() ? std::string::npos : twice.find(bytes);
            track.placed = at != std::string::npos;
            if (track.placed)
            {
                track.firstSong = live->songAt(at);
                track.lastSong = live->songAt(at + bytes.size() - 1);
                const double offset =
                    static_cast<double>(at % programme.size()) - static_cast<double>(live->songStart(track.firstSong));
                track.startOffsetSeconds = offset / kLiveBytesPerSecond;
                track.startByte = at % programme.size();
            }
            tracks.push_back(track);
        }
        return tracks;
    }

    static std::string describe(const std::vector<PlacedTrack>& tracks)
    {
        std::string text;
        for (const PlacedTrack& t : tracks)
            text += "'" + t.title + "' " + std::to_string(t.seconds) + " s, songs " + std::to_string(t.firstSong) +
                    ".." + std::to_string(t.lastSong) + (t.placed ? "" : " unplaced") + (t.partial ? " partial" : "") +
                    (t.holdsMetadata ? " with metadata" : "") + (t.decodes ? "" : " undecodable") + "\n";
        return text;
    }

    // Every file is a piece of what was played, decodes and holds no title block.
    static void expectCleanPieces(const std::vector<PlacedTrack>& tracks)
    {
        for (const PlacedTrack& track : tracks)
        {
            EXPECT_TRUE(track.placed) << describe(tracks);
            EXPECT_FALSE(track.holdsMetadata) << describe(tracks);
            EXPECT_TRUE(track.decodes) << describe(tracks);
        }
    }

    // A song that began while the feed was connected is one track of its own, whole and with its title.
    void expectWholeSong(const std::vector<PlacedTrack>& tracks, size_t song)
    {
        const std::string title = songs()[song].streamTitle();
        const auto found = std::find_if(tracks.begin(), tracks.end(),
                                        [&](const PlacedTrack& t) { return t.title == title && !t.partial; });
        ASSERT_NE(found, tracks.end()) << title << "\n" << describe(tracks);
        EXPECT_NEAR(found->seconds, kLiveSongSeconds, 1.5) << title << "\n" << describe(tracks);
        // Against the song's own start: a cut just before it lies in the previous song's last frames.
        const double offset = (static_cast<double>(found->startByte) - static_cast<double>(live->songStart(song))) /
                              kLiveBytesPerSecond;
        EXPECT_LE(std::abs(offset), 1.5) << title << "\n" << describe(tracks);
    }

    test::RecorderStorage storage;
    test::HttpTestEnvironment environment;
    test::TempDir fixtures;
    std::vector<test::LiveSong> madeSongs;
    std::unique_ptr<test::LiveIcyStation> live;
    test::NoticeQueue notices;
    test::FeedLog log;
    ReferenceCountedObjectPtr<test::FeedTestLibrary> library = new test::FeedTestLibrary();
    ReferenceCountedObjectPtr<Radio> station = Radio::New();
    ReferenceCountedObjectPtr<TrackList> list;
    ReferenceCountedObjectPtr<IShoutcastStreamer> feed;
};

class OutageTest : public RecordingFeedLiveStationTest, public ::testing::WithParamInterface<Close>
{
};
} // namespace

TEST_P(OutageTest, AStationBackAfterTwoSecondsIsRecordedAgainWithinTwoSecondsAndTheNextSongIsWhole)
{
    // Twice as fast as real time: the outage is real, the songs go by sooner.
    test::LiveIcyOptions options;
    options.speed = 2.0;
    startStation(options);
    startRecorder();
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 1; }));
    // Early in song 1, so that the new connection's burst and first title still fall in song 1 (at 8 s) even
    // when it comes 2 s after the return: song 2 begins inside the connection.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    live->outage(std::chrono::seconds(2), GetParam());
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 2; }));
    const auto back = live->backAt();
    const auto accepts = live->acceptTimes();
    const double again = Seconds(accepts.back() - back).count();
    EXPECT_LE(again, 2.0) << "recording again after the return";
    EXPECT_GE(log.count("reconnecting"), 1u);
    // The song after the outage: the station started song 2 at 8 s of its time, in the new connection's burst.
    ASSERT_TRUE(waitUntil(
        [&] { return live->livePosition() > static_cast<uint64_t>(2.2 * kLiveSongSeconds * kLiveBytesPerSecond); },
        40));
    end();

    const auto tracks = placedTracks();
    expectCleanPieces(tracks);
    expectWholeSong(tracks, 1);
    std::cout << "[ figures  ] outage " << (GetParam() == Close::Fin ? "FIN" : "RST") << ": recording again " << again
              << " s after the station was back\n"
              << describe(tracks);
}

INSTANTIATE_TEST_SUITE_P(Drops, OutageTest, ::testing::Values(Close::Fin, Close::Reset),
                         [](const auto& info) { return info.param == Close::Fin ? "Fin" : "Reset"; });

TEST_F(RecordingFeedLiveStationTest, AShiftedMetadataIntervalEndsTheConnectionAndEveryLaterSongIsItsOwnTrack)
{
    test::LiveIcyOptions options;
    options.speed = 3.0;
    startStation(options);
    startRecorder();
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    live->shiftMetaint(700);
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 2; }));
    const uint64_t reconnectedAt = live->livePosition();
    // Two more songs after the reconnection.
    const uint64_t songBytes = static_cast<uint64_t>(kLiveSongSeconds * kLiveBytesPerSecond);
    ASSERT_TRUE(
        waitUntil([&] { return live->livePosition() > (reconnectedAt / songBytes + 3) * songBytes + 64000; }, 40));
    end();

    const auto tracks = placedTracks();
    expectCleanPieces(tracks);
    const size_t firstWhole = static_cast<size_t>(reconnectedAt / songBytes + 1);
    for (size_t song = firstWhole; song < firstWhole + 2; ++song)
        expectWholeSong(tracks, song % songs().size());
    std::cout << "[ figures  ] shifted interval:\n" << describe(tracks);
}

TEST_F(RecordingFeedLiveStationTest, ATenSecondStallIsNoticedWithinSixSecondsAndAThreeSecondOneIsRiddenOut)
{
    startStation({});
    startRecorder();
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));

    live->stall(std::chrono::seconds(3));
    std::this_thread::sleep_for(std::chrono::milliseconds(4000));
    EXPECT_EQ(live->acceptTimes().size(), 1u) << "a 3 s stall ends no connection";

    const auto stalled = std::chrono::steady_clock::now();
    live->stall(std::chrono::seconds(10));
    ASSERT_TRUE(waitUntil([&] { return !live->clientCloseTimes().empty(); }, 20));
    const double noticed = Seconds(live->clientCloseTimes().front() - stalled).count();
    EXPECT_GE(noticed, OCHttpShoutcast::stallTimeoutMs / 1000.0 - 0.5);
    EXPECT_LE(noticed, 6.5);
    ASSERT_TRUE(waitUntil([&] { return live->acceptTimes().size() >= 2; }));
    EXPECT_LE(Seconds(live->acceptTimes()[1] - live->clientCloseTimes().front()).count(), 1.5) << "reconnected at once";
    end();
    // The 3 s stall left a hole in the first connection's media; nothing else came in between.
    for (const PlacedTrack& track : placedTracks())
        EXPECT_FALSE(track.holdsMetadata);
    std::cout << "[ figures  ] 10 s stall noticed after " << noticed << " s\n";
}

// The media folder's volume is full: the failure is said once, and the recording writes again within seconds
// of the room coming back.
TEST_F(RecordingFeedLiveStationTest, AFullDiskIsSaidOnceAndRecordingGoesOnWithinSecondsOfTheRoomComingBack)
{
    test::SmallFileSystem disk(storage.folder(), 8 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no small tmpfs can be mounted here (" << disk.failure() << ")";
    test::LiveIcyOptions options;
    options.speed = 2.0;
    startStation(options);
    startRecorder();
    ASSERT_TRUE(waitUntil([&] { return log.count("connected") >= 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(disk.fill());
    ASSERT_TRUE(waitUntil([&] { return library->count("reportRecordingWriteFailed") >= 1; }, 20));
    // A few failed connections in a row are still one failure for the user.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_EQ(library->count("reportRecordingWriteFailed"), 1u);

    const auto writtenBytes = [&]
    {
        uintmax_t bytes = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(storage.folder()))
            if (entry.is_regular_file() && entry.path().filename() != "filler")
                bytes += entry.file_size();
        return bytes;
    };
    disk.empty();
    const uintmax_t before = writtenBytes();
    const auto roomBack = std::chrono::steady_clock::now();
    const auto deadline = roomBack + std::chrono::seconds(20);
    while (writtenBytes() < before + 32000 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const double again = Seconds(std::chrono::steady_clock::now() - roomBack).count();
    EXPECT_LE(again, 5.0) << "writing again after the room came back";
    std::cout << "[ figures  ] full disk: writing again " << again << " s after the room came back\n";
    end();
}

} // namespace oc
