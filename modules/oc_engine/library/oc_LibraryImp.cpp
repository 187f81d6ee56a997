/*
 * Turns calls from other threads into work on one library thread, which opens the database, sets
 * up the repositories and runs the script plugin. A typical public method hands its arguments to
 * post, and the matching do-method runs later in queue order; the node getters read the shared
 * state at once under its lock. That state also tells a listener that registers late what it
 * missed. Between queued calls the thread loads the all-tracks list in steps, and a timer feeds it
 * purge steps. Shutdown has a fixed order: closing flag, timer, thread, then the workers if the
 * thread has not stopped them.
 */
#include "oc_engine/library/oc_LibraryImp.h"

#include "oc_basics/database/oc_OrvaneDatabase.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/settings/oc_OptionsKeys.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_Genre.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackMedia.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_services/entities/oc_UserActivityType.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"

#include <algorithm>
#include <cctype>

namespace oc
{

namespace
{

// Delays of the purge timer. A backlog of three unused entries goes in three steps about 1 s
// apart; the fourth step finds nothing and starts the 15 s pause.
constexpr int firstPurgeDelayMs = 1000;
constexpr int purgeAgainSoonMs = 1000;
constexpr int purgeIdleDelayMs = 15000;
// The all-tracks list asked for ahead waits for this long a pause in the library's work, at most for the
// longest delay: the start's own requests go first.
constexpr int allTracksQuietMs = 300;
constexpr int allTracksLongestDelayMs = 3000;

// One trace line per failure, whatever the message holds.
std::string onOneLine(std::string text)
{
    std::replace(text.begin(), text.end(), '\r', ' ');
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The size check comes first because this form of std::equal reads as many characters from b as a
// has, past the end of a shorter b. The lambda takes unsigned char because std::tolower is
// undefined for the negative values a plain char can hold.
bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y)
                      { return std::tolower(x) == std::tolower(y); });
}

} // namespace

// The script uses the variable library without declaring it, so it can be evaluated only after
// loadScriptPlugin has defined that variable in the same engine.
const char* const LibraryImp::m_libraryScriptingPlugin =
    "\n"
    "\t\t\tvar tracer = require('tracer');\n"
    "\t\t\t\n"
    "\t\t\tlibrary.on('TrackChanged').subscribe(function (track) {\n"
    "\t\t\t\ttracer.info('library.onTrackChanged: \"' + track.getFeedName() + '\". \"' + track.getArtist() + "
    "'\" - \"' + track.getTitle() + '\", album art searched: ' + track.getAlbumArtSearchIsFinished());\n"
    "\t\t\t});\n"
    "\t\t\t\n"
    "\t\t";

// The default workers need the pool, which is a member of the object still to be built. So a
// factory is passed in, and the constructor calls it once the pool exists.
ReferenceCountedObjectPtr<Library> Library::New(const std::string& databasePath, LogProvider& logProvider,
                                                VoteProvider& voteProvider, IStreamManager& streamManager)
{
    return new LibraryImp(databasePath, logProvider, voteProvider, streamManager, [](ThreadPool& pool) {
        return LibraryImp::Workers(std::make_unique<MusicBrainzSearchWorker>(pool),
                                   std::make_unique<AlbumArtSearchWorker>(pool));
    });
}

ReferenceCountedObjectPtr<Library> Library::New(const std::string& databasePath, LogProvider& logProvider,
                                                VoteProvider& voteProvider, IStreamManager& streamManager,
                                                std::unique_ptr<IMetadataSearchWorker> metadataWorker,
                                                std::unique_ptr<IAlbumArtWorker> albumArtWorker)
{
    // std::function needs a copyable callable and a pair of unique_ptrs cannot be copied, so the
    // lambda shares the pair. The first call moves the workers out; a second call would return two
    // null pointers.
    auto workers = std::make_shared<LibraryImp::Workers>(std::move(metadataWorker), std::move(albumArtWorker));
    return new LibraryImp(databasePath, logProvider, voteProvider, streamManager,
                          [workers](ThreadPool&) { return std::move(*workers); });
}

