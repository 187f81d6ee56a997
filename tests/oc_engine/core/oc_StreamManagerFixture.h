/*
 * Runs a real stream manager between a library and a transport that the test controls, so that a
 * test can act on the manager and then read what came out. Calls on the library become short texts
 * kept under a lock; state, message and log notices gather in a recorder reached through the
 * notice queue. A test calls the manager, lets barrier() send a marker through it and drain the
 * notices, then compares texts or snapshots. Library, transport and listener are set before the
 * manager starts, and the destructor lets go of the manager before the providers it was built on.
 */
#pragma once

// A started stream manager on real parts: the event log in "Log.db", the settable reachability source, the
// environment tracker, the settings store and feeds against the loopback ICY server; a library and a transport
// that record what the manager asks of them and let the test play their events.

#include "oc_engine/core/oc_NoticeQueue.h"

#include <atomic>

#include "oc_basics/info/oc_EnvironmentTracker.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/scripting/oc_TracerScriptingBridge.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_data/general/oc_OVPersonalRadio.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_StreamManagerImpl.h"
#include "oc_engine/recording/oc_OCHttpShoutcastRecorderScriptingBridge.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeTransport.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_ManualClock.h"
#include "support/oc_NullLibrary.h"
#include "support/oc_TempHome.h"

#include "systemconfiguration/oc_Reachability.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// The library as the stream manager sees it: its listener, and the calls made on it.
class StreamTestLibrary : public NullLibrary
{
public:
    // Keeps a single listener: a later registration replaces the earlier one, and post() reaches
    // only the latest.
    void addListener(Listener* newListener, CallQueue& queue) override
    {
        std::lock_guard<std::mutex> guard(lock);
        listener = newListener;
        listenerQueue = &queue;
    }
    // Clears the listener whichever one is passed. The queue pointer stays, but post() checks the
    // listener before it uses the queue.
    void removeListener(Listener*) override
    {
        std::lock_guard<std::mutex> guard(lock);
        listener = nullptr;
    }
    // Posts a library event to the registered listener on its queue.
    template <typename Member, typename... Args> void post(Member member, Args... args)
    {
        // The lock covers both the check and the queueing, so the listener cannot be removed
        // between them. The event itself runs later, without the lock, on copies of the arguments.
        std::lock_guard<std::mutex> guard(lock);
        // A failed assertion leaves post() only; the calling test runs on.
        ASSERT_NE(listener, nullptr);
        Listener* target = listener;
        listenerQueue->queuef([target, member, args...] { (target->*member)(args...); });
    }

    void updateTrackMedia(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackMedia>,
                          const std::string& artist, const std::string& title, const std::string&, int, int,
                          int rating, int genre, const std::string&, bool) override
    {
        // Both labels are stored before the text is added, so a test that has found the text in
        // calls reads labels at least as new as that call.
        lastRating = rating;
        lastGenre = genre;
        add("updateTrackMedia(" + std::string(source != nullptr ? source->getName() : "none") + ", " + artist +
            ", " + title + ")");
    }
    // The labels of the last relabel; nobody gave the track a genre or a rating.
    std::atomic<int> lastRating { 99 };
    std::atomic<int> lastGenre { 99 };
    void addTrackMedia(ReferenceCountedObjectPtr<TrackMedia>, ReferenceCountedObjectPtr<TrackList>,
                       const std::string& artist, const std::string& title, bool, bool) override
    {
        add("addTrackMedia(" + artist + ", " + title + ")");
    }
    // The type is logged as its plain number, such as "trackActivity(2, Name)". The radio is
    // dereferenced unchecked and must not be null.
    void trackActivity(int type, ReferenceCountedObjectPtr<Radio> radio) override
    {
        add("trackActivity(" + std::to_string(type) + ", " + radio->getName() + ")");
    }
    void updateRadioStationStreams(ReferenceCountedObjectPtr<Radio> radio) override
    {
        add("updateRadioStationStreams(" + radio->getName() + ")");
    }
    // The marker of barrier() also arrives here, as "deleteTrackSourceFromLibrary(barrier)", so
    // tests that compare whole snapshots will find it among the calls.
    void deleteTrackSourceFromLibrary(ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        add("deleteTrackSourceFromLibrary(" + source->getName() + ")");
    }
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        // Map and text go in under one lock, so a reader that sees the call also finds its map.
        // add() cannot be used here: it takes the same mutex, which is not recursive.
        std::lock_guard<std::mutex> guard(lock);
        removals.push_back(refs);
        calls.push_back("removeTrackRefsFromPlaylist");
    }

    std::vector<std::string> snapshot() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return calls;
    }
    // Counts exact matches of the whole text, not prefixes, on a copy, so the lock is not held
    // while comparing.
    size_t count(const std::string& call) const
    {
        size_t n = 0;
        for (const std::string& made : snapshot())
            n += made == call ? 1 : 0;
        return n;
    }
    std::vector<std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>> removalMaps() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return removals;
    }

