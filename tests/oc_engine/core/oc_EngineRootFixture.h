/*
 * Builds the providers, buffer pool and mixer that an OVCoreImp needs, and takes them down again
 * around each test. The constructor stops short of the root itself, so a test can first change
 * settings or network status and then call makeRoot(). Notices reach a listener such as CoreEvents
 * only while the test pumps the gui queue, through pumpUntil() or pumpBriefly(). The destructor
 * releases the root before the objects it was given, and flushes gui in between.
 */
#pragma once

// What the GUI root builds around the engine root, in a fresh home: the settings store on "Orvane.db", the
// block pool, the real event log and activity tracker, the real mixer on the virtual output device, and
// reachability through its settable source. Every deployment origin points at a loopback server.
#include "oc_TransportTestSupport.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/localisation/oc_LocalisedStrings.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixer.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_engine/core/oc_IAppUpdater.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/core/oc_OVCoreImp.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_EventLog.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"
#include "support/oc_TempHome.h"
#include "support/oc_TraceCapture.h"

#include "coreaudio/oc_VirtualAudio.h"
#include "systemconfiguration/oc_Reachability.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{

// What the engine root told one listener, on the GUI queue.
class CoreEvents : public IOVCore::Listener
{
public:
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override
    {
        // A null library is kept too, so libraries gains one entry for each "loaded" or "loaded
        // null" in the log, in the same order.
        libraries.push_back(library);
        log.add(library != nullptr ? "loaded" : "loaded null");
    }
    void onCoreShowTrimDialog(ReferenceCountedObjectPtr<TrackRef> ref) override
    {
        trimRef = ref;
        log.add("trim");
    }
    void onCoreShowTrackExportDialog(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, std::string text) override
    {
        exportRefs = refs;
        log.add("export " + text);
    }
    void onCoreShowFavoritesManagerDialog() override { log.add("favorites"); }

    std::vector<std::string> events() const { return log.snapshot(); }

    std::vector<ReferenceCountedObjectPtr<ILibrary>> libraries;
    // Holds the reference of the latest trim request only, and keeps that object alive until the
    // next request or the end of the test.
    ReferenceCountedObjectPtr<TrackRef> trimRef;
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> exportRefs;

private:
    EventLog log;
};

// The volume the mixer reports, on the GUI queue.
class MixerVolume : public IAudioMixerListener
{
public:
    void OnAudioMixerVolumeChanged(float newVolume, bool newMute) override
    {
        volume = newVolume;
        mute = newMute;
        ++reports;
    }
    float volume = -1.0f;
    bool mute = true;
    // Stays 0 until the first notice, which lets a test tell the start values above from reported
    // ones.
    int reports = 0;
};

// The names of the process's threads, as the kernel keeps them (15 bytes at most).
inline std::vector<std::string> threadNames()
{
    std::vector<std::string> names;
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return names;
    while (dirent* entry = readdir(tasks))
    {
        // Skips "." and ".."; the other entries are named after thread ids.
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        // A thread may end between readdir() and the opening of its comm file. The read then fails
        // and the thread is left out.
        if (std::getline(comm, name))
            names.push_back(name);
    }
    closedir(tasks);
    std::sort(names.begin(), names.end());
    return names;
}

// Matches whole names, so a thread name longer than 15 bytes has to be passed in its shortened
// form. Several threads of one name each count.
inline size_t countOf(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
}

class EngineRootFixture : public ::testing::Test
{
protected:
    // As the application object does before anything else of the engine; the library's plugin scripts
    // need the script modules.
    static void SetUpTestSuite() { IOVCore::GlobalInit(); }

    EngineRootFixture()
    {
        // The origins are set before the settings and providers below are created, so nothing
        // built here can start with other values.
        for (const char* name : { "ORVANE_SERVICE_ORIGIN", "ORVANE_INTERNATIONAL_ORIGIN", "ORVANE_MUSICBRAINZ_ORIGIN",
                                  "ORVANE_APPLE_MUSIC_ORIGIN" })
            environment.set(name, server.origin());
        environment.set("ORVANE_ANALYTICS_APP_URL", server.url("/"));
        Options::Init("org.orvane.Orvane", "3.2", "0", "Homepage", 25, "en", (home.home() / "Music").string());
        VirtualAudio::reset();
        logProvider = new LogProvider();
        voteProvider = new VoteProvider("org.orvane.Orvane", "3.2", "direct", "0123456789abcdef",
                                        Time(1600000000000LL), Time(1650000000000LL), 3);
        mixer = AudioMixer::New(gui, *pool);
        // The lambda holds its own share of the status source, and each reachability object it
        // makes reads that same source. A test can therefore change the network state through
        // status after the provider exists.
        reachability = new NetworkReachabilityProvider(
            [s = status] { return platform::Reachability::reachabilityWithStatusSource(s); });
    }

    ~EngineRootFixture() override
    {
        // Null when the test never called makeRoot(); only the providers and the mixer are then
        // taken down.
        if (root != nullptr)
        {
            root->removeListener(&seen);
            if (!shutDown)
                root->shutdown();
            root = nullptr;
        }
        // Delivers what the root left on the queue while the mixer and the providers still exist.
        // The second flush below does the same for what closing reachability and releasing the
        // mixer may queue.
        gui.flush();
        reachability->Close();
        reachability = nullptr;
        mixer = nullptr;
        gui.flush();
        voteProvider->Stop();
        voteProvider = nullptr;
        logProvider->stop();
        logProvider = nullptr;
        // The audio device, the settings and the text mappings are shared by the whole process, so
        // they are put back for the next test once their users here are gone.
        VirtualAudio::reset();
        Options::Close();
        LocalisedStrings::setCurrentMappings(nullptr);
    }

    void makeRoot()
    {
        // The second smart pointer shares the object's own reference count, so the root and the
        // fixture both hold the provider. Call this once per test: a second call would replace the
        // first root without shutting it down.
        root = new OVCoreImp(gui, pool, logProvider, voteProvider, mixer,
                             ReferenceCountedObjectPtr<INetworkReachabilityProvider>(reachability.get()));
    }

    // The root stays non-null, so a test can still look at it after the shutdown. The flag keeps
    // the destructor from shutting it down a second time.
    void shutdownRoot()
    {
        root->shutdown();
        shutDown = true;
    }

    std::string databasePath() const { return Options::DatabaseFile().getFullPathName(); }

    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        return pumpGuiUntil(gui, holds, timeout);
    }

    // Runs the message loop a little, so that anything wrongly posted would arrive.
    void pumpBriefly()
    {
        // Five rounds of 5 ms run the message loop for about 25 ms. Each round flushes gui first,
        // so calls queued by one round are run in the next.
        for (int i = 0; i < 5; ++i)
        {
            gui.flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    // Declared first, so it is destroyed last, after the members that may still use files under
    // it.
    TempHome home;
    HttpTestEnvironment environment;
    LoopbackServer server;
    TraceCapture trace { CTracer::INFO };
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    ReferenceCountedObjectPtr<LogProvider> logProvider;
    ReferenceCountedObjectPtr<VoteProvider> voteProvider;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    std::shared_ptr<platform::SettableReachabilityStatusSource> status =
        std::make_shared<platform::SettableReachabilityStatusSource>(1);
    ReferenceCountedObjectPtr<NetworkReachabilityProvider> reachability;
    ReferenceCountedObjectPtr<OVCoreImp> root;
    CoreEvents seen;
    bool shutDown = false;
};

} // namespace oc::test