LibraryImp::LibraryImp(const std::string& databasePath, LogProvider& logProvider, VoteProvider& voteProvider,
                       IStreamManager& streamManager, const WorkerFactory& makeWorkers)
    : m_databasePath(databasePath), m_logProvider(logProvider), m_voteProvider(voteProvider),
      m_streamManager(streamManager)
{
    Workers workers = makeWorkers(m_pool);
    m_musicBrainzProvider = std::move(workers.first);
    m_albumArtProvider = std::move(workers.second);
    m_pool.setThreadPriorities(0);
    // Started last, because threadInit uses both workers straight away on the new thread.
    m_thread.start(this);
}

LibraryImp::~LibraryImp()
{
    close();
    // Tested only after close has stopped the library thread: m_workersStopped has no lock, and
    // threadExit writes it on that thread.
    if (!m_workersStopped)
        stopWorkers();
}

void LibraryImp::close()
{
    {
        // Both places that start the timer test this flag under the same lock, so once it is set
        // the stopTimer below is final. With the timer stopped first, a purge step ending just
        // then could start it again.
        std::lock_guard<std::mutex> guard(m_timerLock);
        m_closing = true;
    }
    stopTimer();
    m_thread.stop(true);
}

// ---- Thread start and end

void LibraryImp::threadInit()
{
    // Passing m_thread as the queue has the search results handled on the library thread, in turn
    // with its other calls.
    m_musicBrainzProvider->addListener(this, &m_thread);
    m_musicBrainzProvider->start();
    m_albumArtProvider->addListener(this, &m_thread);
    m_albumArtProvider->start();

    // The genre list and each repository below take this database, so it comes before them. If
    // opening it throws, the rest is skipped and the loaded flag stays false.
    m_database = OrvaneDatabase::Create(m_databasePath);
    Genre::InitializeGenreList(m_database);

    m_radioRepository.Init(m_database);
    m_artistRepository.Init(m_database);
    m_albumRepository.Init(m_database);
    m_personalRadioRepository.Init(m_database);
    m_personalRadioRepository.setRadioRepository(&m_radioRepository);
    m_playlistRepository.Init(m_database);
    m_trackRepository.Init(m_database);
    m_trackRepository.setLogProvider(&m_logProvider);
    m_trackRepository.setRadioRepository(&m_radioRepository);
    m_trackRepository.setArtistRepository(&m_artistRepository);
    m_trackRepository.setAlbumRepository(&m_albumRepository);
    // Set before checkMediaFolder, so that a folder found unreadable there already reaches the log
    // and the listeners.
    m_trackRepository.setUnreadableFolderHandler([this](const std::string& folder)
                                                 { reportUnreadableMediaFolder(folder); });
    // Said at the start, before any list finds it through its media.
    m_trackRepository.checkMediaFolder(SystemInfo::getStorageDirectory().getChildFile("medias"));
    // The all-tracks source gets its list before any request can ask for it.
    m_trackRepository.ensureAllTracksTrackList(
        dynamic_cast<AllTracksTrackSource*>(getAllTracksNode()->getData().get()));
    // A list loaded in steps shows its head first: the views showing it read the whole list once it is.
    m_trackRepository.setAllTracksLoadedHandler(
        [this](const ReferenceCountedObjectPtr<TrackList>& list)
        {
            // One reference is enough as the signal to read the list again, so no event per track
            // is queued. It is copied under the read lock, which is released before the event is
            // queued. An empty list announces nothing.
            TrackList::TrackRefPtr first;
            {
                TrackList::SharedState::ReadAccess state(list->getState());
                if (!state->trackRefs.empty())
                    first = state->trackRefs.front();
            }
            if (first != nullptr)
                m_listeners.queue(&ILibrary::Listener::onLibraryAddTrackRef, ReferenceCountedObjectPtr<ITrackRef>(first));
        });

    loadScriptPlugin();

    // The flag and the event go together under the lock that addListener also takes. A listener
    // added earlier gets this event, one added later finds the flag set and gets a replay, so
    // neither misses it or gets it twice.
    SharedData<LibraryState>::WriteAccess state(m_sharedState);
    state->loaded = true;
    m_listeners.queue(&ILibrary::Listener::onLibraryLoaded);
}

