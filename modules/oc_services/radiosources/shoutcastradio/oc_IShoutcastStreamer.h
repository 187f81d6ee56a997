#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <string>

namespace oc
{

class CallQueue;
class OVTrackSource;
class Radio;
class TrackList;
class TrackMedia;

// A feed: the reception of one station for one active track source, on a thread of its own that connects
// to the station's streams and records them or keeps them as a live stream.
class IShoutcastStreamer : public ReferenceCountedObject
{
public:
    // The feed's events. Each is raised on the feed's thread and queued onto the call queue the listener
    // registered with, in the order raised; url is the address of the connection that raised it.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onShoutcastStreamerStarted(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                const std::string& url)
        {
        }
        // The first body bytes were accepted.
        virtual void onShoutcastStreamerConnected(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                  const std::string& url, const std::string& icyName,
                                                  const std::string& icyUrl, const std::string& icyGenre, int bitRate,
                                                  int metaint)
        {
        }
        // A full pass over the streams found none working (not after the first pass), once per outage.
        virtual void onShoutcastStreamerStationUnavailable(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer) {}
        // The connection ended or no stream answered: the feed tries again after delayMs. Raised at every
        // try of an outage; the next Connected ends it.
        virtual void onShoutcastStreamerReconnecting(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                     int delayMs)
        {
        }
        virtual void onShoutcastStreamerUpdatingStreams(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer) {}
        // The refresh changed the station's streams.
        virtual void onShoutcastStreamerStreamsUpdated(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer) {}
        // A media was started and registered.
        virtual void onShoutcastStreamerNewMedia(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                 const std::string& url, ReferenceCountedObjectPtr<TrackMedia> media,
                                                 const std::string& artist, const std::string& title)
        {
        }
        virtual void onShoutcastStreamerMediaChanged(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                     const std::string& url,
                                                     ReferenceCountedObjectPtr<TrackMedia> media,
                                                     const std::string& artist, const std::string& title)
        {
        }
        virtual void onShoutcastStreamerMediaFinished(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                      const std::string& url,
                                                      ReferenceCountedObjectPtr<TrackMedia> media)
        {
        }
        // A connection ended.
        virtual void onShoutcastStreamerFinished(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                 const std::string& url)
        {
        }
        // Progress and diagnostic text.
        virtual void onShoutcastStreamerMessage(ReferenceCountedObjectPtr<IShoutcastStreamer> streamer,
                                                const std::string& url, const std::string& text)
        {
        }
    };

    ~IShoutcastStreamer() override = default;

    // Starts the feed thread.
    virtual void start() = 0;
    // Asks the feed to stop and returns at once.
    virtual void signalStop() = 0;
    // Stops the feed thread and waits for it.
    virtual void stop() = 0;
    // The station or personal radio the feed belongs to.
    virtual ReferenceCountedObjectPtr<OVTrackSource> getTrackSource() = 0;
    // The list that receives the recorded tracks.
    virtual ReferenceCountedObjectPtr<TrackList> getTrackList() = 0;
    // The station whose streams are pulled.
    virtual ReferenceCountedObjectPtr<Radio> getFeed() = 0;
    // True for a live feed, false for a recording one.
    virtual bool getLive() = 0;
    // The split switch of a recording feed; false for a live one.
    virtual bool getSplit() = 0;
    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

} // namespace oc
