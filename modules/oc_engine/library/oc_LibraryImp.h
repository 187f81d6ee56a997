#pragma once

#include "oc_basics/database/oc_Database.h"
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/events/oc_Timer.h"
#include "oc_basics/scripting/oc_JavaScriptEngine.h"
#include "oc_basics/threads/oc_SharedData.h"
#include "oc_basics/threads/oc_ThreadPool.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_data/general/oc_AlbumRepository.h"
#include "oc_data/general/oc_ArtistRepository.h"
#include "oc_data/general/oc_OVPersonalRadioRepository.h"
#include "oc_data/general/oc_OVPlaylistRepository.h"
#include "oc_data/general/oc_RadioRepository.h"
#include "oc_data/general/oc_TrackRepository.h"
#include "oc_engine/library/oc_Library.h"
#include "oc_engine/library/oc_LibraryWorkers.h"
#include "oc_engine/library/oc_SetLoadedTrackSourceActiveParams.h"
#include "oc_engine/library/oc_UpdateTrackMediaParams.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace oc
{

class IStreamManager;
class LogProvider;
class Track;
class TrackRef;
class VoteProvider;

// The library service. Every queued operation runs on "Library" inside a guard: a failing call is traced
// and the thread goes on with the next one. Only a failed thread start (the database or the script plugin)
// ends the thread; the node getters keep working on the fixed trees then.
class LibraryImp final : public Library,
                         public Timer,
                         public MusicBrainzProvider::Listener,
                         public AlbumArtProvider::Listener,
                         public ThreadWithCallQueue::EntryPoints
{
public:
    using Workers = std::pair<std::unique_ptr<IMetadataSearchWorker>, std::unique_ptr<IAlbumArtWorker>>;
    // Makes the two workers on the library's pool.
    using WorkerFactory = std::function<Workers(ThreadPool&)>;

    LibraryImp(const std::string& databasePath, LogProvider& logProvider, VoteProvider& voteProvider,
               IStreamManager& streamManager, const WorkerFactory& makeWorkers);
    // Stops the purge timer, then the thread (the calls queued before still run), then releases the members.
    ~LibraryImp() override;

    void addListener(ILibrary::Listener* listener, CallQueue& queue) override;
    void removeListener(ILibrary::Listener* listener) override;

    ReferenceCountedObjectPtr<OVNode> getFavoritesNode() override;
    void getFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node, int sortOrder, bool stations,
                      bool personalRadios, bool playlists) override;
    ReferenceCountedObjectPtr<OVNode> getYourRadioStationsNode() override;
    ReferenceCountedObjectPtr<OVNode> getYourPersonalRadiosNode() override;
    ReferenceCountedObjectPtr<OVNode> getPersonalRadioSelectionNode() override;
    ReferenceCountedObjectPtr<OVNode> getYourPlaylistsNode() override;
    ReferenceCountedObjectPtr<OVNode> getPlaylistSelectionNode() override;
    ReferenceCountedObjectPtr<OVNode> getAllTracksNode() override;
    void getPersonalRadioSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) override;
    void getPlaylistSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) override;
    ReferenceCountedObjectPtr<OVNode> getListViewTree(int tree) override;
    void close() override;
    void getRecordingTrackSources(void* context) override;
    // Track-list view models (oc_LibraryTrackViews.cpp).
    ReferenceCountedObjectPtr<ITrackView> createITrackView(OCGuiCallQueue& guiQueue,
                                                           ReferenceCountedObjectPtr<IAudioMixer> mixer) override;
    ReferenceCountedObjectPtr<ISectionedTrackView>
    createISectionedTrackView(OCGuiCallQueue* guiQueue, ReferenceCountedObjectPtr<IAudioMixer> mixer) override;
    ReferenceCountedObjectPtr<IFeedView> createIFeedView(OCGuiCallQueue& guiQueue) override;

    void addOrRemoveFeed(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    void addFeedIfNeeded(ReferenceCountedObjectPtr<Radio> radio,
                         ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    void addFeed(ReferenceCountedObjectPtr<Radio> radio, ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    void removeFeed(ReferenceCountedObjectPtr<Radio> radio,
                    ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;
    void updateTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void deleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void getYourRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) override;
    void addRadioStation(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                         ReferenceCountedObjectPtr<Radio> radio, bool load, bool activate) override;
    void updatePersonalRadio(ReferenceCountedObjectPtr<OVPersonalRadio> personalRadio) override;

    ReferenceCountedObjectPtr<IOVNode> getTrackActions(std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                                       ReferenceCountedObjectPtr<OVTrackSource> playingSource) override;

    void getBrowseFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getBrowseRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getBrowseRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getFilterRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getBrowseStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getFilterStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getBrowsePlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getBrowseAllTracks(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getBrowseLog(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;

    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList> trackList,
                       const std::string& artist, const std::string& title, bool allowDuplicate,
                       bool lookUpMetadata) override;
    void updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media) override;
    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackMedia> media,
                          const std::string& artist, const std::string& title, const std::string& album, int year,
                          int trackNumber, int rating, int genre, const std::string& comment, bool trimmed) override;
    void finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                          ReferenceCountedObjectPtr<TrackList> trackList) override;
    void updateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia> media, int32_t status) override;
    void trimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t inSample, int64_t outSample) override;
    void updateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame,
                                ReferenceCountedObjectPtr<TrackList> trackList) override;
    void toggleFavorite(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void moveFavorite(size_t from, size_t to) override;
    void setPin(std::vector<int64_t> trackRefIDs, bool pinned) override;
    void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned) override;
    void setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported) override;
    void reportRecordingWriteFailed(ReferenceCountedObjectPtr<OVTrackSource> source,
                                    ReferenceCountedObjectPtr<OVTrackSource> station, const std::string& folder,
                                    int error) override;
    void trackActivity(int activityType, ReferenceCountedObjectPtr<Radio> radio) override;
    void getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                        ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio) override;
    void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source) override;
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override;
    void removeTrackRefsFromPlaylist(std::map<int64_t, std::string> trackRefIDs) override;
    void deleteTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override;
    void removeTrackRefsFromLibrary(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs) override;
    void appendTracks(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                      ReferenceCountedObjectPtr<OVTrackSource> source, bool move, bool addDuplicates) override;
    void appendTracksAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                     ReferenceCountedObjectPtr<OVTrackSource> source, bool move) override;
    void insertTracksAfter(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                           ReferenceCountedObjectPtr<ITrackList> trackList, ReferenceCountedObjectPtr<ITrackRef> anchor,
                           bool move, bool addDuplicates) override;
    void appendTracks(void* context, std::vector<int64_t> trackRefIDs, int64_t sourceID, int kind, bool move,
                      bool addDuplicates) override;
    void insertTracksAfterAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                          ReferenceCountedObjectPtr<ITrackRef> anchor, bool move) override;

    using ILibrary::storeProperty;
    void storeProperty(const std::string& key, const std::string& value) override;
    void storeProperty(const std::string& key, bool value) override;
    void storeProperty(const std::string& key, int64_t value) override;
    void storeProperty(const std::string& key, double value) override;
    void updateOptions() override;
    void trackPageView(const std::string& path, const std::string& actionName) override;
    void setActive(ReferenceCountedObjectPtr<IOVNode> node, bool play, bool tracksOnly, bool live,
                   bool splitStream) override;
    void setActive(int64_t id, int kind, bool play, bool tracksOnly, bool live, bool splitStream) override;
    void setActiveByServerID(int64_t serverID, int kind, bool play, bool tracksOnly, bool live,
                             bool splitStream) override;
    void setActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<OVTrackSource> source,
                   ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play, bool tracksOnly, bool live,
                   bool splitStream) override;
    void setActiveWithDefaultMode(int64_t id, int kind, bool activate, bool prepare) override;
    void setLoadedTrackSourceActive(ReferenceCountedObjectPtr<IOVNode> node,
                                    ReferenceCountedObjectPtr<OVTrackSource> source,
                                    ReferenceCountedObjectPtr<TrackList> trackList,
                                    ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame, bool play,
                                    bool tracksOnly, bool live, bool splitStream) override;
    void resumeTrackSource(int64_t id, int kind, bool play) override;
    void startRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources, bool live,
                                    bool splitStream, bool background) override;
    void stopRecordingTrackSources(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources,
                                   bool keepBackground) override;
    void removeTrackSourcesFromRecording(std::vector<ReferenceCountedObjectPtr<OVTrackSource>> sources) override;

    // Node list views (oc_LibraryListViews.cpp).
    ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue& guiQueue, int tree,
                                                           bool usesSelectionMode) override;
    ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue& guiQueue, ReferenceCountedObjectPtr<IOVNode> node,
                                                           bool usesSelectionMode) override;
    // The trees of the menu model: 5 a new track-source selection, 6 to 8 the main menus; null otherwise.
    ReferenceCountedObjectPtr<OVNode> menuModelTree(int tree);

    void startPurgingTimer() override;
    void prepareAllTracksTrackList() override;
    SharedData<LibraryState>& getSharedState() override { return m_sharedState; }

    void threadInit() override;
    void threadExit() override;
    bool threadIdle() override;
    void onMusicBrainzSearchFinished(MusicBrainzProvider::TrackPtr track, MusicBrainzProvider::MediaPtr media,
                                     MusicBrainzMetadata metadata) override;
    void onAlbumArtSearchFinished(AlbumArtProvider::WorkPtr work) override;
    void timerCallback() override;

    // The built-in plugin the thread start evaluates in the library's script engine.
    static const char* const m_libraryScriptingPlugin;

    // Runs the work; an exception is traced as "<operation> failed: <message>" at ERROR, on one line.
    static void runGuarded(const char* operation, const std::function<void()>& work);

    // Keys of settings that hold secrets; they are kept in the credential store, never in the database.
    static bool isSecretSettingKey(const std::string& key);