// The order matters: the first script defines library, the attach ties the module to this object,
// and the plugin then subscribes through it. A failure in any of the three steps throws out of
// threadInit before the library counts as loaded.
void LibraryImp::loadScriptPlugin()
{
    m_scriptEngine = JavaScriptEngine::Create();
    std::string error;
    if (!m_scriptEngine->eval("var library = require('library');", error))
        OC_THROW("Loading library module failed: %s", error.c_str());
    if (!m_scriptEngine->attachNativeInstance("library", this, error))
        OC_THROW("Attaching native instance to library module failed: %s", error.c_str());
    if (!m_scriptEngine->eval(m_libraryScriptingPlugin, error))
        OC_THROW("Loading library plugin failed: %s", error.c_str());
}

void LibraryImp::threadExit()
{
    stopWorkers();
}

void LibraryImp::prepareAllTracksTrackList()
{
    // The flag and the deadline belong to the library thread, so a queued call sets them without a
    // lock. The 3 s count from when this call runs, and asking again before the load has begun
    // moves the deadline back.
    m_thread.queuef(
        [this]
        {
            m_allTracksListWanted = true;
            m_allTracksListDeadline =
                std::chrono::steady_clock::now() + std::chrono::milliseconds(allTracksLongestDelayMs);
        });
}

// Returning true asks for another idle turn. A request passes through three stages over several
// turns: waiting for a quiet moment, starting the load, and continuing it until no step is left.
bool LibraryImp::threadIdle()
{
    if (!m_allTracksListWanted)
        return false;
    // A load under way takes one step per idle turn, so calls queued meanwhile wait for one step at most.
    if (m_trackRepository.isAllTracksTrackListLoading())
    {
        // If the step throws, this stays false and the load is given up, not tried again on each
        // idle turn.
        bool more = false;
        runGuarded("prepareAllTracksTrackList", [&] { more = m_trackRepository.continueAllTracksTrackList(); });
        m_allTracksListWanted = more;
        return more;
    }
    // The wait is 300 ms or the time left, whichever is shorter: with 2500 ms left it is 300, with
    // 120 left it is 120. Once the deadline has passed there is no wait, so calls that keep
    // breaking the quiet cannot put the load off for good.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_allTracksListDeadline -
                                                                            std::chrono::steady_clock::now());
    // A call that arrives meanwhile runs first; the wait starts again after it.
    if (left.count() > 0 && m_thread.waitForCall(static_cast<int>(std::min<int64_t>(left.count(), allTracksQuietMs))))
        return true;
    m_allTracksListWanted = false;
    runGuarded("prepareAllTracksTrackList",
               [this]
               {
                   if (const auto node = getAllTracksNode())
                       if (const auto source = dynamic_cast<OVTrackSource*>(node->getData().get()))
                           m_trackRepository.startAllTracksTrackList(source, allTracksHeadCount);
               });
    // If nothing is loading after the guarded start, the request is over, and loading ahead again
    // takes another call of prepareAllTracksTrackList.
    m_allTracksListWanted = m_trackRepository.isAllTracksTrackListLoading();
    return m_allTracksListWanted;
}

void LibraryImp::stopWorkers()
{
    // Both listeners are removed before either worker is stopped, so that a search ending during
    // the shutdown finds this object no longer registered.
    m_musicBrainzProvider->removeListener(this);
    m_albumArtProvider->removeListener(this);
    m_musicBrainzProvider->stop();
    m_albumArtProvider->stop();
    m_workersStopped = true;
}

// post keeps the operation name as a bare pointer until the call runs, so it must outlive the wait
// in the queue; the callers here pass string literals. The guard neither repeats nor undoes work
// that failed halfway.
void LibraryImp::runGuarded(const char* operation, const std::function<void()>& work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "%s failed: %s", operation, onOneLine(e.what()).c_str());
    }
    catch (...)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "%s failed: unknown exception", operation);
    }
}

