// The transport among real parts: the library on a temporary "Orvane.db", the stream manager fed by the
// loopback ICY server, the mixer on the virtual output device and reachability through its settable source.
#include "oc_TransportRealPartsFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using TransportRealPartsTest = TransportRealPartsFixture;

// The library is told where playback stood before the transport is given the playlist, so the
// reference and frame checked later can only come from that stored resume point. The second half
// renders real audio and measures its level in windows of a tenth of a second.
TEST_F(TransportRealPartsTest, PlaylistPlaysTracksOnlyFromItsStoredReferenceWithAFadeIn)
{
    ReferenceCountedObjectPtr<OVPlaylist> stored;
    {
        // The inner scope ends the StoredSources object before the library is waited for; only the
        // playlist object lives on, to be matched with the library's own copy through own().
        StoredSources sources(databasePath());
        stored = sources.playlist("Tones");
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto playlist = own(ReferenceCountedObjectPtr<OVTrackSource>(stored.get()), &list);
    ASSERT_NE(list, nullptr);
    addTone(playlist, list, "First");
    addTone(playlist, list, "Second");
    const auto second = refTitled(list, "Second");
    ASSERT_NE(second, nullptr);
    // Puts the resume point on Second, deviceRate samples in, which is one second at the device's
    // rate. First stands ahead of it in the list, so a start from the top would be noticed. The
    // settle() lets the update finish before the transport looks for it.
    library->updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef>(second.get()), deviceRate, list);
    settle();

    // A null reference and position -1 name no starting place, so the transport has to fall back
    // on the stored one.
    transport->setCurrentTrackSource(playlist, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return !seen.eventsStartingWith("source Tones").empty(); }));
    EXPECT_EQ(transport->getCurrentTrackRef().get(), second.get());
    EXPECT_EQ(transport->getCurrentFrame(), deviceRate);
    EXPECT_TRUE(transport->getIsTracksOnly());
    EXPECT_FALSE(transport->getIsLive());
    // The first eight entries were logged by the registration of the listener, so the comparison
    // begins at the ninth. Only the next three are compared, in order, because more events may
    // already have followed them.
    const auto later = seen.events();
    const std::vector<std::string> afterRegistration(later.begin() + 8, later.end());
    ASSERT_GE(afterRegistration.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(afterRegistration.begin(), afterRegistration.begin() + 3),
              (std::vector<std::string> { "play true", "source Tones Second", "streaming" }));

    // Once the stream decodes, what is heard rises from silence over half a second. The audio callback
    // takes the new source over.
    mixer->waitForManagerThread();
    std::vector<float> heard;
    ReferenceCountedObjectPtr<AudioSourceImpl> source;
    // Every pass renders one more buffer into heard, including those from before the source
    // arrived. The recording can therefore begin with silence, which is skipped further down. Both
    // the source and its stream are checked for null, since the source may be there before its
    // stream is.
    ASSERT_TRUE(pumpUntil([&]
                          {
                              renderInto(heard);
                              source = dynamic_cast<AudioSourceImpl*>(mixer->currentSource().get());
                              return source != nullptr && source->getStream() != nullptr;
                          }));
    auto* stream = dynamic_cast<AudioStream2Impl*>(source->getStream().get());
    ASSERT_NE(stream, nullptr);
    // Rendering in manual mode can outrun the decoder, and a buffer rendered without decoded data
    // would put a gap in the tone and spoil the levels. Each pass therefore waits for two decoded
    // buffers, or for the end of the stream, before it renders. HasFatalFailure() also ends the
    // loop when a helper has failed.
    while (heard.size() < static_cast<size_t>(2 * deviceRate) && !HasFatalFailure())
    {
        ASSERT_TRUE(pumpUntil([&] { return stream->EOS() || stream->getDecodeAhead()->DecodedCount() >= 2; }));
        renderInto(heard);
    }
    // Silence ahead of the tone is made of exact zeros, so the first sample that differs marks the
    // start of the fade, and all windows are counted from there.
    size_t start = 0;
    while (start < heard.size() && heard[start] == 0.0f)
        ++start;
    const size_t tenth = deviceRate / 10;
    // The last window measured ends ten tenths after the start, so a full second must follow it;
    // otherwise rms() would be asked for samples beyond the recording.
    ASSERT_LT(start + 10 * tenth, heard.size());
    const double full = rms(heard, start + 8 * tenth, 2 * tenth);
    // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The window covers 0.8 to
    // 1.0 s after the start, well past the half second of fading.
    EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 0.05) << "the tone at full level after the fade";
    // With a linear rise over 0.5 s the gain goes from 0 to 0.2 in this window, an RMS of about
    // 0.12 of the full level, clearly under the limit of 0.3.
    EXPECT_LT(rms(heard, start, tenth), 0.3 * full) << "the first tenth of a second is faded in";
    // In the window from 0.3 to 0.4 s a linear gain runs from 0.6 to 0.8, about 0.7 of the full
    // level. Together with the check before it, this shows a gradual rise and not a late jump.
    EXPECT_GT(rms(heard, start + 3 * tenth, tenth), 0.3 * full);
    EXPECT_NEAR(rms(heard, start + 6 * tenth, tenth), full, 0.1 * full) << "full level once half a second passed";
}