private:
    // Queues member(copies of args) onto "Library", inside the guard.
    template <typename Member, typename... Args> void post(const char* operation, Member member, Args&&... args)
    {
        m_thread.queuef([this, operation, member, ... copies = std::decay_t<Args>(std::forward<Args>(args))]() mutable
                        { runGuarded(operation, [&] { std::invoke(member, this, copies...); }); });
    }

    ReferenceCountedObjectPtr<OVNode> templateNode(ReferenceCountedObjectPtr<OVNode> LibraryData::*member);
    void loadScriptPlugin();
    // The event-log entry and the listeners' notice of a folder of media that cannot be read.
    void reportUnreadableMediaFolder(const std::string& folder);
    void stopWorkers();
    // Queues the property write unless the key names a secret setting.
    template <typename Value, typename Member> void postStoreProperty(const char* operation, Member member,
                                                                       const std::string& key, const Value& value);

    // Favourite marks, their manual order and pins.
    void doToggleFavorite(ReferenceCountedObjectPtr<OVTrackSource> source);
    void doMoveFavorite(size_t from, size_t to);
    void doUpdateFavoriteSortOrder(ReferenceCountedObjectPtr<OVTrackSource> source);
    void doSetPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned);
    void doSetPinByTrackRefIDs(std::vector<int64_t> trackRefIDs, bool pinned);
    // A loaded reference of that id in any of the library's lists.
    ReferenceCountedObjectPtr<ITrackRef> loadedTrackRef(int64_t trackRefID) const;

    // Favourites and the selection lists.
    void doGetFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node, int sortOrder, bool stations,
                        bool personalRadios, bool playlists);
    ReferenceCountedObjectPtr<OVNode> doCreateFavoritesNode(const std::string& filterText, int sortOrder, bool stations,
                                                            bool personalRadios, bool playlists);
    // Appends to sources; note the order of the flags.
    void doGetFavoritesCollection(std::vector<ReferenceCountedObjectPtr<OVTrackSource>>& sources,
                                  const std::string& filterText, int sortOrder, bool personalRadios, bool playlists,
                                  bool stations);
    void doGetPersonalRadioSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreatePersonalRadioSelectionNode(bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreatePersonalRadioNodeImpl(ReferenceCountedObjectPtr<OVNode> templateNode,
                                                                    bool withNewItem);
    void doGetPlaylistSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreatePlaylistSelectionNode(bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreateYourPlaylistNodeImpl(ReferenceCountedObjectPtr<OVNode> templateNode,
                                                                   bool withNewItem);

    // Stations, feeds and track-source maintenance.
    using RadioPtr = ReferenceCountedObjectPtr<Radio>;
    using PersonalRadioPtr = ReferenceCountedObjectPtr<OVPersonalRadio>;
    void doAddOrRemoveFeed(RadioPtr radio, PersonalRadioPtr personalRadio);
    void doAddFeedIfNeeded(RadioPtr radio, PersonalRadioPtr personalRadio);
    void doAddFeed(RadioPtr radio, PersonalRadioPtr personalRadio);
    void doRemoveFeed(RadioPtr radio, PersonalRadioPtr personalRadio);
    void doUpdateTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source);
    void doDeleteTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source);
    void doGetYourRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem);
    void doAddRadioStation(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem, RadioPtr radio,
                           bool load, bool activate);
    void doUpdatePersonalRadio(PersonalRadioPtr personalRadio);
    ReferenceCountedObjectPtr<OVNode> doCreateYourRadioStationsNode(bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreateRadioStationsNodeImpl(ReferenceCountedObjectPtr<OVNode> templateNode,
                                                                    bool withNewItem);
    // Drops the source's list from memory and its TrackList and TrackRef rows; the media stay.
    void deleteTrackListOf(const ReferenceCountedObjectPtr<OVTrackSource>& source);
    // Takes the station out of every personal radio, started or not, and their feed rows.
    void removeStationFromPersonalRadios(const RadioPtr& radio);
    // Drops the deleted source from the shared state and clears the remembered current source.
    void forgetDeletedSource(const ReferenceCountedObjectPtr<OVTrackSource>& source);

    void doAddTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList> trackList,
                         std::string artist, std::string title, bool allowDuplicate, bool lookUpMetadata);
    void doUpdateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media);
    void doUpdateTrackMediaContent(ReferenceCountedObjectPtr<TrackMedia> media, UpdateTrackMediaParams params);
    void doFinishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList> trackList);
    // Recorded media: registration and the script event. inserted: whether the artist is new.
    ReferenceCountedObjectPtr<Artist> findOrInsertArtist(const std::string& name, bool* inserted = nullptr);
    // Stores the rows of a new recording together, or none of them (then it throws).
    void registerTrackMedia(const ReferenceCountedObjectPtr<TrackMedia>& media,
                            const ReferenceCountedObjectPtr<TrackList>& trackList, const std::string& artistText,
                            const std::string& title, bool allowDuplicate, bool lookUpMetadata);
    // The events, the lookup, the script event and the log line of a stored recording.
    void finishRegistration(const ReferenceCountedObjectPtr<TrackMedia>& media,
                            const ReferenceCountedObjectPtr<TrackRef>& ref,
                            const ReferenceCountedObjectPtr<TrackRef>& allTracksRef,
                            const ReferenceCountedObjectPtr<Artist>& artist, const std::string& title,
                            bool lookUpMetadata);
    // A recording whose media could not be stored is asked again at its finish; a file that cannot be
    // stored then goes, as no start-up repair could find it again.
    bool registerAtFinish(const ReferenceCountedObjectPtr<TrackMedia>& media);
    struct PendingRegistration
    {
        ReferenceCountedObjectPtr<TrackMedia> media;
        ReferenceCountedObjectPtr<TrackList> trackList;
        std::string artist;
        std::string title;
        bool allowDuplicate = true;
        bool lookUpMetadata = false;
    };
    // Library thread only: the recorded media whose registration failed, until their finish.
    std::map<const TrackMedia*, PendingRegistration> m_unregisteredMedia;
    ReferenceCountedObjectPtr<TrackRef> doAppendTrack(ReferenceCountedObjectPtr<Track> track,
                                                      ReferenceCountedObjectPtr<TrackMedia> media,
                                                      ReferenceCountedObjectPtr<TrackList> trackList,
                                                      bool allowDuplicate);
    void doUpdateTrackMediaPlayStatus(ReferenceCountedObjectPtr<ITrackMedia> media, int32_t status);
    void doTrimTrackMedia(ReferenceCountedObjectPtr<ITrackMedia> media, int64_t inSample, int64_t outSample);
    // The album the song gets from the request; sets lookUp when the catalogue should be asked.
    ReferenceCountedObjectPtr<Album> chooseAlbum(const ReferenceCountedObjectPtr<Track>& song,
                                                 const ReferenceCountedObjectPtr<Artist>& artist,
                                                 const UpdateTrackMediaParams& params, bool& lookUp);
    // Moves the media from its old song to the song, with its references.
    void moveMediaToSong(const ReferenceCountedObjectPtr<TrackMedia>& media, const ReferenceCountedObjectPtr<Track>& song,
                         const ReferenceCountedObjectPtr<Track>& oldTrack);
    void doUpdateCurrentlyPlaying(ReferenceCountedObjectPtr<ITrackRef> ref, int64_t frame,
                                  ReferenceCountedObjectPtr<TrackList> trackList);
    // Rewrites the cue sheet of a media file inside the storage folder's "medias" only.
    static void writeCueSheetInStorage(const ReferenceCountedObjectPtr<TrackMedia>& media);
    // Hands the media to the plugin's subscribers of the event; throws when the engine fails.
    void raiseScriptingEvent(const std::string& eventName, ReferenceCountedObjectPtr<TrackMedia> media);
    // The same, a failure traced and the operation going on.
    void raiseScriptingEventGuarded(const std::string& eventName, ReferenceCountedObjectPtr<TrackMedia> media);
    void doSetAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported);
    void doTrackActivity(int activityType, ReferenceCountedObjectPtr<Radio> radio);
    void doUpdateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio);
    void doDeleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source);
    // Removing references: announced first, deleted when the owner of playback confirms.
    using RemovalMap = std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>;
    void doRemoveTrackRefsFromPlaylist(RemovalMap refs);
    void doRemoveTrackRefsFromPlaylistByTrackRefIDs(std::map<int64_t, std::string> trackRefIDs);
    void doDeleteTrackRefsFromPlaylist(RemovalMap refs);
    void doRemoveTrackRefsFromLibrary(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs);
    // Appending and inserting references.
    using TrackRefs = std::vector<ReferenceCountedObjectPtr<ITrackRef>>;
    void doAppendTracksToTrackSource(void* context, TrackRefs refs, ReferenceCountedObjectPtr<OVTrackSource> source,
                                     bool move, bool addDuplicates);
    void doAppendTracksAskOnDuplicates(void* context, TrackRefs refs, ReferenceCountedObjectPtr<OVTrackSource> source,
                                       bool move);
    void doAppendTracks(void* context, const TrackRefs& refs, const ReferenceCountedObjectPtr<OVTrackSource>& source,
                        const ReferenceCountedObjectPtr<TrackList>& list, bool move, bool addDuplicates);
    ReferenceCountedObjectPtr<TrackRef> doAppendTrackRef(const ReferenceCountedObjectPtr<TrackRef>& ref,
                                                         const ReferenceCountedObjectPtr<TrackList>& list, bool move,
                                                         bool addDuplicates);
    void doAppendTracksToTrackSourceWithIDs(void* context, std::vector<int64_t> trackRefIDs, int64_t sourceID, int kind,
                                            bool move, bool addDuplicates);
    void doInsertTracksAfterAskOnDuplicates(void* context, TrackRefs refs, ReferenceCountedObjectPtr<ITrackRef> anchor,
                                            bool move);
    // Whether one of the tracks is in the list, whatever its media's state.
    static bool holdsAnyTrack(const ReferenceCountedObjectPtr<TrackList>& list, const TrackRefs& refs);
    void protectPlaylistMedia(const ReferenceCountedObjectPtr<TrackRef>& ref);
    void doInsertTracksAfter(void* context, TrackRefs refs, ReferenceCountedObjectPtr<ITrackList> trackList,
                             ReferenceCountedObjectPtr<ITrackRef> anchor, bool move, bool addDuplicates);
    bool doInsertTrackAfter(const ReferenceCountedObjectPtr<TrackRef>& ref, const ReferenceCountedObjectPtr<TrackRef>& anchor,
                            const ReferenceCountedObjectPtr<TrackList>& list, bool move, bool addDuplicates);
    // Announces a stored reference row, new or moved.
    void storePlacedTrackRef(const ReferenceCountedObjectPtr<TrackRef>& ref);
    void doStorePropertyString(std::string key, std::string value);
    void doStorePropertyBool(std::string key, bool value);
    void doStorePropertyInt64(std::string key, int64_t value);
    void doStorePropertyDouble(std::string key, double value);
    void doUpdateOptions();
    void doTrackPageView(std::string path, std::string actionName);

    // Track-source activation and resume.
    using TrackSourcePtr = ReferenceCountedObjectPtr<OVTrackSource>;
    using TrackListPtr = ReferenceCountedObjectPtr<TrackList>;
    void doGetTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node, TrackSourcePtr source);
    void doLoadTrackSource(int64_t id, int kind, TrackSourcePtr& source, TrackListPtr& list);
    void doSetActive(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<ITrackRef> ref,
                     int64_t position, bool play, bool tracksOnly, bool live, bool splitStream);
    TrackSourcePtr doLoadAndSetActive(int64_t id, int kind, bool play, bool tracksOnly, bool live, bool splitStream);
    void doLoadAndSetActiveByServerID(int64_t serverID, int kind, bool play, bool tracksOnly, bool live,
                                      bool splitStream);
    void doLoadAndSetActiveWithDefaultMode(int64_t id, int kind, bool activate, bool prepare);
    void doSetLoadedTrackSourceActiveWithParamsImpl(SetLoadedTrackSourceActiveParams params);
    TrackSourcePtr doSetActiveImpl(ReferenceCountedObjectPtr<IOVNode> node, int64_t id, int kind,
                                   ReferenceCountedObjectPtr<ITrackRef> ref, int64_t position, bool play,
                                   bool tracksOnly, bool live, bool splitStream);
    TrackSourcePtr doSetLoadedTrackSourceActiveImpl(ReferenceCountedObjectPtr<IOVNode> node, TrackSourcePtr source,
                                                    TrackListPtr list, ReferenceCountedObjectPtr<ITrackRef> ref,
                                                    int64_t position, bool play, bool tracksOnly, bool live,
                                                    bool splitStream);
    // Marks the source started and writes its row; returns the live-stream reference when one was built.
    ReferenceCountedObjectPtr<ITrackRef> prepareActivatedSource(const TrackSourcePtr& source, const TrackListPtr& list,
                                                                bool tracksOnly, bool live, bool splitStream);
    ReferenceCountedObjectPtr<ITrackRef> makeLiveStreamingTrackRef(const ReferenceCountedObjectPtr<Radio>& station,
                                                                   const TrackListPtr& list);
    // Replaces the activation fields and queues the event when the source or its play mode changed.
    void publishActivation(ReferenceCountedObjectPtr<IOVNode> node, const TrackSourcePtr& source,
                           const TrackListPtr& list, ReferenceCountedObjectPtr<ITrackRef> ref, int64_t position,
                           bool play, bool tracksOnly, bool live, bool splitStream);
    void doResumeLastTrackSource(int64_t id, int kind, bool play);
    // The source's track list, made when missing.
    TrackListPtr trackListOf(const TrackSourcePtr& source);

    // Recording control and the recording list.
    void doStartRecordingTrackSources(std::vector<TrackSourcePtr> sources, bool live, bool splitStream,
                                      bool background);
    void doStopRecordingTrackSources(std::vector<TrackSourcePtr> sources, bool keepBackground);
    void doRemoveTrackSourcesFromRecording(std::vector<TrackSourcePtr> sources);
    void doGetRecordingTrackSources(void* context);
    // Writes the local state of a station or a personal radio.
    void writeRecordingState(const TrackSourcePtr& source);

    // One purge step, then the timer again: 1 s after a step that removed something, 15 s otherwise.
    void doPurgeUnusedEntry();
    // Removes at most one unused entry; true when it removed one.
    bool purgeUnusedEntry();
    void restartPurgingTimer(bool removedSomething);

    // Metadata and album-art completion, and the purge's hand-off to the metadata search.
    using TrackPtr = ReferenceCountedObjectPtr<Track>;
    void completeMetadata(const TrackPtr& track, const MusicBrainzProvider::MediaPtr& media,
                          const MusicBrainzMetadata& metadata);
    // Queues an inconclusive search once more, at most a few times in a row for one track.
    void repeatMetadataSearch(const TrackPtr& track, const MusicBrainzProvider::MediaPtr& media,
                              const MusicBrainzMetadata& metadata);
    // The artist's album of the release (or one without artist), updated, or a new one.
    ReferenceCountedObjectPtr<Album> albumOfRelease(const ReferenceCountedObjectPtr<Artist>& artist,
                                                    const MusicBrainzMetadata& metadata);
    void startAlbumArtSearch(const TrackPtr& track, const ReferenceCountedObjectPtr<Album>& album,
                             const MusicBrainzProvider::MediaPtr& media, const MusicBrainzMetadata& metadata);
    // "TrackChanged" for the media, or for every media of the track without one.
    void raiseTrackChanged(const TrackPtr& track, const MusicBrainzProvider::MediaPtr& media);
    void completeAlbumArt(const AlbumArtProvider::WorkPtr& work);
    void repeatThrottledAlbumArtSearch(const AlbumArtProvider::WorkPtr& work);
    // Starts the search of the next unsearched track while both workers are idle.
    void handOverIdleMetadataSearch();
    // The library is being released: no new work for the workers.
    bool isStopping();
    // Repeats in a row of an inconclusive metadata search, by track id; a concluded one clears the entry.
    std::map<int64_t, int> m_metadataSearchRepeats;

    // Browse pages (oc_BrowsePages.cpp).
    void doGetBrowseFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseFavoritesNode();
    void doGetBrowseRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseRecentlyPlayedNode();
    void doGetBrowseRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseRadioStationsNodeDesktop();
    void doGetFilterRadioStations(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseRadioStationsNodeiPhone();
    void doAddQualityNodes(OVNode& parent);
    void doAddGenreNodes(OVNode& parent);
    void doGetBrowseStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseStationListsNodeDesktop();
    void doGetFilterStationLists(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseStationListsNodeiPhone();
    void doGetBrowsePlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowsePlaylistsNode();
    void doGetBrowseAllTracks(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseAllTracksNode();
    void doGetBrowseLog(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    ReferenceCountedObjectPtr<OVNode> doCreateBrowseLogNode();
    // Posts the page as the answer to the request.
    void answerNodeRequest(void* context, const ReferenceCountedObjectPtr<IOVNode>& node,
                           const ReferenceCountedObjectPtr<OVNode>& page);

    // Playlists and personal radios, and the track source behind a node.
public:
    void getYourPlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) override;
    void getPersonalRadios(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem) override;
    void addPlaylist(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem, const std::string& name,
                     std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool load, bool activate) override;
    void addPlaylistInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, const std::string& name) override;
    void addPersonalRadio(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem,
                          const std::string& name, std::vector<ReferenceCountedObjectPtr<Radio>> stations, bool load,
                          bool activate) override;
    void addPersonalRadioInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, const std::string& name,
                                     ReferenceCountedObjectPtr<Radio> station) override;
    void getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;

private:
    void doGetYourPlaylists(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem);
    void doGetPersonalRadios(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreateYourPlaylistsNode(bool withNewItem);
    ReferenceCountedObjectPtr<OVNode> doCreatePersonalRadiosNode(bool withNewItem);
    void doAddPlaylist(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem, std::string name,
                       TrackRefs refs, bool load, bool activate);
    void doAddPlaylistInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, std::string name);
    void doAddPersonalRadio(void* context, ReferenceCountedObjectPtr<IOVNode> node, bool withNewItem, std::string name,
                            std::vector<RadioPtr> stations, bool load, bool activate);
    void doAddPersonalRadioInSelection(void* context, ReferenceCountedObjectPtr<IOVNode> node, std::string name,
                                       RadioPtr station);
    // Made, named, marked as the user's own and stored: the new row's id is set.
    ReferenceCountedObjectPtr<OVPlaylist> insertNewPlaylist(const std::string& name);
    PersonalRadioPtr insertNewPersonalRadio(const std::string& name);
    void announceAddedSource(void* context, const ReferenceCountedObjectPtr<IOVNode>& node,
                             const ReferenceCountedObjectPtr<OVNode>& list, const ReferenceCountedObjectPtr<OVNode>& newNode);
    // The load and activate steps that follow the creation of a playlist or personal radio.
    void loadAndActivateAddedSource(void* context, const ReferenceCountedObjectPtr<IOVNode>& node,
                                    const ReferenceCountedObjectPtr<OVNode>& newNode, bool load, bool activate);
    void doGetTrackSourceByNode(void* context, ReferenceCountedObjectPtr<IOVNode> node);

    // Recently played, server collections and state sync (oc_LibraryRecentlyPlayed.cpp, oc_LibraryServerSync.cpp).
public:
    void getRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node, const std::string& filter,
                           bool radioStations, bool stationLists, bool playlists) override;
    void getInternetRadioFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void getInternetRadioRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node) override;
    void syncRadioState(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                        ReferenceCountedObjectPtr<IOVNode> resultNode) override;