// ---- Listeners and the shared state

void LibraryImp::addListener(ILibrary::Listener* listener, CallQueue& queue)
{
    // Registration and replay under one lock, so that no state change falls between them.
    SharedData<LibraryState>::WriteAccess state(m_sharedState);
    // The queue1 calls below reach this listener alone. Its replay runs in order: unreadable
    // folders, then loaded, then the current source.
    m_listeners.add(listener, queue);
    // Found at the thread's start, possibly before this listener came and before the library has loaded.
    for (const std::string& folder : state->unreadableMediaFolders)
        m_listeners.queue1(listener, &ILibrary::Listener::onLibraryMediaFolderUnreadable, folder);
    // Nothing more to replay yet: the listener is registered and gets onLibraryLoaded from
    // threadInit.
    if (!state->loaded)
        return;
    m_listeners.queue1(listener, &ILibrary::Listener::onLibraryLoaded);
    // An activation wins over a resume, so at most one of the two is replayed. The null reference,
    // the position -1 and the false for play tell the listener which source is active without
    // naming a track or asking for playback.
    if (state->trackSourceActivated)
        m_listeners.queue1(listener, &ILibrary::Listener::onLibraryTrackSourceActivated, state->activeNode,
                           state->activeTrackSource, state->activeTrackList, ReferenceCountedObjectPtr<ITrackRef>(),
                           int64_t(-1), false, state->tracksOnly, state->live, state->splitStream);
    else if (state->trackSourceResumed)
        m_listeners.queue1(listener, &ILibrary::Listener::onLibraryTrackSourceResumed, state->resumedTrackSource,
                           state->activeTrackList, state->tracksOnly, state->live, state->splitStream);
}

void LibraryImp::reportUnreadableMediaFolder(const std::string& folder)
{
    m_logProvider.logMediaFolderUnreadable(folder);
    // Storing and announcing under one lock gives a listener the folder once: live if it
    // registered before, by addListener's replay if after.
    SharedData<LibraryState>::WriteAccess state(m_sharedState);
    state->unreadableMediaFolders.push_back(folder);
    m_listeners.queue(&ILibrary::Listener::onLibraryMediaFolderUnreadable, folder);
}

void LibraryImp::removeListener(ILibrary::Listener* listener)
{
    m_listeners.remove(listener);
}