// Two stations share one transport. The first is played without being recorded; the second is
// already recording when it becomes current, and must stay so while the first one is stopped.
TEST_F(TransportRealPartsTest, UnrecordedStationPlaysLiveAndARecordedOneKeepsRecording)
{
    const auto storedLive = storedStation("Live FM", 31);
    const auto storedRecorded = storedStation("Kept FM", 32);
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> liveList;
    const auto live = own(ReferenceCountedObjectPtr<OVTrackSource>(storedLive.get()), &liveList);
    ReferenceCountedObjectPtr<TrackList> keptList;
    const auto kept = own(ReferenceCountedObjectPtr<OVTrackSource>(storedRecorded.get()), &keptList);
    // Both stations get their stream address before either is started, because starting one
    // without a stream would not reach the server.
    streamFromServer(live);
    streamFromServer(kept);

    transport->setCurrentTrackSource(live, nullptr, -1, true);
    ASSERT_TRUE(recordArrived(live));
    ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == live; }));
    EXPECT_TRUE(transport->getStreamingState(live).live);
    EXPECT_TRUE(transport->getIsLive());
    EXPECT_FALSE(transport->getIsRecording());
    // The flags start out as the opposite of what is expected: recording is true where false must
    // come back, and split is the negated transport value. A call that left them untouched would
    // fail the checks.
    bool recording = true, paused = true, background = true, split = !transport->getIsSplitStream();
    transport->getRecordingFlags(live, recording, paused, background, split);
    EXPECT_FALSE(recording);
    EXPECT_EQ(split, transport->getIsSplitStream()) << "the current live station's split is the transport's";

    // Starts the recording while the live station is still current. Waiting for it here makes sure
    // that the switch below meets a running recording instead of starting one.
    library->startRecordingTrackSources({ kept }, false, true, false);
    ASSERT_TRUE(pumpUntil([&] { return transport->getIsRecording(kept); }));
    transport->setCurrentTrackSource(kept, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == kept; }));
    ASSERT_TRUE(pumpUntil([&] { return transport->getIsRecording(); }));
    EXPECT_FALSE(transport->getIsLive());
    EXPECT_FALSE(transport->getStreamingState(kept).live);
    // A null trackSource in the answer means that no streaming state is held for the station any
    // more. It is polled because the stop takes effect some time after the switch.
    EXPECT_TRUE(pumpUntil([&] { return transport->getStreamingState(live).trackSource == nullptr; }))
        << "the live station stopped when another source played";
}

