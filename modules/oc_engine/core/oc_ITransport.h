/*
 * Lets views and the sleep timer drive playback and recording: commands go in through the abstract
 * methods, and the outcome comes back as events on the listener's call queue. Queries without an
 * argument answer for the current source, while the overloads taking a source answer for the one
 * passed, so a view can ask about a recording that is not being played. Streaming states and
 * records are the stream manager's own types, which is why its header is included here. Positions
 * and lengths are counted in frames, but jump takes seconds.
 */
#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_services/providers/oc_ISleepTimerTransport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

// Declared only: code that uses the track list returned below must include its header itself.
class CallQueue;
class TrackList;

// Playback control: the current track source and reference and the play state. setPlay, stop and
// stopRecordingAllTrackSources come from ISleepTimerTransport, as which the sleep timer below the engine
// sees it.
class ITransport : public ISleepTimerTransport
{
public:
    using SourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;
    using RefPtr = ReferenceCountedObjectPtr<ITrackRef>;

    // Each event is posted to the call queue the listener registered with.
    class TransportListener
    {
    public:
        // The events have empty bodies, so a listener overrides just those it needs.
        virtual void onTransportCurrentTrackSourceChanged(SourcePtr source, RefPtr ref) {}
        virtual void onTransportCurrentTrackRefChanged(SourcePtr source, RefPtr ref) {}
        virtual void onTransportNextTrackRefChanged(SourcePtr source, RefPtr ref, RefPtr next) {}
        virtual void onTransportStreamingStateChanged() {}
        virtual void onTransportPlayChanged(bool playing) {}
        virtual void onTransportPlayPosChanged(RefPtr ref, int64_t frame) {}
        // Positions here are in frames; the sample rate turns them into time, for example 441000
        // frames at 44100 per second are 10 seconds.
        virtual void onTransportTrackRefPrepared(RefPtr ref, int64_t inSample, int64_t outSample,
                                                 int64_t lengthInFrames, long sampleRate)
        {
        }
        virtual void onTransportBufferingChanged(bool buffering) {}
        // Both texts are translated.
        virtual void onTransportShowInfo(std::string title, std::string description) {}

    protected:
        // Protected and not virtual: nobody can delete a listener through this type, so it stays
        // owned by whoever registered it.
        ~TransportListener() = default;
    };

    ~ITransport() override = default;

    // Posts the new listener alone the current source and reference, the play state and the other current values.
    virtual void addTransportListener(TransportListener* listener, CallQueue& queue) = 0;
    // Registration holds a plain pointer, so a listener has to be removed before it is destroyed.
    virtual void removeTransportListener(TransportListener* listener) = 0;
    virtual void close() = 0;

    // Frame -1: no position; the largest int64: the end of the media.
    virtual void setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play) = 0;
    // The four overloads differ in their number of arguments (4, 5, 7 and 8), which is how a call
    // picks one; those with a node take it first.
    virtual void setCurrentTrackSource(NodePtr node, SourcePtr source, RefPtr ref, int64_t frame, bool play) = 0;
    // The flags come as tracksOnly, live, split, whereas IStreamManager::addActiveTrackSource
    // takes live, splitStream, tracksOnly. All are bool, so the compiler accepts a wrong order.
    virtual void setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play, bool tracksOnly,
                                       bool live, bool split) = 0;
    virtual void setCurrentTrackSource(NodePtr node, SourcePtr source, RefPtr ref, int64_t frame, bool play,
                                       bool tracksOnly, bool live, bool split) = 0;
    // Here play comes before frame, the reverse of setCurrentTrackSource; bool and int64_t convert
    // into each other silently, so check the order in calls.
    virtual void setCurrentTrackRef(RefPtr ref, float fadeIn, float fadeOut, bool play, int64_t frame,
                                    bool atEnd) = 0;
    virtual void playNext(bool wrapToFirst) = 0;
    virtual bool canPlayNext() = 0;
    virtual void playPrevious() = 0;
    virtual bool canPlayPrevious() = 0;
    virtual void togglePlay(bool keepStreamOnPause) = 0;
    virtual void toggleRecording() = 0;
    virtual void setPlayPos(int64_t frame) = 0;
    // In seconds, unlike setPlayPos, which takes a frame.
    virtual void jump(int seconds) = 0;
    virtual void jumpToLive() = 0;
    virtual bool canJumpToLive() = 0;
    virtual bool canStop() = 0;
    virtual bool canToggleRecording() = 0;
    virtual bool canShowAddToPlaylist() = 0;
    virtual bool canShowTrackActions() = 0;
    virtual SourcePtr getCurrentTrackSource() = 0;
    virtual ReferenceCountedObjectPtr<TrackList> getCurrentTrackList() = 0;
    // Safe on any thread.
    virtual RefPtr getCurrentTrackRef() = 0;
    virtual IStreamManager::State getCurrentStreamingState() = 0;
    virtual bool getCurrentIsRadioStation() = 0;
    virtual bool getCurrentIsPersonalRadio() = 0;
    virtual bool getCurrentIsPlaylist() = 0;
    virtual bool getCurrentIsAllTracks() = 0;
    virtual bool getIsStopped() = 0;
    virtual bool getIsLive() = 0;
    virtual bool getIsRecording() = 0;
    virtual bool getIsRecordingPaused() = 0;
    virtual bool getIsSplitStream() = 0;
    virtual bool getCanRecordAndSplit() = 0;
    virtual bool getCanRecordContinuously() = 0;
    virtual bool getIsTracksOnly() = 0;
    // Returned by value: the flags and the state are a copy that does not follow later changes,
    // though its pointers still refer to the shared objects.
    virtual IStreamManager::ActiveTrackSource getStreamingState(SourcePtr source) = 0;
    virtual bool getIsRecording(SourcePtr source) = 0;
    // Fills four flags of one source in a single call; the results come back through the reference
    // parameters.
    virtual void getRecordingFlags(SourcePtr source, bool& recording, bool& paused, bool& background,
                                   bool& split) = 0;
    virtual bool getIsSplitStream(SourcePtr source) = 0;
    virtual bool getIsBackgroundRecording(SourcePtr source) = 0;
    virtual void startRecordingTrackSources(std::vector<SourcePtr> sources, bool split, bool background) = 0;
    virtual void stopRecordingTrackSources(std::vector<SourcePtr> sources, bool keepBackground) = 0;
    virtual int64_t getCurrentFrame() = 0;
    virtual int64_t getLengthInFrames() = 0;
    virtual bool getPlaybackOnPlay() = 0;
    virtual void startAudioDevice() = 0;
    virtual void stopAudioDevice() = 0;
    // Stops the buffering timer and posts the current buffering flag.
    virtual void raiseBufferingChanged() = 0;
};

} // namespace oc
