/*
 * Lets a test play the part of the engine towards the user interface. The test sets flags and
 * calls a report method; the notice is queued for the registered listeners and runs when their
 * queue is processed, and the code under test then reads the current state back through the
 * getters. Requests in the other direction change no playback state but are kept as text lines, as
 * structs or as seek pairs for the test to compare. The core owns one transport and one mixer and
 * exposes both with their concrete types, so a test drives the same objects that the code under
 * test receives.
 */
#pragma once

// A transport that posts its notices to the listeners it was given and records what is asked of it, a
// mixer that records its seeks, and an engine root that hands both out.
#include "oc_basics/events/oc_Listeners.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_FakeTransport.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

// Commands and state are kept apart: togglePlay() or setCurrentTrackSource() leaves a record but
// alters neither the flags nor the current source. A test that wants a reaction has to report it
// itself.
class PostingTransport : public FakeTransport
{
public:
    void addTransportListener(TransportListener* listener, CallQueue& queue) override
    {
        // Registration goes to both the base class, which keeps its own record, and the list here,
        // which delivers the notices. Removal has to do the same, or a closed listener would still
        // be sent notices.
        FakeTransport::addTransportListener(listener, queue);
        listeners.add(listener, queue);
    }
    void removeTransportListener(TransportListener* listener) override
    {
        FakeTransport::removeTransportListener(listener);
        listeners.remove(listener);
    }
    void setCurrentTrackRef(RefPtr ref, float fadeIn, float fadeOut, bool play, int64_t frame, bool atEnd) override
    {
        // These calls go into their own list instead of the text log, because the reference and
        // the fades are easier to compare as values. The current reference stays as it was.
        trackRefCalls.push_back({ ref, fadeIn, fadeOut, play, frame, atEnd });
    }
    RefPtr getCurrentTrackRef() override { return currentRef; }
    SourcePtr getCurrentTrackSource() override { return currentSource; }
    void togglePlay(bool keep) override { calls.add(std::string("togglePlay(") + (keep ? "true" : "false") + ")"); }
    void toggleRecording() override { calls.add("toggleRecording()"); }
    void playNext(bool wrap) override { calls.add(std::string("playNext(") + (wrap ? "true" : "false") + ")"); }
    void playPrevious() override { calls.add("playPrevious()"); }
    void jump(int seconds) override { calls.add("jump(" + std::to_string(seconds) + ")"); }
    void jumpToLive() override { calls.add("jumpToLive()"); }
    // The answers come straight from the flags, which start as false, so a test has to switch on
    // what it needs. A change is seen at the next query, but listeners hear of it only when
    // something is reported.
    bool canStop() override { return flags.canStop; }
    bool canPlayNext() override { return flags.canPlayNext; }
    bool canPlayPrevious() override { return flags.canPlayPrevious; }
    bool canToggleRecording() override { return flags.canToggleRecording; }
    bool canJumpToLive() override { return flags.canJumpToLive; }
    bool canShowTrackActions() override { return flags.canShowTrackActions; }
    bool getIsRecording() override { return flags.recording; }
    bool getIsRecordingPaused() override { return flags.paused; }
    bool getIsSplitStream() override { return flags.split; }
    bool getIsStopped() override { return flags.stopped; }
    bool getIsLive() override { return flags.live; }
    bool getCurrentIsRadioStation() override { return flags.station; }
    bool getCurrentIsPersonalRadio() override { return flags.personalRadio; }
    IStreamManager::State getCurrentStreamingState() override { return flags.state; }
    bool getIsBackgroundRecording(SourcePtr) override { return flags.background; }
    // The source is ignored: whichever one is asked about gets the same four flags.
    void getRecordingFlags(SourcePtr, bool& recording, bool& paused, bool& background, bool& split) override
    {
        recording = flags.recording;
        paused = flags.paused;
        background = flags.background;
        split = flags.split;
    }
    // A fixed, easily recognised frame, so a test can see whether a caller passed the current
    // position on.
    int64_t getCurrentFrame() override { return 4242; }
    // Writes the four switches as one group of digits in the order play, tracksOnly, live, split.
    // A station "Alpha FM" without a reference, at frame 0 and with just play set, gives
    // "setCurrentTrackSource(Alpha FM, no ref, 0, 1000)"; a null source is written as "-".
    void setCurrentTrackSource(SourcePtr source, RefPtr ref, int64_t frame, bool play, bool tracksOnly, bool live,
                               bool split) override
    {
        calls.add("setCurrentTrackSource(" + std::string(source != nullptr ? source->getName() : "-") + ", " +
                  (ref != nullptr ? "ref" : "no ref") + ", " + std::to_string(frame) + ", " + (play ? "1" : "0") +
                  (tracksOnly ? "1" : "0") + (live ? "1" : "0") + (split ? "1" : "0") + ")");
    }
    // Logs the number of sources, not which ones, followed by the split and background digits: two
    // sources with split alone give "startRecordingTrackSources(2, 10)".
    void startRecordingTrackSources(std::vector<SourcePtr> sources, bool split, bool background) override
    {
        calls.add("startRecordingTrackSources(" + std::to_string(sources.size()) + ", " + (split ? "1" : "0") +
                  (background ? "1" : "0") + ")");
    }
    void stopRecordingTrackSources(std::vector<SourcePtr> sources, bool keep) override
    {
        calls.add("stopRecordingTrackSources(" + std::to_string(sources.size()) + ", " + (keep ? "1" : "0") + ")");
    }

