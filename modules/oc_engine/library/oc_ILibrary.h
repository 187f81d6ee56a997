#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace oc
{

class Album;
class Artist;
class CallQueue;
class IAudioMixer;
class IFeedView;
class IOVListView;
class ISectionedTrackView;
class ITrackView;
class OCGuiCallQueue;
class OVNode;
class OVPersonalRadio;
class OVTrackSource;
class Radio;
class TrackList;
class TrackMedia;
struct LibraryState;

// The library service: it owns the main database and its repositories on its own "Library" thread. The
// node getters, listener registration and the shared state are synchronous; every other operation only
// queues its work onto that thread and returns at once, and the work runs in call order.
class ILibrary : public ReferenceCountedObject
{
public:
    // Callbacks, each posted to the call queue the listener registered with. Answers to a request carry the
    // caller's context unchanged; every listener receives every event.
    class Listener
    {
    public:
        virtual ~Listener() = default;

        // The database is open; also replayed to each listener that registers later.
        virtual void onLibraryLoaded() {}
        virtual void onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                           ReferenceCountedObjectPtr<IOVNode> resultNode)
        {
        }
        virtual void onLibraryTrackSourcePrepared(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                                  ReferenceCountedObjectPtr<OVTrackSource> source,
                                                  ReferenceCountedObjectPtr<TrackList> trackList)
        {
        }
        virtual void onLibraryDataAdded(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                        ReferenceCountedObjectPtr<IOVNode> listNode,
                                        ReferenceCountedObjectPtr<IOVNode> newNode)
        {
        }
        virtual void onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data) {}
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
        // Frame -1: no position. Replayed to later listeners with no reference, frame -1 and play false.
        virtual void onLibraryTrackSourceActivated(ReferenceCountedObjectPtr<IOVNode> node,
                                                   ReferenceCountedObjectPtr<OVTrackSource> source,
                                                   ReferenceCountedObjectPtr<TrackList> trackList,
                                                   ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                                   bool tracksOnly, bool live, bool splitStream)
        {
        }
        virtual void onLibraryTrackSourceResumed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                 ReferenceCountedObjectPtr<TrackList> trackList, bool tracksOnly,
                                                 bool live, bool splitStream)
        {
        }
        virtual void onLibraryAddTrackRef(ReferenceCountedObjectPtr<ITrackRef> ref) {}
        // Asks that the references be removed; answered with deleteTrackRefsFromPlaylist.
        virtual void onLibraryWantRemoveTrackRefs(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) {}
        // Duplicates found when a recording finished; answered with removeTrackRefsFromPlaylist.
        virtual void onLibraryShouldRemoveTrackRefs(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs)
        {
        }
        virtual void onLibraryRemoveTrackRefs(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) {}
        // A folder of media cannot be read: its media are left as they are until it can. Once a run for each
        // folder; a listener added later hears of those found before.
        virtual void onLibraryMediaFolderUnreadable(std::string folder) {}
        virtual void onLibraryTrackUpdated(ReferenceCountedObjectPtr<ITrack> track) {}
        virtual void onLibraryTrackMediaUpdated(ReferenceCountedObjectPtr<ITrackMedia> media) {}
        virtual void onLibraryAlbumUpdated(ReferenceCountedObjectPtr<Artist> artist,
                                           ReferenceCountedObjectPtr<Album> album)
        {
        }
        // The track source is about to be removed.
        virtual void onLibraryWantRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) {}
        virtual void onLibraryRemoveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) {}
        virtual void onLibraryAppendTracksShouldAddDuplicates(void* context,
                                                              std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                              ReferenceCountedObjectPtr<OVTrackSource> source, bool move)
        {
        }
        virtual void onLibraryAppendTracksFinished(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                   ReferenceCountedObjectPtr<OVTrackSource> source, bool move)
        {
        }
        virtual void onLibraryInsertTracksAfterShouldAddDuplicates(
            void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
            ReferenceCountedObjectPtr<ITrackRef> anchor, bool move)
        {
        }
        virtual void onLibraryInsertTracksAfterFinished(void* context,
                                                        std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                        ReferenceCountedObjectPtr<ITrackRef> anchor, bool move)
        {
        }
        virtual void onLibraryRecordingTrackSourcesChanged() {}
        virtual void onLibraryGetRecordingTrackSourcesFinished(
            void* context, std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources)
        {
        }
    };

    ~ILibrary() override = default;

    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;

    // The shared template nodes of the fixed trees: callers copy them before changing them.
    virtual ReferenceCountedObjectPtr<OVNode> getFavoritesNode() = 0;
    // Answers with onLibraryNodePrepared: the favourites of the kinds asked for, in manual order when
    // sortOrder is 1, else by name. A favourites lookup (kind 17) as node filters them by its text.
    virtual void getFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node, int sortOrder, bool stations,
                              bool personalRadios, bool playlists) = 0;
    virtual ReferenceCountedObjectPtr<OVNode> getYourRadioStationsNode() = 0;
    virtual ReferenceCountedObjectPtr<OVNode> getYourPersonalRadiosNode() = 0;
    virtual ReferenceCountedObjectPtr<OVNode> getPersonalRadioSelectionNode() = 0;
    virtual ReferenceCountedObjectPtr<OVNode> getYourPlaylistsNode() = 0;
    virtual ReferenceCountedObjectPtr<OVNode> getPlaylistSelectionNode() = 0;
    virtual ReferenceCountedObjectPtr<OVNode> getAllTracksNode() = 0;
    // Answer with onLibraryNodePrepared: the user's personal radios or playlists, by name, after the item
    // that makes a new one when asked.
    virtual void getPersonalRadioSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) = 0;
    virtual void getPlaylistSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) = 0;

    // The actions offered on the selected references, built at once on the caller's thread from the state of
    // the references and of the playing source (which may be null).
    virtual ReferenceCountedObjectPtr<IOVNode> getTrackActions(std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                               ReferenceCountedObjectPtr<OVTrackSource> playingSource) = 0;

    // The navigation columns of the browse screens, each a new tree per request, answered with
    // onLibraryNodePrepared(context, node, page). The all-tracks request also hands the all-tracks source and
    // its list to the AllTracksLookup that the node's browse data carries.
    virtual void getBrowseFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getBrowseRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getBrowseRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getFilterRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getBrowseStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getFilterStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getBrowsePlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getBrowseAllTracks(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getBrowseLog(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;

    // Answers with onLibraryGetRecordingTrackSourcesFinished: the stations and personal radios marked as
    // recorded, by name (byte-wise).
    virtual void getRecordingTrackSources(void* context) = 0;

    // Track-list view models, each for one GUI queue; their owner calls aboutToClose before releasing them.
    virtual ReferenceCountedObjectPtr<ITrackView> createITrackView(OCGuiCallQueue& guiQueue,
                                                                   ReferenceCountedObjectPtr<IAudioMixer> mixer) = 0;
    virtual ReferenceCountedObjectPtr<ISectionedTrackView>
    createISectionedTrackView(OCGuiCallQueue* guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer) = 0;
    virtual ReferenceCountedObjectPtr<IFeedView> createIFeedView(OCGuiCallQueue& guiQueue) = 0;

    // Feeds of a personal radio; each change writes the PersonalRadioFeed row and the genre text and
    // tells the listeners with onLibraryAddFeed or onLibraryRemoveFeed.
    virtual void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                                 ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    virtual void addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                                 ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    // Adds the station again even when it is a feed already.
    virtual void addFeed(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    virtual void removeFeed(ReferenceCountedObjectPtr<Radio> radio,
                            ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;
    // Stores a station, personal radio or playlist; answered with onLibraryDataChanged.
    virtual void updateTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // Only asks the listeners (onLibraryWantRemoveTrackSource); they call deleteTrackSourceFromLibrary.
    virtual void deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // Answers with onLibraryNodePrepared: the user's own stations, by name.
    virtual void getYourRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) = 0;
    // A station whose first playlist URL is stored already is not stored again: the stored one is used.
    virtual void addRadioStation(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                                 ReferenceCountedObjectPtr<Radio> radio, bool load, bool activate) = 0;
    virtual void updatePersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) = 0;

    // Playlists and personal radios: the user's own lists and new entries. The lists answer with
    // onLibraryNodePrepared; a new entry with onLibraryDataAdded, whose list already holds it. The names are
    // stored as given. The plain forms then append the references (with duplicates) or add the stations, and
    // load (onLibraryTrackSourcePrepared) and activate the new source when asked; the selection forms only
    // add the one station, when given.
    virtual void getYourPlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) = 0;
    virtual void getPersonalRadios(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) = 0;
    virtual void addPlaylist(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                             const std::string& name, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool load,
                             bool activate) = 0;
    virtual void addPlaylistInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                        const std::string& name) = 0;
    // Null stations are skipped.
    virtual void addPersonalRadio(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                                  const std::string& name, std::vector<ReferenceCountedObjectPtr<Radio>> stations,
                                  bool load, bool activate) = 0;
    virtual void addPersonalRadioInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                             const std::string& name, ReferenceCountedObjectPtr<Radio> station) = 0;
    // Answers with onLibraryTrackSourcePrepared: the node's track source and its list, both null when the
    // node holds no track source.
    virtual void getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;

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
    // its references, any other gets its cue sheet and is logged. A media never stored is dropped.
    virtual void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                                  ReferenceCountedObjectPtr<TrackList> trackList) = 0;
    // Says in the event log that a recording of the source (the station itself, or the personal radio that
    // plays it) could not be written into the folder, with the cause: errno's value (ENOSPC: disk full).
    virtual void reportRecordingWriteFailed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                            ReferenceCountedObjectPtr<OVTrackSource> station, const std::string& folder,
                                            int error)
    {
    }
    // Stores the play status on a library media (any other is ignored), as updateTrackMedia does.
    virtual void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia> media, int32_t status) = 0;
    // Moves the in and out points of a library media (any other is ignored), marks it trimmed and stores it.
    virtual void trimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t inSample,
                                int64_t outSample) = 0;
    // Makes the reference (may be null) and the frame the list's current ones and stores them; a track that
    // starts (frame 0) is announced by a desktop notification when the user wants them.
    virtual void updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame,
                                        ReferenceCountedObjectPtr<TrackList> trackList) = 0;
    // Marks a station, personal radio or playlist as favourite or not; answered with onLibraryDataChanged.
    virtual void toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // Moves a favourite within the manual order and stores every position; indices outside the favourites
    // change nothing.
    virtual void moveFavorite(size_t from, size_t to) = 0;
    // Pinned references are never duplicates and keep their media; onLibraryTrackUpdated per changed one.
    // Identifiers of references that are not loaded are dropped.
    virtual void setPin(std::vector<int64_t> trackRefIDs, bool pinned) = 0;
    virtual void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned) = 0;
    // Sets or clears the exported flag of the tracks, stores it and tells the listeners that the tracks changed.
    virtual void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported) = 0;
    // Records a user activity of the type (a UserActivityType; 500: station unavailable) for the station;
    // nothing for a station without server id.
    virtual void trackActivity(int activityType, ReferenceCountedObjectPtr<Radio> radio) = 0;
    // Answers with onLibraryTrackSourcePrepared: the source's track list, without activating it.
    virtual void getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                                ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // Replaces the station's stored streams by its current stream list.
    virtual void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio) = 0;
    virtual void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source) = 0;
    // Removal goes in two steps: a remove request only announces the references with
    // onLibraryWantRemoveTrackRefs (the text being the reason recorded for each); the owner of playback
    // confirms with deleteTrackRefsFromPlaylist, which removes, logs and sends onLibraryRemoveTrackRefs.
    virtual void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) = 0;
    // Identifiers of references that are not loaded are dropped.
    virtual void removeTrackRefsFromPlaylist(std::map<int64_t, std::string> trackRefIDs) = 0;
    // Copies the references to the end of the source's list (move: references of that list are moved
    // instead); each stored one is announced, the request ends with onLibraryAppendTracksFinished. Without
    // add duplicates a track the list already holds is skipped.
    virtual void appendTracks(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                              ReferenceCountedObjectPtr<OVTrackSource> source, bool move, bool addDuplicates) = 0;
    // Stores nothing when a track is listed already: onLibraryAppendTracksShouldAddDuplicates instead.
    virtual void appendTracksAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                             ReferenceCountedObjectPtr<OVTrackSource> source, bool move) = 0;
    // Identifiers of references that are not loaded are dropped; an unknown source or no reference found
    // sends nothing.
    virtual void appendTracks(void* context, std::vector<int64_t> trackRefIDs, int64_t sourceID, int kind, bool move,
                              bool addDuplicates) = 0;
    // The list is the anchor's own; a listed track answers onLibraryInsertTracksAfterShouldAddDuplicates.
    virtual void insertTracksAfterAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                                  ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) = 0;
    // Each reference goes right after the anchor (the front without one): A, B, C after X give X, C, B, A.
    virtual void insertTracksAfter(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                   ReferenceCountedObjectPtr<ITrackList> trackList,
                                   ReferenceCountedObjectPtr<ITrackRef> anchor, bool move, bool addDuplicates) = 0;
    virtual void deleteTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) = 0;
    // Announces every reference, in every list, of the media of the given references.
    virtual void removeTrackRefsFromLibrary(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) = 0;

    // Writes the row of the key into the Property table; the other two value columns get 0 or "". Keys of
    // secret settings are refused: they belong in the credential store.
    virtual void storeProperty(const std::string& key, const std::string& value) = 0;
    virtual void storeProperty(const std::string& key, bool value) = 0;
    virtual void storeProperty(const std::string& key, int64_t value) = 0;
    virtual void storeProperty(const std::string& key, double value) = 0;
    // A literal is text, not the bool it would otherwise convert to.
    void storeProperty(const std::string& key, const char* value) { storeProperty(key, std::string(value)); }
    // Writes every setting to the main database.
    virtual void updateOptions() = 0;
    virtual void trackPageView(const std::string& path, const std::string& actionName) = 0;

    // Activation: the source becomes the active one, its choice is stored as the current track source and
    // the listeners get onLibraryTrackSourceActivated when something changed. Nothing is streamed here.
    virtual void setActive(ReferenceCountedObjectPtr<IOVNode> node, bool play, bool tracksOnly, bool live,
                           bool splitStream) = 0;
    virtual void setActive(int64_t id, int kind, bool play, bool tracksOnly, bool live, bool splitStream) = 0;
    // Only stations are looked up by server id, whatever the kind.
    virtual void setActiveByServerID(int64_t serverID, int kind, bool play, bool tracksOnly, bool live,
                                     bool splitStream) = 0;
    // The source comes from the node; the source argument plays no part.
    virtual void setActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<OVTrackSource> source,
                           ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play, bool tracksOnly,
                           bool live, bool splitStream) = 0;
    // With the source's own default play mode; prepare answers with onLibraryTrackSourcePrepared first.
    virtual void setActiveWithDefaultMode(int64_t id, int kind, bool activate, bool prepare) = 0;
    virtual void setLoadedTrackSourceActive(ReferenceCountedObjectPtr<IOVNode> node,
                                            ReferenceCountedObjectPtr<OVTrackSource> source,
                                            ReferenceCountedObjectPtr<TrackList> trackList,
                                            ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                            bool tracksOnly, bool live, bool splitStream) = 0;
    // Brings back the last source at start-up; always ends with onLibraryTrackSourceResumed.
    virtual void resumeTrackSource(int64_t id, int kind, bool play) = 0;

    // Recording: stations and personal radios only.
    virtual void startRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources, bool live,
                                            bool splitStream, bool background) = 0;
    // The sources stay in the recording list.
    virtual void stopRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources,
                                           bool keepBackground) = 0;
    // Clears the recorded mark; a recording that runs is not stopped.
    virtual void removeTrackSourcesFromRecording(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources) = 0;

    // Node list views for one GUI queue. By tree number: 0 stations, 1 personal radios, 3 station selection,
    // 4 personal-radio selection, 5 a new track-source selection, 6 to 8 the phone, tablet and desktop menus;
    // any other number lists nothing.
    virtual ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue& guiQueue, int tree,
                                                                   bool usesSelectionMode) = 0;
    virtual ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue& guiQueue,
                                                                   ReferenceCountedObjectPtr<IOVNode> node,
                                                                   bool usesSelectionMode) = 0;

    // Recently played sources and server results. Each answers with onLibraryNodePrepared(context, node, tree).
    // The started sources of the types asked for whose names contain the filter (any case), latest first.
    virtual void getRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node, const std::string& filter,
                                   bool radioStations, bool stationLists, bool playlists) = 0;
    // The favourite stations by name, and the started stations latest first, below the node's data.
    virtual void getInternetRadioFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    virtual void getInternetRadioRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node) = 0;
    // Stores or merges every server station and personal radio of the result tree and points its nodes at
    // the library's objects; answers with the same result node.
    virtual void syncRadioState(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                                ReferenceCountedObjectPtr<IOVNode> resultNode) = 0;

    // Paces the purge of unused entries: one step at a time on the library thread.
    virtual void startPurgingTimer() = 0;
    // Loads the all-tracks list ahead, once the library thread has had a quiet moment, so that the all-tracks
    // screen opens on a loaded list. A request that needs the list meanwhile waits for it as it would anyway.
    virtual void prepareAllTracksTrackList() = 0;
    // Read or changed only while holding its lock (its access objects).
    virtual SharedData<LibraryState>& getSharedState() = 0;
};

} // namespace oc