private:
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(lock);
        calls.push_back(call);
    }

    // Guards the listener, its queue, the calls and the removals; mutable because the const
    // readers lock it too.
    mutable std::mutex lock;
    Listener* listener = nullptr;
    CallQueue* listenerQueue = nullptr;
    std::vector<std::string> calls;
    std::vector<std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>> removals;
};

// A transport whose events the test plays to the registered listener.
class StreamTestTransport : public FakeTransport
{
public:
    void addTransportListener(TransportListener* newListener, CallQueue& queue) override
    {
        // The base class gets the registration as well, so whatever FakeTransport does with its
        // listener goes on working beside post().
        FakeTransport::addTransportListener(newListener, queue);
        listener = newListener;
        listenerQueue = &queue;
    }
    // Takes one function over the listener, so a test can play several events in a single queued
    // step and nothing else on the queue runs between them.
    void post(std::function<void(TransportListener&)> event)
    {
        ASSERT_NE(listener, nullptr);
        TransportListener* target = listener;
        listenerQueue->queuef([target, event] { event(*target); });
    }

private:
    TransportListener* listener = nullptr;
    CallQueue* listenerQueue = nullptr;
};

// Has no lock of its own: the fixture reads it after notices.synchronize() or inside
// notices.waitUntil().
class StateRecorder : public IStreamManager::Listener, public LogProvider::Listener
{
public:
    void onStreamManagerStateChanged(IStreamManager::StreamManagerState state) override { states.push_back(state); }
    void onStreamManagerMessage(std::string url, std::string text) override { messages.push_back(text); }
    void onGetLogFinished(void*, std::vector<Log> rows) override
    {
        // Each answer replaces the rows of the one before. The counter rises last, so whoever
        // waits for it finds the new rows in place.
        logRows = rows;
        ++logAnswers;
    }

    // The snapshots other than those that only brought a new streaming title: a running feed's titles come
    // whenever its connection reports one.
    size_t registryNotices() const
    {
        // The first snapshot counts, and so does one equal to its predecessor. With a start, then
        // a new title, then an added source, the result is 2: only the middle snapshot is skipped.
        size_t count = 0;
        for (size_t i = 0; i < states.size(); ++i)
            if (i == 0 || !onlyTitlesDiffer(states[i - 1], states[i]))
                ++count;
        return count;
    }

    std::vector<IStreamManager::StreamManagerState> states;
    std::vector<std::string> messages;
    std::vector<Log> logRows;
    int logAnswers = 0;

private:
    static bool onlyTitlesDiffer(const IStreamManager::StreamManagerState& a, const IStreamManager::StreamManagerState& b)
    {
        // With equal sizes, finding each key of a in b is enough to show that both maps hold the
        // same sources.
        if (a.currentTrackSource != b.currentTrackSource || a.activeTrackSources.size() != b.activeTrackSources.size())
            return false;
        bool titleChanged = false;
        for (const auto& [key, x] : a.activeTrackSources)
        {
            const auto found = b.activeTrackSources.find(key);
            if (found == b.activeTrackSources.end())
                return false;
            const auto& y = found->second;
            if (x.trackRef != y.trackRef || x.live != y.live || x.splitStream != y.splitStream
                || x.tracksOnly != y.tracksOnly || x.background != y.background || x.state != y.state
                || x.stopped != y.stopped)
                return false;
            titleChanged = titleChanged || x.streamingTitle != y.streamingTitle;
        }
        // False for two identical snapshots, which is why a repeated notice still counts in
        // registryNotices().
        return titleChanged;
    }
};

class StreamManagerTest : public ::testing::Test
{
protected:
    using Entry = IStreamManager::ActiveTrackSource;

    StreamManagerTest()
    {
        // The options are set before any provider or the manager is built, so whatever these read
        // while starting comes from this test's temporary home.
        Options::setLanguageStrings("en");
        std::filesystem::create_directories(home.dataHome() / "Orvane");
        Options::DatabaseFile(File((home.dataHome() / "Orvane" / "Orvane.db").string()));
        Options::StorageDirectory(File((home.home() / "storage").string()));
        Options::MinimumRemainingStorage(0);
        Options::RecordingMode(0);
        Options::WifiRecordingOnly(true);
        Options::RemovePartialMedias(false);
        Options::RemoveShortMedias(false);
        TracerScriptingBridge::Register();
        OCHttpShoutcastRecorderScriptingBridge::Register();
        // Without titles: their notices would come at any time.
        IcyStream plain;
        plain.metaInt = 0;
        server.icyStream("/radio", plain);
        logProvider = new LogProvider(clock);
        logProvider->start();
        logProvider->addListener(&recorder, notices);
        // The lambda holds its own shared pointer to the status source, the same object that
        // setNetwork() changes later.
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
        reachability->Start();
        environment = new EnvironmentTracker();
        manager = new StreamManagerImpl(gui, mixer, *logProvider, *reachability, *environment, clock);
        manager->setLibrary(library.get());
        manager->setTransport(transport.get());
        manager->addListener(&recorder, notices);
        manager->start(false);
        // Waits for the notices of the start and drops their states, so that a test counts from an
        // empty list. Messages and log rows are not cleared.
        barrier();
        recorder.states.clear();
    }