// The same call is made twice and the second must leave no trace, so the event count is taken only
// after the first call has settled; a late event of the first would otherwise be blamed on the
// second.
TEST_F(TransportRealPartsTest, SameSourceWithTheSameFlagsSendsNothing)
{
    ReferenceCountedObjectPtr<OVPlaylist> stored;
    {
        StoredSources sources(databasePath());
        stored = sources.playlist("Again");
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto playlist = own(ReferenceCountedObjectPtr<OVTrackSource>(stored.get()), &list);
    addTone(playlist, list, "Only");
    transport->setCurrentTrackSource(playlist, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return !seen.eventsStartingWith("source Again").empty(); }));
    settle();
    const size_t before = seen.events().size();
    // This is 1 or 0 for whether the mixer has a current source, not a number of calls. The last
    // check therefore shows that the source is neither dropped nor newly set by the repeated call.
    const size_t mixerCalls = mixer->currentSource() != nullptr ? 1 : 0;
    transport->setCurrentTrackSource(playlist, nullptr, -1, true);
    // An absence is being tested, so there is no event to wait for; settling twice gives a wrongly
    // sent one time to show up.
    settle();
    settle();
    EXPECT_EQ(seen.events().size(), before);
    EXPECT_EQ(mixer->currentSource() != nullptr ? 1u : 0u, mixerCalls);
}

// The reference handed over belongs to the list of a station while a playlist is current. The
// transport has to find the owner through the reference and switch to it without going live.
TEST_F(TransportRealPartsTest, ReferenceOfAnotherSourceSwitchesToItsOwnerTracksOnly)
{
    ReferenceCountedObjectPtr<OVPlaylist> storedPlaylist;
    {
        StoredSources sources(databasePath());
        storedPlaylist = sources.playlist("Here");
    }
    const auto storedOther = storedStation("There FM", 39);
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> hereList, thereList;
    const auto here = own(ReferenceCountedObjectPtr<OVTrackSource>(storedPlaylist.get()), &hereList);
    const auto there = own(ReferenceCountedObjectPtr<OVTrackSource>(storedOther.get()), &thereList);
    addTone(here, hereList, "HereTone");
    addTone(there, thereList, "ThereTone");
    const auto thereRef = refTitled(thereList, "ThereTone");
    ASSERT_NE(thereRef, nullptr);
    transport->setCurrentTrackSource(here, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == here; }));

    // The 4410 is the start frame. This test renders no buffers, so the position does not advance
    // and can be compared exactly below.
    transport->setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef>(thereRef.get()), 0.5f, 0.0f, true, 4410, false);
    ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == there; }));
    EXPECT_TRUE(transport->getIsTracksOnly());
    EXPECT_FALSE(transport->getIsLive());
    EXPECT_EQ(transport->getCurrentTrackRef().get(), thereRef.get());
    EXPECT_EQ(transport->getCurrentFrame(), 4410);
    EXPECT_TRUE(seen.eventsStartingWith("info ").empty());
    // The log also holds the event of the first source, so the last entry is the one that
    // describes the switch; it names the new source and the reference together.
    EXPECT_EQ(seen.eventsStartingWith("source ").back(), "source There FM ThereTone");
}

// Resuming shows the station as the current source without playing it: the event that names it
// arrives, yet the transport stays stopped, has nothing to stop, and the output is silent.
TEST_F(TransportRealPartsTest, SourceResumedAtStartUpIsNamedStoppedAndSilent)
{
    const auto stored = storedStation("Morning FM", 33);
    ASSERT_TRUE(waitForLoaded());
    library->resumeTrackSource(stored->getID(), stored->getKind(), false);
    ASSERT_TRUE(pumpUntil([&] { return !seen.eventsStartingWith("source Morning FM").empty(); }));
    EXPECT_TRUE(transport->getIsStopped());
    EXPECT_FALSE(transport->canStop());
    ASSERT_NE(transport->getCurrentTrackSource(), nullptr);
    // The stored object did not go through own(), so the current source is compared with it by id
    // and not by pointer.
    EXPECT_EQ(transport->getCurrentTrackSource()->getID(), stored->getID());
    // Lets the mixer finish what it was given before rendering, so that silence is not merely due
    // to a source still on its way. An RMS of exactly 0.0 needs every sample to be zero.
    mixer->waitForManagerThread();
    const auto heard = renderLeft(20);
    EXPECT_EQ(rms(heard, 0, heard.size()), 0.0);
    EXPECT_TRUE(seen.eventsStartingWith("info ").empty());
}