private:
    void doGetRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node, std::string filter,
                             bool radioStations, bool stationLists, bool playlists);
    ReferenceCountedObjectPtr<OVNode> doCreateRecentlyPlayedNode(const std::string& filter, bool radioStations,
                                                                 bool stationLists, bool playlists);
    void doGetInternetRadioFavorites(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    void doGetInternetRadioRecentlyPlayed(void* context, ReferenceCountedObjectPtr<IOVNode> node);
    void doSyncRadioState(void* context, ReferenceCountedObjectPtr<IOVNode> requestNode,
                          ReferenceCountedObjectPtr<IOVNode> resultNode);
    // Walks the whole tree below the nodes, each node once, without recursion.
    void doSyncRadioStateNodes(const std::vector<ReferenceCountedObjectPtr<OVNode>>& nodes);
    void syncStationNode(OVNode& node, const RadioPtr& server);
    void syncPersonalRadioNode(OVNode& node, const PersonalRadioPtr& server);
    // The library's station for a server feed, stored when new; null for a feed without server id.
    RadioPtr storedStationForFeed(const RadioPtr& feed);
    // Gives a not started local copy the server's members and drops those the server no longer lists.
    void reconcileFeeds(const PersonalRadioPtr& local, const PersonalRadioPtr& server);
    void storeNewPersonalRadio(const PersonalRadioPtr& server);
    void doMergeState(RadioPtr local, RadioPtr server);
    void doMergeServerState(PersonalRadioPtr local, PersonalRadioPtr server);

    std::string m_databasePath;
    ThreadWithCallQueue m_thread { "Library" };
    ThreadPool m_pool { 1 };
    std::unique_ptr<IMetadataSearchWorker> m_musicBrainzProvider;
    std::unique_ptr<IAlbumArtWorker> m_albumArtProvider;
    ReferenceCountedObjectPtr<Database> m_database;
    RadioRepository m_radioRepository;
    OVPersonalRadioRepository m_personalRadioRepository;
    OVPlaylistRepository m_playlistRepository;
    ArtistRepository m_artistRepository;
    AlbumRepository m_albumRepository { m_artistRepository };
    TrackRepository m_trackRepository;
    LogProvider& m_logProvider;
    VoteProvider& m_voteProvider;
    IStreamManager& m_streamManager;
    std::unique_ptr<JavaScriptEngine> m_scriptEngine;
    SharedData<LibraryState> m_sharedState;
    Listeners<ILibrary::Listener> m_listeners;

    // Orders the purge timer's start, its callback and the shutdown, so that no tick queues onto a
    // thread that is being stopped.
    std::mutex m_timerLock;
    bool m_closing = false;
    // Set by threadExit; a failed thread start leaves the workers to the destructor.
    bool m_workersStopped = false;
    // Library thread only: the all-tracks list is to be loaded ahead, at the first quiet moment or at the
    // latest at the deadline.
    // References of the all-tracks list loaded at once for the "Tracks" screen: its first page and a few more.
    static constexpr size_t allTracksHeadCount = 300;
    bool m_allTracksListWanted = false;
    std::chrono::steady_clock::time_point m_allTracksListDeadline;
};

} // namespace oc
