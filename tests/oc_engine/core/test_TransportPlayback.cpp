// Moving through a playlist among real parts: the library on a temporary "Orvane.db", the stream manager, the
// mixer on the virtual output device in manual mode, which renders the seconds at once.
#include "oc_TransportRealPartsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

class TransportPlaybackTest : public TransportRealPartsFixture
{
protected:
    void renderOneBuffer()
    {
        std::vector<float> ignored;
        renderInto(ignored);
    }

    std::string storedCurrentRef(const ReferenceCountedObjectPtr<TrackList>& list) const
    {
        std::string id = "none";
        query(databasePath(),
              "SELECT CurrentTrackRefID FROM TrackList WHERE TrackListID = " + std::to_string(list->getTrackListID()),
              "", [&](sqlite3_stmt* statement) { id = std::to_string(sqlite3_column_int64(statement, 0)); });
        return id;
    }
};

// Renders until the condition holds, pacing each buffer on the decode of the current stream.
#define RENDER_UNTIL(condition) ASSERT_TRUE(pumpUntil([&] { renderOneBuffer(); return (condition); }, std::chrono::seconds(20)))

TEST_F(TransportPlaybackTest, AJumpPastTheEndMovesOnToTheNextAndTheStoredResumePointFollows)
{
    ReferenceCountedObjectPtr<OVPlaylist> stored;
    {
        StoredSources sources(databasePath());
        stored = sources.playlist("Tones");
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto playlist = own(ReferenceCountedObjectPtr<OVTrackSource>(stored.get()), &list);
    ASSERT_NE(list, nullptr);
    addTone(playlist, list, "First");
    addTone(playlist, list, "Second");
    const auto first = refTitled(list, "First");
    const auto second = refTitled(list, "Second");
    // The recorder's out points: the tones have content.
    first->getITrackMedia()->setOutSample(6 * deviceRate);
    second->getITrackMedia()->setOutSample(6 * deviceRate);
    library->updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef>(first.get()), 0, list);
    settle();

    transport->setCurrentTrackSource(playlist, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return !seen.eventsStartingWith("source Tones").empty(); }));
    // The mixer confirms First and is handed Second as its next.
    RENDER_UNTIL(!seen.eventsStartingWith("next Tones First Second").empty());
    RENDER_UNTIL(!seen.eventsStartingWith("prepared First").empty());
    EXPECT_TRUE(transport->canPlayNext());
    EXPECT_FALSE(transport->canPlayPrevious());

    // A jump beyond the out point: the end, and the mixer goes on to Second, whose next is First again.
    // Fast rendering may already have played both tones round once, so only what follows the jump counts.
    const size_t beforeJump = seen.events().size();
    transport->jump(30);
    RENDER_UNTIL(transport->getCurrentTrackRef().get() == second.get());
    RENDER_UNTIL(!seen.eventsAfter(beforeJump, "next Tones Second First").empty());
    EXPECT_TRUE(transport->canPlayPrevious());
    // The stored resume point follows the playing reference.
    RENDER_UNTIL(!seen.eventsAfter(beforeJump, "pos Second").empty());
    EXPECT_TRUE(eventually([&] { return storedCurrentRef(list) == std::to_string(second->getTrackRefID()); }));
}