// Neither source has a track or station to play. Each must show one text of its own and cause one
// stop, and the running totals of both are waited for after each start.
TEST_F(TransportRealPartsTest, EmptySourcesShowTheirTextsAndStop)
{
    ReferenceCountedObjectPtr<OVPlaylist> storedPlaylist;
    ReferenceCountedObjectPtr<OVPersonalRadio> storedPersonal;
    {
        StoredSources sources(databasePath());
        storedPlaylist = sources.playlist("Empty");
        storedPersonal = sources.personalRadio("Nobody");
    }
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> playlistList;
    const auto playlist = own(ReferenceCountedObjectPtr<OVTrackSource>(storedPlaylist.get()), &playlistList);
    ReferenceCountedObjectPtr<TrackList> personalList;
    const auto personal = own(ReferenceCountedObjectPtr<OVTrackSource>(storedPersonal.get()), &personalList);

    transport->setCurrentTrackSource(playlist, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return infoCount() == 1 && transport->stopCount() == 1; }));
    transport->setCurrentTrackSource(personal, nullptr, -1, true, false, false, true);
    ASSERT_TRUE(pumpUntil([&] { return infoCount() == 2 && transport->stopCount() == 2; }));
    EXPECT_EQ(seen.eventsStartingWith("info "),
              (std::vector<std::string> { info("No Tracks", "Empty Playlist Desc"),
                                          info("Empty Station List", "Empty Station List Desc") }));
    // The info() helper takes text keys. Spelling the title out here pins the wording that the key
    // "No Tracks" yields, which the comparison by keys cannot show.
    EXPECT_EQ(seen.eventsStartingWith("info ")[0], "info No tracks for playback | " +
                                                       Resources::Translate("Empty Playlist Desc"));
}

TEST_F(TransportRealPartsTest, RecordingModeOffGivesTheSetToOffTexts)
{
    const auto storedStationObject = storedStation("Mode FM", 35);
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedStationObject.get()), &list);
    streamFromServer(station);
    // The mode must be set before the station is started. It is reached through a static call and
    // not through the fixture, so it is put back to 0 at the end for the tests that follow in the
    // same process.
    Options::RecordingMode(2);
    transport->setCurrentTrackSource(station, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return infoCount() == 1 && transport->stopCount() == 1; }));
    EXPECT_EQ(seen.eventsStartingWith("info ").back(),
              info("Start Radio Can't stream", "Start Recording Disabled Desc"));
    EXPECT_NE(seen.eventsStartingWith("info ").back().find("is set to off"), std::string::npos);
    Options::RecordingMode(0);
}

// The station goes from live to recording and back, with the split setting remembered at the start
// and expected unchanged after each toggle.
TEST_F(TransportRealPartsTest, ToggleRecordsALiveStationFromNowAndBackToLive)
{
    const auto storedStationObject = storedStation("Toggle FM", 36);
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedStationObject.get()), &list);
    streamFromServer(station);
    transport->setCurrentTrackSource(station, nullptr, -1, true);
    ASSERT_TRUE(pumpUntil([&] { return transport->getCurrentTrackSource() == station && transport->getIsLive(); }));
    ASSERT_TRUE(recordArrived(station));
    const bool split = transport->getIsSplitStream();

    transport->toggleRecording();
    // Both conditions are waited for together, since the transport must not count as live and
    // recording at once when the toggle is complete.
    ASSERT_TRUE(pumpUntil([&] { return transport->getIsRecording() && !transport->getIsLive(); }));
    EXPECT_EQ(transport->getIsSplitStream(), split);
    EXPECT_FALSE(transport->getStreamingState(station).live);

    transport->toggleRecording();
    ASSERT_TRUE(pumpUntil([&] { return transport->getStreamingState(station).live; }));
    EXPECT_TRUE(transport->getIsLive());
    EXPECT_FALSE(transport->getIsRecording());
    EXPECT_EQ(transport->getIsSplitStream(), split);
}