    ~StreamManagerTest() override
    {
        manager->stop();
        manager->removeListener(&recorder);
        // Notices already queued for the recorder are run before the manager is released.
        notices.synchronize();
        manager = nullptr;
        reachability->Close();
        logProvider->removeListener(&recorder);
        logProvider->stop();
        // A list and its references hold each other; without this they would outlive the test.
        for (const auto& list : lists)
        {
            list->setCurrentTrackRef(nullptr);
            list->clear();
        }
        // Options and string mappings are set through static calls, so they would otherwise carry
        // over to the next test in the process.
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    // Returns once the worker has run everything queued before.
    void barrier()
    {
        const std::string call = "deleteTrackSourceFromLibrary(barrier)";
        // Every barrier adds the same text, so the count must rise above its earlier value: with
        // two barriers done, before is 2 and the wait ends at 3.
        const size_t before = library->count(call);
        manager->deleteActiveTrackSource(barrierSource);
        ASSERT_TRUE(notices.waitUntil([&] { return library->count(call) > before; }));
        // The marker shows only that the worker got this far; the notices it had queued for the
        // recorder by then still have to be run.
        notices.synchronize();
    }

    // IDs run 1, 2, 3 and so on, so stations of one test differ in ID even under equal names. They
    // all share the one loopback feed.
    ReferenceCountedObjectPtr<Radio> station(const std::string& name)
    {
        ReferenceCountedObjectPtr<Radio> radio = Radio::New();
        radio->setName(name);
        radio->setID(++nextID);
        std::vector<RadioStream> streams(1);
        streams[0].Url(server.url("/radio"));
        radio->Streams(streams);
        return radio;
    }
    ReferenceCountedObjectPtr<TrackList> listOf(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        lists.push_back(TrackList::New(source));
        return lists.back();
    }

    // Without a list, one is made and kept for the destructor. A list passed in should come from
    // listOf(), as add() does not record it for clearing.
    void add(const ReferenceCountedObjectPtr<OVTrackSource>& source, bool live = false, bool tracksOnly = false,
             bool background = false, ReferenceCountedObjectPtr<TrackList> list = nullptr)
    {
        if (list == nullptr)
            list = listOf(source);
        manager->addActiveTrackSource(source, list, list->getCurrentITrackRef(), live, false, tracksOnly, background);
        barrier();
    }

    // Looks only at the latest snapshot and matches by object. An absent source and a missing
    // snapshot both give a default Entry, so the result alone cannot tell them from an entry with
    // default values.
    Entry lastEntryOf(const OVTrackSource* source)
    {
        notices.synchronize();
        if (recorder.states.empty())
            return Entry();
        const auto& map = recorder.states.back().activeTrackSources;
        const auto found = map.find(source);
        return found != map.end() ? found->second : Entry();
    }

    // The messages of the log, oldest first.
    std::vector<std::string> logMessages()
    {
        // The count is taken before the request, so an answer that comes at once is not missed and
        // an older one is not mistaken for it.
        const int before = recorder.logAnswers;
        logProvider->getLog(this, "", 0, Time(), Time(), 0, false);
        EXPECT_TRUE(notices.waitUntil([&] { return recorder.logAnswers > before; }));
        std::vector<std::string> messages;
        for (const Log& row : recorder.logRows)
            messages.push_back(row.getMessage());
        return messages;
    }

    // The barrier does not prove that the manager has seen the new status; follow with
    // waitForState() where the effect matters.
    void setNetwork(int networkStatus)
    {
        status->setStatus(networkStatus);
        barrier();
    }

    // Reachability notices may reach the worker after later calls: wait for their effect.
    void waitForState(const OVTrackSource* source, IStreamManager::State state)
    {
        // Gives up after 200 rounds without failing, so the test must still check the state
        // afterwards.
        for (int i = 0; i < 200 && lastEntryOf(source).state != state; ++i)
            barrier();
    }

    // Members are destroyed in reverse order: the queues, the mixer and the recorder stand before
    // the manager and so outlive it, and the temporary home goes last.
    TempHome home;
    HttpTestEnvironment environmentVariables;
    LoopbackServer server;
    ManualClock clock;
    NoticeQueue notices;
    ManualCallQueue gui { "GUI" };
    FakeAudioMixer mixer;
    StateRecorder recorder;
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<EnvironmentTracker> environment;
    ReferenceCountedObjectPtr<StreamTestLibrary> library = new StreamTestLibrary();
    ReferenceCountedObjectPtr<StreamTestTransport> transport = new StreamTestTransport();
    ReferenceCountedObjectPtr<StreamManagerImpl> manager;
    // Never added as an active source; it serves only to be deleted, which gives a library call
    // that changes none of the test's own stations.
    ReferenceCountedObjectPtr<Radio> barrierSource = [] {
        auto radio = Radio::New();
        radio->setName("barrier");
        return radio;
    }();
    std::vector<ReferenceCountedObjectPtr<TrackList>> lists;
    int64_t nextID = 0;
};

} // namespace oc::test
