#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrack.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oc
{

class CallQueue;
class ITrackRef;
class OVPersonalRadio;
class OVTrackSource;
class Radio;
class TrackList;
class TrackMedia;

// The library service as the stream reception and the track export see it: it owns the main database and its repositories on
// its own "Library" thread. Every operation only queues its work onto that thread and returns at once.
class ILibrary : public ReferenceCountedObject
{
public:
    // Callbacks, each queued onto the call queue the listener registered with.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // A station became a member of a personal radio.
        virtual void onLibraryAddFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                                      ReferenceCountedObjectPtr<Radio> radio)
        {
        }
        // A station left a personal radio.
        virtual void onLibraryRemoveFeed(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio,
                                         ReferenceCountedObjectPtr<Radio> radio)
        {
        }
        virtual void onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref) {}
        virtual void onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) {}
        // The track source is about to be removed.
        virtual void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) {}
    };

    ~ILibrary() override = default;

    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;

    // Links the media to the track of that artist and title (both made when missing; an empty artist is the
    // translated "Unknown Artist"), stores both and appends a reference to the list and to all tracks. A
    // reference already in the list is appended again only with allowDuplicate. A new track with a known
    // artist and title gets a metadata look-up when lookUpMetadata is true.
    virtual void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                               ReferenceCountedObjectPtr<TrackList> trackList, const std::string& artist,
                               const std::string& title, bool allowDuplicate, bool lookUpMetadata) = 0;
    // Stores the media's row and tells the listeners that it changed.
    virtual void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media) = 0;
    // Edits the track of the media with the artist, title and the further fields.
    virtual void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource> source,
                                  ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                                  const std::string& title, const std::string& album, int year, int trackNumber,
                                  int rating, int genre, const std::string& comment, bool trimmed) = 0;
    // Stores the finished media and applies the rules for a finished recording: a media to be deleted loses
    // its references, any other gets its cue sheet and is logged.
    virtual void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                                  ReferenceCountedObjectPtr<TrackList> trackList) = 0;
    // Records a user activity of the type for the station (500: station unavailable).
    virtual void trackActivity(int activityType, ReferenceCountedObjectPtr<Radio> radio) = 0;
    // Replaces the station's stored streams by its current stream list.
    virtual void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio) = 0;
    virtual void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // Removes each reference from its playlist, the text being the reason recorded for it; the listeners
    // then get onLibraryRemoveTrackRefs.
    virtual void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) = 0;
    // Sets or clears the exported flag of the tracks, stores it and tells the listeners that the tracks changed.
    virtual void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported) = 0;
};

} // namespace oc
