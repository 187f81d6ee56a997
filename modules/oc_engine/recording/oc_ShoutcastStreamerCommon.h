#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_basics/time/oc_Clock.h"
#include "oc_data/general/oc_RadioPlaylist.h"
#include "oc_data/general/oc_RadioStream.h"
#include "oc_services/radiosources/shoutcastradio/oc_IShoutcastStreamer.h"
#include "oc_services/radiosources/shoutcastradio/oc_OCHttpShoutcast.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace oc
{

class ILibrary;
class OVTrackSource;
class Radio;
class TrackList;

// A feed and its thread: connects to the station's streams one after the other, each time with a fresh
// ICY request from createStreamer. A stream that fails is dropped from the working list; one that
// streamed and ended is connected again at once. When no stream works the feed says it is reconnecting,
// refreshes the streams from the station's playlists or the web service and tries again after a wait that
// doubles from the first retry delay up to the longest, for as long as it runs. A station that stays away
// is reported unavailable once per outage, not at every try.
class ShoutcastStreamerCommon : public IShoutcastStreamer, private ThreadWithCallQueue::EntryPoints
{
public:
    ~ShoutcastStreamerCommon() override;

    void start() override;
    // Aborts the running transfer and queues the stop onto the feed thread.
    void signalStop() override;
    // Stops the feed thread, waits for it and deletes it.
    void stop() override;
    ReferenceCountedObjectPtr<OVTrackSource> getTrackSource() override;
    ReferenceCountedObjectPtr<TrackList> getTrackList() override;
    ReferenceCountedObjectPtr<Radio> getFeed() override;
    void addListener(Listener* listener, CallQueue& queue) override;
    void removeListener(Listener* listener) override;

    // A new request for one connection to the stream.
    virtual ReferenceCountedObjectPtr<OCHttpShoutcast> createStreamer(const RadioStream& stream) = 0;

    // True when some URL of one list has no equal (letter case ignored) in the other.
    static bool streamsAreDifferent(const std::vector<RadioStream>& a, const std::vector<RadioStream>& b);

    // A connection that streamed this long is connected again at once.
    static constexpr uint32_t longConnectionMs = 10000;
    // After a shorter one, and between two passes that found no working stream, the feed waits, from the
    // first delay doubling up to the last; a connection that streamed long starts the series again.
    static constexpr int firstRetryDelayMs = 1000;
    static constexpr int maximumRetryDelayMs = 60000;
    // This many short connections in a row drop the stream for the pass.
    static constexpr int shortConnectionsPerStream = 3;
    // Waits are cut into slices of this length so that a stop or a queued call ends them.
    static constexpr int waitSliceMs = 50;

protected:
    ShoutcastStreamerCommon(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
                            ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                            ReferenceCountedObjectPtr<TrackList> trackList, ReferenceCountedObjectPtr<Radio> station,
                            bool dumpStream, Clock& clock);

    // Sets URL, abort hook and the station's title order on a new request.
    void prepareRequest(OCHttpShoutcast& request, const RadioStream& stream);

    ReferenceCountedObjectPtr<ILibrary> library;
    bool dumpStream;
    Listeners<Listener> listeners;
    Clock& clock;

private:
    enum class Outcome
    {
        Stopping,
        Failed,        // no headers, a status other than 200 or no audio: the stream is dropped
        Streamed,      // streamed long enough to be connected again at once
        ShortStreamed, // ended early, or an exception ended the attempt
        LocalFailure   // our side ended it (the disk): tried again after the first delay, whatever came before
    };

    bool threadIdle() override;
    // Connects, fails over and refreshes until the feed is to end.
    void runFeed();
    void doStop();
    bool stopping();
    // True when the feed is stopping, false when every stream was dropped.
    bool streamRadioStation(std::vector<RadioStream>& streams);
    Outcome connect(const RadioStream& stream);
    // Waits the current retry delay and doubles it; true when a stop ended the wait.
    bool waitBeforeRetry();
    // True when a stop ended the wait.
    bool waitFor(int delayMs);
    // The connection was lost or no stream answered: listeners hear it with the wait before the next try.
    void reportReconnecting(int delayMs);
    // Once per outage: the trace, the activity and StationUnavailable.
    void reportUnavailable();
    // The refreshes report an abort (or cancel) of their requests.
    bool refreshStreamsFromPlaylists(const std::vector<RadioPlaylist>& playlists, std::vector<RadioStream>& streams);
    bool refreshStreamsFromServer(std::vector<RadioStream>& streams);
    void takeRefreshedStreams(const std::vector<RadioStream>& streams);

    std::unique_ptr<ThreadWithCallQueue> thread;
    OCHttpRequestWorkerDelegate workerDelegate;
    ReferenceCountedObjectPtr<OVTrackSource> trackSource;
    ReferenceCountedObjectPtr<TrackList> trackList;
    ReferenceCountedObjectPtr<Radio> station;
    std::atomic<bool> stopFlag { false };
    // Set by signalStop, before the abort reaches the running transfer.
    std::atomic<bool> stopSignalled { false };
    // The wait before the next retry; back to the first delay after a long connection.
    int retryDelayMs = firstRetryDelayMs;
    // Set when an outage was reported unavailable; cleared by a connection that answered with audio.
    bool unavailableReported = false;
};

} // namespace oc
