// Listening behind live to a station that records while it plays, across a title change: Debian's icecast2
// on 127.0.0.1 fed by ffmpeg, the station recorded and split by the real stream manager, the mixer on the
// virtual output in manual mode. What the transport reports, and so what the seek bar shows, is the playing
// track's position within that track's own length.
#include "oc_TransportRealPartsFixture.h"

#include "support/oc_IcecastServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace oc::test
{
namespace
{

// The transport's position and preparation reports, by track reference.
class PositionReports : public ITransport::TransportListener
{
public:
    struct Position
    {
        ITrackRef* ref;
        int64_t frame;
    };
    struct Prepared
    {
        ITrackRef* ref;
        int64_t in;
        int64_t out;
        long rate;
    };

    void onTransportCurrentTrackRefChanged(ITransport::SourcePtr, ITransport::RefPtr ref) override
    {
        current.push_back(ref.get());
    }
    void onTransportPlayPosChanged(ITransport::RefPtr ref, int64_t frame) override
    {
        positions.push_back({ ref.get(), frame });
    }
    void onTransportTrackRefPrepared(ITransport::RefPtr ref, int64_t in, int64_t out, int64_t, long rate) override
    {
        prepared.push_back({ ref.get(), in, out, rate });
    }

    std::vector<ITrackRef*> current;
    std::vector<Position> positions;
    std::vector<Prepared> prepared;
};

class TransportIcecastPositionsTest : public TransportRealPartsFixture
{
protected:
    TransportIcecastPositionsTest()
    {
        ffmpeg({ "-f", "lavfi", "-i", "anoisesrc=d=2:c=pink:r=44100:a=0.3:seed=3", "-ac", "2", "-c:a", "libmp3lame",
                 "-b:a", "128k", "-id3v2_version", "0", "-write_xing", "0", fixture.string() });
        IcecastServer::SourceInfo info;
        info.name = "Icecast FM";
        icecast.startSource("/radio", fixture, info);
    }

    TrackList::TrackRefPtr refAt(const ReferenceCountedObjectPtr<TrackList>& list, size_t index)
    {
        TrackList::SharedState::ReadAccess s(list->getState());
        size_t at = 0;
        for (TrackRef& ref : s->trackRefs)
            if (at++ == index)
                return TrackList::TrackRefPtr(&ref);
        return nullptr;
    }

    size_t refCount(const ReferenceCountedObjectPtr<TrackList>& list)
    {
        TrackList::SharedState::ReadAccess s(list->getState());
        size_t count = 0;
        for ([[maybe_unused]] TrackRef& ref : s->trackRefs)
            ++count;
        return count;
    }

    // The device's cycles at the pace of a sound card (or `speed` times as fast), for `seconds` of sound, with the
    // message loop running.
    void playInRealTime(double seconds, std::vector<float>& heard, double speed = 1.0)
    {
        const auto start = std::chrono::steady_clock::now();
        const int buffers = static_cast<int>(seconds * deviceRate / 512.0);
        for (int i = 0; i < buffers && !HasFatalFailure(); ++i)
        {
            renderInto(heard);
            gui.flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
            std::this_thread::sleep_until(start + std::chrono::microseconds(static_cast<int64_t>(
                                                      (i + 1) * 512.0 * 1e6 / deviceRate / speed)));
        }
    }

    // The station's recording ends before the server does.
    void stopRecording(const ReferenceCountedObjectPtr<OVTrackSource>& station)
    {
        transport->stop();
        library->stopRecordingTrackSources({ station }, false);
        pumpUntil([&] { return !transport->getIsRecording(station); }, std::chrono::seconds(20));
    }

    ReferenceCountedObjectPtr<OVTrackSource> icecastStation(ReferenceCountedObjectPtr<TrackList>& list,
                                                            const std::string& mount = "/radio")
    {
        const auto stored = storedStation("Icecast FM", 41);
        EXPECT_TRUE(waitForLoaded());
        const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(stored.get()), &list);
        auto* radio = dynamic_cast<Radio*>(station.get());
        std::vector<RadioStream> streams(1);
        streams[0].Url(icecast.url(mount));
        // A short search window, so that the cut is made a few seconds after the title change.
        streams[0].SearchWindowLength(4000);
        if (radio != nullptr)
            radio->Streams(streams);
        return station;
    }

    TempDir fixtures;
    const std::filesystem::path fixture = fixtures / "noise.mp3";
    IcecastServer icecast;
};

// Frames as seconds into the track that starts at `in`.
double secondsInto(int64_t frame, int64_t in)
{
    return static_cast<double>(frame - in) / deviceRate;
}

// The listener is five seconds behind live when the title changes: the track it hears goes on to its cut,
// and the next one is heard from its start, while the recorder still writes both files. (The next track's
// stream was made at the title change, with its start where the recorder first put it, before the cut.)
TEST_F(TransportIcecastPositionsTest, ListeningBehindLiveWhileTheTitleChangesReportsThePlayingTracks)
{
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = icecastStation(list);
    ASSERT_NE(list, nullptr);
    PositionReports reports;
    transport->addTransportListener(&reports, gui);
    icecast.setTitle("/radio", "Artist One - Song One");
    library->startRecordingTrackSources({ station }, false, true, false);
    ASSERT_TRUE(pumpUntil([&] { return transport->getIsRecording(station); }));
    transport->setCurrentTrackSource(station, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return refCount(list) >= 1 && transport->getCurrentTrackRef() != nullptr; }));
    const auto first = refAt(list, 0);
    std::vector<float> heard;
    playInRealTime(8.0, heard);
    ASSERT_EQ(transport->getCurrentTrackRef().get(), first.get());
    ASSERT_GT(transport->getCurrentFrame(), 5 * deviceRate);
    transport->setPlayPos(transport->getCurrentFrame() - 5 * deviceRate);
    playInRealTime(2.0, heard);
    icecast.setTitle("/radio", "Artist Two - Song Two");
    playInRealTime(14.0, heard);

    ASSERT_GE(refCount(list), 2u);
    const auto second = refAt(list, 1);
    const auto firstMedia = first->getITrackMedia();
    const auto secondMedia = second->getITrackMedia();
    ASSERT_TRUE(firstMedia->getWritingHasFinished()) << "the first track was cut";
    const int64_t firstIn = firstMedia->getInSample();
    const int64_t firstOut = firstMedia->getOutSample();
    const int64_t secondIn = secondMedia->getInSample();
    ASSERT_GT(firstOut, firstIn);
    const double firstLength = secondsInto(firstOut, firstIn);
    ASSERT_FALSE(reports.current.empty());
    EXPECT_EQ(reports.current.back(), second.get()) << "the second track followed the first";
    bool sawSecond = false;
    for (const PositionReports::Position& position : reports.positions)
    {
        if (position.ref == first.get())
        {
            EXPECT_LE(secondsInto(position.frame, firstIn), firstLength + 0.5)
                << "first track of " << firstLength << " s";
        }
        else if (position.ref == second.get() && !sawSecond)
        {
            sawSecond = true;
            EXPECT_LE(secondsInto(position.frame, secondIn), 1.0) << "the second track is reported from its start";
            EXPECT_GE(secondsInto(position.frame, secondIn), -0.5);
        }
    }
    EXPECT_TRUE(sawSecond);
    for (const PositionReports::Prepared& p : reports.prepared)
        if (p.ref == first.get() && p.out > p.in)
        {
            EXPECT_EQ(p.in, firstIn);
            EXPECT_EQ(p.out, firstOut);
        }
    transport->removeTransportListener(&reports);
    stopRecording(station);
}