// The second argument of stopRecordingTrackSources decides the outcome: with true the recording
// carries on in the background, with false it ends. No source is ever made current here.
TEST_F(TransportRealPartsTest, StoppingWithKeepBackgroundLeavesABackgroundRecording)
{
    const auto storedStationObject = storedStation("Background FM", 37);
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedStationObject.get()), &list);
    streamFromServer(station);
    transport->startRecordingTrackSources({ station }, true, true);
    ASSERT_TRUE(pumpUntil([&] { return transport->getIsBackgroundRecording(station); }));
    EXPECT_TRUE(transport->getIsRecording(station));
    EXPECT_EQ(transport->getCurrentTrackSource(), nullptr) << "another source's recording changes nothing current";

    transport->stopRecordingTrackSources({ station }, true);
    settle();
    ASSERT_TRUE(recordArrived(station));
    // The source deleted here is a newly made Radio and not the station, so the station's
    // recording has to outlast this call too.
    manager->deleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(Radio::New().get()));
    settle();
    gui.flush();
    EXPECT_TRUE(transport->getIsRecording(station)) << "the background recording keeps running";

    transport->stopRecordingTrackSources({ station }, false);
    EXPECT_TRUE(pumpUntil([&] { return transport->getStreamingState(station).trackSource == nullptr; }));
    // Once the station's state has gone, asking for it is still allowed and answers Stopped.
    EXPECT_EQ(transport->getStreamingState(station).state, IStreamManager::Stopped);
}

// No event of the library, the mixer or the stream manager reaches a closed transport, nor a released one.
TEST_F(TransportRealPartsTest, AfterCloseOrReleaseNoEventReachesTheTransport)
{
    const auto storedStationObject = storedStation("After FM", 38);
    ASSERT_TRUE(waitForLoaded());
    ReferenceCountedObjectPtr<TrackList> list;
    const auto station = own(ReferenceCountedObjectPtr<OVTrackSource>(storedStationObject.get()), &list);
    streamFromServer(station);

    // This listener is attached to the manager itself, past the transport, so it can prove that
    // the station really produced records while the transport heard nothing.
    manager->addListener(&records, gui);
    ReferenceCountedObjectPtr<StopLoggingTransport> released(
        new StopLoggingTransport(gui, *library, *mixer, *manager, *environment, *pool));
    // Drops the second transport without calling close() on it first, so the release path is
    // covered as well as the explicit close below.
    released = nullptr;

    transport->removeTransportListener(&seen);
    transport->close();
    // Runs the calls still queued from before the close, so that they cannot be mixed up with
    // those the next lines cause.
    gui.flush();
    library->setActive(ReferenceCountedObjectPtr<IOVNode>(OVNode::New(station).get()), station, nullptr, -1, true,
                       false, true, false);
    library->startRecordingTrackSources({ station }, true, false, false);
    mixer->SetPlay(true);
    mixer->SetVolume(0.5f, false);
    mixer->waitForManagerThread();
    settle();
    // The unchanged answers below would prove nothing if no event had occurred. These two waits
    // confirm that the library announced the activation and that records arrived; the flush then
    // delivers what is still queued.
    ASSERT_TRUE(events.waitForCount("onLibraryTrackSourceActivated", 1));
    ASSERT_TRUE(pumpUntil([&] { return records.has(station); }));
    gui.flush();
    EXPECT_EQ(transport->getCurrentTrackSource(), nullptr);
    EXPECT_EQ(transport->getStreamingState(station).trackSource, nullptr);
    // The mixer was set to play above, so a transport still listening would report true here.
    EXPECT_FALSE(transport->getPlaybackOnPlay());
    manager->removeListener(&records);
}

} // namespace
} // namespace oc::test