    struct Flags
    {
        bool canStop = false, canPlayNext = false, canPlayPrevious = false, canToggleRecording = false,
             canJumpToLive = false, canShowTrackActions = false;
        bool recording = false, paused = false, split = false, stopped = false, live = false, background = false;
        bool station = false, personalRadio = false;
        IStreamManager::State state = IStreamManager::Stopped;
    } flags;
    SourcePtr currentSource;

    // The source is stored before the notice is queued, so a listener that asks back finds the new
    // one. After two reports in a row the getter already returns the second source while the first
    // notice is being delivered. The reference travels in the notice alone; getCurrentTrackRef()
    // keeps its old value.
    void reportSource(SourcePtr source, RefPtr ref)
    {
        currentSource = source;
        listeners.queue(&TransportListener::onTransportCurrentTrackSourceChanged, source, ref);
    }
    // Nothing is stored here, so the playing state exists only in the notice.
    void reportPlay(bool playing) { listeners.queue(&TransportListener::onTransportPlayChanged, playing); }
    void reportStreamingState() { listeners.queue(&TransportListener::onTransportStreamingStateChanged); }
    ReferenceCountedObjectPtr<TrackList> getCurrentTrackList() override { return currentList; }

    // Unlike reportSource(), this one stores the reference, and it sends a null source. Listeners
    // must cope with that null.
    void reportCurrentTrackRef(RefPtr ref)
    {
        currentRef = ref;
        listeners.queue(&TransportListener::onTransportCurrentTrackRefChanged, SourcePtr(), ref);
    }
    void reportPrepared(RefPtr ref, int64_t in, int64_t out, int64_t length, long rate)
    {
        listeners.queue(&TransportListener::onTransportTrackRefPrepared, ref, in, out, length, rate);
    }
    void reportPosition(RefPtr ref, int64_t frame)
    {
        listeners.queue(&TransportListener::onTransportPlayPosChanged, ref, frame);
    }

    struct TrackRefCall
    {
        RefPtr ref;
        float fadeIn, fadeOut;
        bool play;
        int64_t frame;
        bool atEnd;
    };
    std::vector<TrackRefCall> trackRefCalls;
    RefPtr currentRef;
    ReferenceCountedObjectPtr<TrackList> currentList;

private:
    Listeners<TransportListener> listeners;
};

// Seeks may arrive on another thread than the one the test reads from, so the list is guarded by a
// mutex.
class SeekingMixer : public FakeAudioMixer
{
public:
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t position) override
    {
        std::lock_guard<std::mutex> guard(seekMutex);
        seeks.emplace_back(ref, position);
    }
    // Returns a copy made under the lock, so the caller can go through it while further seeks
    // arrive.
    std::vector<std::pair<ReferenceCountedObjectPtr<ITrackRef>, int64_t>> getSeeks()
    {
        std::lock_guard<std::mutex> guard(seekMutex);
        return seeks;
    }
    void clearSeeks()
    {
        std::lock_guard<std::mutex> guard(seekMutex);
        seeks.clear();
    }

private:
    std::mutex seekMutex;
    std::vector<std::pair<ReferenceCountedObjectPtr<ITrackRef>, int64_t>> seeks;
};

class PlaybackCore : public FakeOVCore
{
public:
    ITransport* getTransport() override { return transport.get(); }
    // Counts the owning pointers handed out, so a test can tell whether the transport was fetched
    // again. Calls of getTransport() are not counted.
    ReferenceCountedObjectPtr<ITransport> getTransportPtr() override
    {
        ++transportHandOuts;
        return ReferenceCountedObjectPtr<ITransport>(transport.get());
    }
    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override
    {
        return ReferenceCountedObjectPtr<IAudioMixer>(mixer.get());
    }

    ReferenceCountedObjectPtr<PostingTransport> transport { new PostingTransport() };
    ReferenceCountedObjectPtr<SeekingMixer> mixer { new SeekingMixer() };
    int transportHandOuts = 0;
};

} // namespace oc::test
