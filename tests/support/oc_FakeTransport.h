/*
 * Records a small set of transport calls as text and otherwise behaves like a transport that is
 * permanently stopped. No call changes what the queries answer, so code that waits for a state
 * change after its own request will not see one. Tests compare the entries in calls, whose text
 * has to match exactly, parentheses included.
 */
#pragma once

// Header only: it needs the transport interface of the engine, which the support library does not link.

#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_ITransport.h"
#include "support/oc_EventLog.h"

#include <string>

namespace oc::test
{

// A transport that records the calls made on it, in order: "setPlay(false, false)", "stop()",
// "stopRecordingAllTrackSources()", "addTransportListener", "removeTransportListener".
class FakeTransport : public ITransport
{
public:
    // The listener is not kept, so it never receives a callback from this object; only the
    // registration shows in the log.
    void addTransportListener(TransportListener* listener, CallQueue& queue) override
    {
        calls.add("addTransportListener");
    }
    void removeTransportListener(TransportListener* listener) override { calls.add("removeTransportListener"); }
    void setPlay(bool play, bool flag) override
    {
        // The leading std::string is needed because two character pointers cannot be added. For
        // play true and flag false the entry reads "setPlay(true, false)". The stopped state is
        // still reported afterwards.
        calls.add(std::string("setPlay(") + (play ? "true" : "false") + ", " + (flag ? "true" : "false") + ")");
    }
    void stop() override { calls.add("stop()"); }
    void stopRecordingAllTrackSources() override { calls.add("stopRecordingAllTrackSources()"); }

    // The rest does nothing and answers false, null or zero.
    void close() override {}
    // None of the overloads leaves an entry, so a test cannot tell from calls that a source was
    // chosen.
    void setCurrentTrackSource(SourcePtr, RefPtr, int64_t, bool) override {}
    void setCurrentTrackSource(NodePtr, SourcePtr, RefPtr, int64_t, bool) override {}
    void setCurrentTrackSource(SourcePtr, RefPtr, int64_t, bool, bool, bool, bool) override {}
    void setCurrentTrackSource(NodePtr, SourcePtr, RefPtr, int64_t, bool, bool, bool, bool) override {}
    void setCurrentTrackRef(RefPtr, float, float, bool, int64_t, bool) override {}
    void playNext(bool) override {}
    bool canPlayNext() override { return false; }
    void playPrevious() override {}
    bool canPlayPrevious() override { return false; }
    void togglePlay(bool) override {}
    void toggleRecording() override {}
    void setPlayPos(int64_t) override {}
    void jump(int) override {}
    void jumpToLive() override {}
    bool canJumpToLive() override { return false; }
    bool canStop() override { return false; }
    bool canToggleRecording() override { return false; }
    bool canShowAddToPlaylist() override { return false; }
    bool canShowTrackActions() override { return false; }
    SourcePtr getCurrentTrackSource() override { return nullptr; }
    ReferenceCountedObjectPtr<TrackList> getCurrentTrackList() override { return nullptr; }
    RefPtr getCurrentTrackRef() override { return nullptr; }
    // Has to agree with getIsStopped below, the one yes-or-no query here that answers true.
    IStreamManager::State getCurrentStreamingState() override { return IStreamManager::Stopped; }
    bool getCurrentIsRadioStation() override { return false; }
    bool getCurrentIsPersonalRadio() override { return false; }
    bool getCurrentIsPlaylist() override { return false; }
    bool getCurrentIsAllTracks() override { return false; }
    bool getIsStopped() override { return true; }
    bool getIsLive() override { return false; }
    bool getIsRecording() override { return false; }
    bool getIsRecordingPaused() override { return false; }
    bool getIsSplitStream() override { return false; }
    bool getCanRecordAndSplit() override { return false; }
    bool getCanRecordContinuously() override { return false; }
    bool getIsTracksOnly() override { return false; }
    // The empty braces give a value-initialised result, the same for whichever source is asked
    // about.
    IStreamManager::ActiveTrackSource getStreamingState(SourcePtr) override { return {}; }
    bool getIsRecording(SourcePtr) override { return false; }
    void getRecordingFlags(SourcePtr, bool& recording, bool& paused, bool& background, bool& split) override
    {
        // Callers may pass uninitialised variables, so all four outputs must be written even
        // though there is nothing to report.
        recording = paused = background = split = false;
    }
    bool getIsSplitStream(SourcePtr) override { return false; }
    bool getIsBackgroundRecording(SourcePtr) override { return false; }
    void startRecordingTrackSources(std::vector<SourcePtr>, bool, bool) override {}
    // Unlike stopRecordingAllTrackSources, stopping a given list of sources is not recorded.
    void stopRecordingTrackSources(std::vector<SourcePtr>, bool) override {}
    int64_t getCurrentFrame() override { return 0; }
    // Position and length are both zero, so code that computes a fraction of the track must handle
    // a zero length.
    int64_t getLengthInFrames() override { return 0; }
    bool getPlaybackOnPlay() override { return false; }
    void startAudioDevice() override {}
    void stopAudioDevice() override {}
    void raiseBufferingChanged() override {}

    EventLog calls;
};

} // namespace oc::test