// The counted pointer is copied under the read lock, so the node stays alive for the caller even
// if the state later holds another one. The lock does not cover what the caller then does with the
// node.
ReferenceCountedObjectPtr<OVNode> LibraryImp::templateNode(ReferenceCountedObjectPtr<OVNode> LibraryData::*member)
{
    SharedData<LibraryState>::ReadAccess state(m_sharedState);
    return state->data.*member;
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getFavoritesNode()
{
    return templateNode(&LibraryData::m_allFavorites);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getYourRadioStationsNode()
{
    return templateNode(&LibraryData::m_yourRadioStations);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getYourPersonalRadiosNode()
{
    return templateNode(&LibraryData::m_yourPersonalRadios);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getPersonalRadioSelectionNode()
{
    return templateNode(&LibraryData::m_personalRadioSelection);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getYourPlaylistsNode()
{
    return templateNode(&LibraryData::m_yourPlaylists);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getPlaylistSelectionNode()
{
    return templateNode(&LibraryData::m_playlistSelection);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getAllTracksNode()
{
    return templateNode(&LibraryData::m_allTracks);
}

ReferenceCountedObjectPtr<OVNode> LibraryImp::getListViewTree(int tree)
{
    // Tree 2 has no case here and goes to menuModelTree with the rest; that function serves 5 to
    // 8, so 2 gives null.
    switch (tree)
    {
    case 0:
        return templateNode(&LibraryData::m_radios);
    case 1:
        return templateNode(&LibraryData::m_personalRadios);
    case 3:
        return templateNode(&LibraryData::m_radioSelection);
    case 4:
        return templateNode(&LibraryData::m_personalRadioSelection);
    default:
        return menuModelTree(tree);
    }
}

// ---- Recorded media and track sources

void LibraryImp::addTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media, ReferenceCountedObjectPtr<TrackList> trackList,
                               const std::string& artist, const std::string& title, bool allowDuplicate,
                               bool lookUpMetadata)
{
    // post stores its own copies, so the caller's strings may go once this returns, and the
    // counted pointers keep the media and the list alive until the call has run. The other posting
    // methods rely on the same.
    post("doAddTrackMedia", &LibraryImp::doAddTrackMedia, media, trackList, artist, title, allowDuplicate,
         lookUpMetadata);
}

void LibraryImp::updateTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media)
{
    post("doUpdateTrackMedia", &LibraryImp::doUpdateTrackMedia, media);
}

void LibraryImp::updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource> source,
                                  ReferenceCountedObjectPtr<TrackMedia> media, const std::string& artist,
                                  const std::string& title, const std::string& album, int year, int trackNumber,
                                  int rating, int genre, const std::string& comment, bool trimmed)
{
    // Year, track number, rating and genre are four ints in a row, which compile in any order;
    // filling the fields by name keeps them apart from here on.
    UpdateTrackMediaParams params;
    params.artist = artist;
    params.title = title;
    params.album = album;
    params.trackNumber = trackNumber;
    params.year = year;
    params.genre = genre;
    params.rating = rating;
    params.comments = comment;
    // The last flag is the user's edit in the track-information editor.
    params.editedByUser = trimmed;
    params.trackSource = source;
    post("doUpdateTrackMediaContent", &LibraryImp::doUpdateTrackMediaContent, media, std::move(params));
}

void LibraryImp::finishTrackMedia(ReferenceCountedObjectPtr<TrackMedia> media,
                                  ReferenceCountedObjectPtr<TrackList> trackList)
{
    // The media's add may still be queued before this: its ID is known on the library thread only.
    if (media != nullptr)
        post("doFinishTrackMedia", &LibraryImp::doFinishTrackMedia, media, trackList);
}

void LibraryImp::setAlreadyExported(std::vector<ReferenceCountedObjectPtr<ITrack>> tracks, bool exported)
{
    post("doSetAlreadyExported", &LibraryImp::doSetAlreadyExported, std::move(tracks), exported);
}

void LibraryImp::trackActivity(int activityType, ReferenceCountedObjectPtr<Radio> radio)
{
    post("doTrackActivity", &LibraryImp::doTrackActivity, activityType, radio);
}

void LibraryImp::updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio)
{
    post("doUpdateRadioStationStreams", &LibraryImp::doUpdateRadioStationStreams, radio);
}

void LibraryImp::deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source)
{
    post("doDeleteTrackSourceFromLibrary", &LibraryImp::doDeleteTrackSourceFromLibrary, source);
}


// ---- Activity, page views, settings and properties

void LibraryImp::doTrackActivity(int activityType, ReferenceCountedObjectPtr<Radio> radio)
{
    // The do-methods belong on the library thread and are reached through post; the assertion
    // catches a direct call from another thread.
    OC_ASSERT_ON_QUEUE(m_thread);
    m_voteProvider.LogActivity(static_cast<UserActivityType::eUserActivityType>(activityType),
                               VoteProvider::StationPtr(radio));
}

void LibraryImp::trackPageView(const std::string& path, const std::string& actionName)
{
    post("doTrackPageView", &LibraryImp::doTrackPageView, path, actionName);
}

void LibraryImp::doTrackPageView(std::string path, std::string actionName)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    m_voteProvider.trackPageView(path, actionName);
}

void LibraryImp::updateOptions()
{
    post("doUpdateOptions", &LibraryImp::doUpdateOptions);
}

void LibraryImp::doUpdateOptions()
{
    OC_ASSERT_ON_QUEUE(m_thread);
    Options::Save();
}

bool LibraryImp::isSecretSettingKey(const std::string& key)
{
// The list macro applies this to each secret setting's name, giving a chain of comparisons with
// the name as text. A setting added to the list is covered without a change here, and a key that
// differs only in case matches too.
#define OC_MATCH_SECRET(Name)                                                                                          \
    if (equalsIgnoringCase(key, #Name))                                                                                \
        return true;
    OC_OPTIONS_SECRET_SETTINGS(OC_MATCH_SECRET)
#undef OC_MATCH_SECRET
    return false;
}

template <typename Value, typename Member>
void LibraryImp::postStoreProperty(const char* operation, Member member, const std::string& key, const Value& value)
{
    // Checked on the caller's thread, so a secret value never enters the queue. The warning names
    // the key but not the value, and the caller gets no error: the write is dropped.
    if (isSecretSettingKey(key))
    {
        CTracer::Instance()->Write(CTracer::WARNING, "Property %s not stored: secret settings stay in the credential store",
                                   onOneLine(key).c_str());
        return;
    }
    post(operation, member, key, value);
}

// Each overload passes a do-method with a name of its own, because a pointer to an overloaded
// member could not be deduced by the template.
void LibraryImp::storeProperty(const std::string& key, const std::string& value)
{
    postStoreProperty("doStorePropertyString", &LibraryImp::doStorePropertyString, key, value);
}

void LibraryImp::storeProperty(const std::string& key, bool value)
{
    postStoreProperty("doStorePropertyBool", &LibraryImp::doStorePropertyBool, key, value);
}

void LibraryImp::storeProperty(const std::string& key, int64_t value)
{
    postStoreProperty("doStorePropertyInt64", &LibraryImp::doStorePropertyInt64, key, value);
}

void LibraryImp::storeProperty(const std::string& key, double value)
{
    postStoreProperty("doStorePropertyDouble", &LibraryImp::doStorePropertyDouble, key, value);
}

void LibraryImp::doStorePropertyString(std::string key, std::string value)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    m_database->Store(key, value);
}

void LibraryImp::doStorePropertyBool(std::string key, bool value)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    m_database->Store(key, value);
}

void LibraryImp::doStorePropertyInt64(std::string key, int64_t value)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Names the long long type outright, since int64_t is plain long on some platforms.
    m_database->Store(key, static_cast<long long>(value));
}