// A track the recorder still writes has no out point yet: a jump back lands that many seconds back, not at
// live. The source sends four times as fast as real time and the device plays at three times, so the
// listener stays behind live while the recording grows past 40 s in a few seconds.
TEST_F(TransportIcecastPositionsTest, AJumpBackOnATrackStillBeingRecordedLandsThatFarBack)
{
    IcecastServer::SourceInfo info;
    info.name = "Icecast FM";
    info.readRate = 4.0;
    icecast.startSource("/fast", fixture, info);
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = icecastStation(list, "/fast");
    ASSERT_NE(list, nullptr);
    library->startRecordingTrackSources({ station }, false, true, false);
    ASSERT_TRUE(pumpUntil([&] { return transport->getIsRecording(station); }));
    transport->setCurrentTrackSource(station, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return refCount(list) >= 1 && transport->getCurrentTrackRef() != nullptr; }));
    const auto growing = refAt(list, 0);
    std::vector<float> heard;
    const auto playAtThreeTimes = [&](double seconds) { playInRealTime(seconds, heard, 3.0); };
    const auto seconds = [&] { return static_cast<double>(transport->getCurrentFrame()) / deviceRate; };
    for (int i = 0; i < 60 && seconds() < 42.0; ++i)
        playAtThreeTimes(1.0);
    ASSERT_GE(seconds(), 42.0);
    ASSERT_EQ(transport->getCurrentTrackRef().get(), growing.get());
    ASSERT_FALSE(growing->getITrackMedia()->getWritingHasFinished());

    for (const int back : { 10, 30 })
    {
        SCOPED_TRACE(back);
        const double before = seconds();
        transport->jump(-back);
        // The stream reports a backward move at once; a buffer later the position is that of the new place.
        playAtThreeTimes(0.5);
        const double landed = seconds();
        EXPECT_NEAR(landed, before - back, 2.0) << "from " << before << " s";
        EXPECT_EQ(transport->getCurrentTrackRef().get(), growing.get());
    }
    // Past what has been written, a jump forward goes to live: the end of what is written.
    const double before = seconds();
    transport->jump(120);
    playAtThreeTimes(0.5);
    EXPECT_GT(seconds(), before + 30.0) << "from " << before << " s";
    EXPECT_EQ(transport->getCurrentTrackRef().get(), growing.get());
    stopRecording(station);
}

} // namespace
} // namespace oc::test
