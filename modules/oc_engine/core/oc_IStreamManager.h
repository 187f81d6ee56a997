#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"

#include <cstdint>
#include <map>
#include <string>

namespace oc
{

class CallQueue;
class ILibrary;
class ITransport;
class TrackList;

// The stream manager: streams and records the track sources handed to it. Its records and state values as
// views see them: the snapshot its listeners receive and the display texts of each state.
class IStreamManager : public ReferenceCountedObject
{
public:
    enum State : int32_t
    {
        NoNetwork = 0,
        StorageLow = 1,
        RecordingDisabled = 2,
        Paused = 3,
        Active = 4,
        ActiveReserved = 5,
        Stopped = 6,
    };

    struct ActiveTrackSource
    {
        ActiveTrackSource() = default;
        ActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<ITrackList> list,
                          bool live, bool splitStream, bool tracksOnly, bool background);

        ReferenceCountedObjectPtr<OVTrackSource> trackSource;
        ReferenceCountedObjectPtr<ITrackList> trackList;
        ReferenceCountedObjectPtr<ITrackRef> trackRef;
        std::string streamingTitle;
        bool live = false;
        bool splitStream = false;
        bool tracksOnly = false;
        bool background = false;
        State state = Stopped;
        bool stopped = true;
        // A feed of the source lost its connection and is trying again.
        bool reconnecting = false;
    };

    struct StreamManagerState
    {
        ReferenceCountedObjectPtr<OVTrackSource> currentTrackSource;
        // Keyed by the source's identity (its address), so iteration follows those identities.
        std::map<const OVTrackSource*, ActiveTrackSource> activeTrackSources;
    };

    // Callbacks, each posted to the call queue the listener registered with.
    class Listener
    {
    public:
        virtual void onStreamManagerStateChanged(StreamManagerState state) = 0;
        virtual void onStreamManagerMessage(std::string title, std::string text) {}

    protected:
        ~Listener() = default;
    };

    ~IStreamManager() override = default;

    // Starts the worker, registers with the services and starts the storage timer; the flag changes nothing.
    virtual void start(bool flag) {}
    // Unregisters, stops every feed and the worker; the registry keeps its entries.
    virtual void stop() {}

    // Queued onto the worker: the source becomes active with these flags and starts streaming or recording.
    virtual void addActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source,
                                      ReferenceCountedObjectPtr<TrackList> list, ReferenceCountedObjectPtr<ITrackRef> ref,
                                      bool live, bool splitStream, bool tracksOnly, bool background) = 0;
    // Queued onto the worker: stops the source unless keepBackground is set and it records in the background.
    virtual void removeActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, bool keepBackground) = 0;
    // Queued onto the worker: every source stops and goes; the listeners are told even when none was there.
    virtual void removeAllActiveTrackSources() {}
    // Queued onto the worker: removes the source, background or not, and asks the library to delete it.
    virtual void deleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) {}
    // Stored at once; called before start.
    virtual void setTransport(ReferenceCountedObjectPtr<ITransport> transport) {}
    virtual void setLibrary(ReferenceCountedObjectPtr<ILibrary> library) {}
    // The new listener alone is then posted the current state.
    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;

    // Fills title and text with the translated display texts of a state; states from Stopped on leave
    // them as they were unless showStopped is set.
    static void getInfoForState(State state, bool live, bool background, bool showStopped, std::string& title,
                                std::string& text);
    // Whether a view shows the streaming-state button of a source in that state.
    static bool getStreamingStateButtonVisibility(State state, ReferenceCountedObjectPtr<OVTrackSource> source);
};

} // namespace oc