void LibraryImp::doStorePropertyDouble(std::string key, double value)
{
    OC_ASSERT_ON_QUEUE(m_thread);
    m_database->Store(key, value);
}

// ---- Purge timer

void LibraryImp::startPurgingTimer()
{
    // Makes the test and the start one step; otherwise close could set the flag and stop the timer
    // in between, and the timer would run on.
    std::lock_guard<std::mutex> guard(m_timerLock);
    if (!m_closing)
        startTimer(firstPurgeDelayMs);
}

void LibraryImp::timerCallback()
{
    std::lock_guard<std::mutex> guard(m_timerLock);
    // Each tick stops the timer, and it starts again only after the purge step has run, so a slow
    // step cannot pile up more of them in the queue.
    stopTimer();
    if (!m_closing)
        post("doPurgeUnusedEntry", &LibraryImp::doPurgeUnusedEntry);
}

void LibraryImp::doPurgeUnusedEntry()
{
    OC_ASSERT_ON_QUEUE(m_thread);
    // Stays false when the step throws, so the next one comes after 15 s. The restart stands
    // outside the guard, so one failure does not end the purging.
    bool removed = false;
    runGuarded("doPurgeUnusedEntry", [&] { removed = purgeUnusedEntry(); });
    restartPurgingTimer(removed);
}

void LibraryImp::restartPurgingTimer(bool removedSomething)
{
    std::lock_guard<std::mutex> guard(m_timerLock);
    // A step queued earlier can still run while close is stopping the thread; starting the timer
    // then would undo the stop.
    if (!m_closing && !m_thread.isStopped())
        startTimer(removedSomething ? purgeAgainSoonMs : purgeIdleDelayMs);
}

} // namespace oc