TEST_F(TransportPlaybackTest, PausedPlaybackIsSilentAndPlayResumesIt)
{
    ReferenceCountedObjectPtr<OVPlaylist> stored;
    {
        StoredSources sources(databasePath());
        stored = sources.playlist("Pause");
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto playlist = own(ReferenceCountedObjectPtr<OVTrackSource>(stored.get()), &list);
    addTone(playlist, list, "Only");
    transport->setCurrentTrackSource(playlist, nullptr, -1, true);
    RENDER_UNTIL(transport->getCurrentFrame() >= deviceRate);

    transport->togglePlay(false);
    RENDER_UNTIL(!transport->getPlaybackOnPlay());
    std::vector<float> paused;
    for (int i = 0; i < 40; ++i)
        renderInto(paused);
    EXPECT_LT(rms(paused, paused.size() / 2, paused.size() / 2), 1e-4) << "silent while paused";

    transport->togglePlay(false);
    RENDER_UNTIL(transport->getPlaybackOnPlay());
    std::vector<float> resumed;
    for (int i = 0; i < 80; ++i)
        renderInto(resumed);
    EXPECT_GT(rms(resumed, resumed.size() / 2, resumed.size() / 2), 0.1) << "heard again";
}

// A station recorded from the loopback ICY server with an empty list: its first recording becomes current
// as soon as its reference is added, and it is heard.
TEST_F(TransportPlaybackTest, TheFirstReferenceOfANewRecordingBecomesCurrentAndIsHeard)
{
    ReferenceCountedObjectPtr<Radio> storedObject;
    {
        StoredSources stored(databasePath());
        storedObject = stored.station("New FM", 41, true);
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedObject.get()), &list);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), 0);
    auto* radio = dynamic_cast<Radio*>(station.get());
    ASSERT_NE(radio, nullptr);
    // An endless tone made by ffmpeg, paced as a 128 kbit/s station.
    const std::filesystem::path tone = home.home() / "tone.mp3";
    ffmpeg({ "-f", "lavfi", "-i", "aevalsrc=sin(2*PI*440*t)*0.5|sin(2*PI*440*t)*0.5:s=44100:d=30", "-c:a",
             "libmp3lame", "-b:a", "128k", "-write_xing", "0", "-id3v2_version", "0", tone.string() });
    IcyStream toneStream;
    toneStream.metaInt = 0;
    toneStream.audio = readFileBytes(tone);
    server.icyStream("/tone", toneStream);
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/tone"));
    radio->Streams(streams);

    transport->setCurrentTrackSource(station, nullptr, -1, true, false, false, true);
    ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == station && transport->getIsRecording(); }));
    RENDER_UNTIL(transport->getCurrentTrackRef() != nullptr);
    EXPECT_EQ(transport->getCurrentTrackRef()->getITrackList().get(), static_cast<ITrackList*>(list.get()));
    RENDER_UNTIL(!seen.eventsStartingWith("ref New FM").empty());
    std::vector<float> heard;
    ASSERT_TRUE(pumpUntil([&] {
        renderInto(heard);
        return heard.size() > static_cast<size_t>(deviceRate) && rms(heard, heard.size() - deviceRate / 10, deviceRate / 10) > 0.01;
    })) << "the recording is heard";
}

// A station whose AAC frames change rate after the first ones (as HE-AAC shows its rate only in its decoded
// frames): its recording is stored and heard at the rate of the frames that follow.
TEST_F(TransportPlaybackTest, AnAacStationWhoseRateShowsOnlyInItsFramesIsRecordedAndHeardAtThatRate)
{
    ReferenceCountedObjectPtr<Radio> storedObject;
    {
        StoredSources stored(databasePath());
        storedObject = stored.station("Plus FM", 42, true);
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedObject.get()), &list);
    auto* radio = dynamic_cast<Radio*>(station.get());
    ASSERT_NE(radio, nullptr);
    const std::filesystem::path first = home.home() / "24.aac";
    const std::filesystem::path rest = home.home() / "48.aac";
    const std::string tone = "aevalsrc=sin(2*PI*440*t)*0.5|sin(2*PI*440*t)*0.5:s=48000:d=";
    ffmpeg({ "-f", "lavfi", "-i", tone + "1", "-ar", "24000", "-c:a", "aac", "-b:a", "64k", "-f", "adts",
             first.string() });
    ffmpeg({ "-f", "lavfi", "-i", tone + "30", "-ar", "48000", "-c:a", "aac", "-b:a", "128k", "-f", "adts",
             rest.string() });
    // The first four ADTS frames at 24 kHz, then 48 kHz.
    const std::string firstBytes = readFileBytes(first);
    size_t cut = 0;
    for (int frame = 0; frame < 4; ++frame)
    {
        const auto* b = reinterpret_cast<const unsigned char*>(firstBytes.data() + cut);
        cut += (size_t(b[3] & 0x03) << 11) | (size_t(b[4]) << 3) | (b[5] >> 5);
    }
    IcyStream aacStream;
    aacStream.metaInt = 0;
    aacStream.contentType = "audio/aacp";
    aacStream.bytesPerSecond = 20000;
    aacStream.audio = firstBytes.substr(0, cut) + readFileBytes(rest);
    server.icyStream("/plus", aacStream);
    std::vector<RadioStream> streams(1);
    streams[0].Url(server.url("/plus"));
    radio->Streams(streams);

    transport->setCurrentTrackSource(station, nullptr, -1, true, false, false, true);
    ASSERT_TRUE(
        pumpUntil([&] { return transport->getCurrentTrackSource() == station && transport->getIsRecording(); }));
    RENDER_UNTIL(transport->getCurrentTrackRef() != nullptr &&
                 transport->getCurrentTrackRef()->getITrackMedia() != nullptr &&
                 transport->getCurrentTrackRef()->getITrackMedia()->getSampleRate() > 0);
    EXPECT_EQ(transport->getCurrentTrackRef()->getITrackMedia()->getSampleRate(), 48000);
    std::vector<float> heard;
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            renderInto(heard);
            return heard.size() > static_cast<size_t>(deviceRate) &&
                   rms(heard, heard.size() - deviceRate / 10, deviceRate / 10) > 0.01;
        }))
        << "the recording is heard";
}

} // namespace
} // namespace oc::test
