/*
 * Replaces the engine around the application object, so that tests can run its startup and
 * shutdown and read the calls from one event log. TestApp gives its CoreView a factory that builds
 * an AppEngineRoot, which reports the given library as loaded when asked to open one and reports
 * null on shutdown. The library, the updater, the root and the application all hold the log by
 * reference, so it must outlive them.
 */
#pragma once

#include "app/oc_OrvaneApp.h"
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_engine/core/oc_AppUpdater.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_NullLibrary.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace oc::test
{

// A library that answers a resume at once on each listener's queue and writes down the calls it gets.
class ResumingLibrary : public NullLibrary
{
public:
    explicit ResumingLibrary(EventLog& events) : events(events) {}

    void addListener(Listener* added, CallQueue& queue) override
    {
        events.add("library addListener");
        listeners.add(added, queue);
    }
    void removeListener(Listener* removed) override
    {
        events.add("library removeListener");
        listeners.remove(removed);
    }
    void startPurgingTimer() override { events.add("startPurgingTimer"); }
    void resumeTrackSource(int64_t id, int kind, bool play) override
    {
        // For id 5, kind 1 and play set, the entry reads "resumeTrackSource 5 1 play". Tests
        // compare such text, so its wording matters.
        events.add("resumeTrackSource " + std::to_string(id) + " " + std::to_string(kind) + " " + (play ? "play" : "no play"));
        // The answer is the same for every request: no track source, no list and three false
        // flags. The arguments reach only the log.
        listeners.queue(&Listener::onLibraryTrackSourceResumed, ReferenceCountedObjectPtr<OVTrackSource>(),
                        ReferenceCountedObjectPtr<TrackList>(), false, false, false);
    }

private:
    EventLog& events;
    Listeners<Listener> listeners;
};

// The real update checker's permission, with the check itself only written down.
class RecordingUpdater : public IAppUpdater
{
public:
    explicit RecordingUpdater(EventLog& events) : events(events), real(AppUpdater::New()) {}

    // Listeners are dropped, not passed on to the real updater, so none registered here hears from
    // it.
    void addListener(Listener*, CallQueue&) override {}
    void removeListener(Listener*) override {}
    bool isAskUserPermitted() override { return real->isAskUserPermitted(); }
    void checkForUpdate() override { events.add("checkForUpdate"); }
    void downloadAndValidateUpdate() override {}
    void performUpdate() override {}
    void stop() override { real->stop(); }

private:
    EventLog& events;
    ReferenceCountedObjectPtr<IAppUpdater> real;
};

// An engine root with a real environment tracker and the core view's event log, whose library opens at once
// (when the test gave one) and which writes down what the application asks of it.
class AppEngineRoot : public FakeOVCore
{
public:
    AppEngineRoot(EventLog& events, ReferenceCountedObjectPtr<LogProvider> log, ReferenceCountedObjectPtr<ILibrary> library,
                  ReferenceCountedObjectPtr<IAudioMixer> mixer)
        : events(events), log(std::move(log)), library(std::move(library)), mixer(std::move(mixer)),
          environment(IEnvironmentTracker::New()), updater(new RecordingUpdater(events))
    {
        // The parameter of the same name was moved from above and is empty by now, so this-> is
        // needed to reach the member. The log provider must not be null.
        this->log->start();
    }

    // These getters lend plain pointers that are valid as long as the root lives; getIMixerPtr
    // hands out a counted reference.
    IEnvironmentTracker* getIEnvironmentTracker() override { return environment.get(); }
    LogProvider* getLogProvider() override { return log.get(); }
    IAppUpdater* getAppUpdater() override { return updater.get(); }
    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override { return mixer; }

    void openLibrary(std::string databaseFile) override
    {
        events.add("openLibrary " + databaseFile);
        // Without a library the request is logged but no load is reported, which lets a test keep
        // the application waiting for it.
        if (library != nullptr)
            reportLibraryLoaded(library);
    }
    void shutdown() override
    {
        events.add("engine shutdown");
        // Runs after the log entry and before the null library is reported, so a test can look at
        // the application between the two.
        if (onShutdown)
            onShutdown();
        reportLibraryLoaded(nullptr);
    }

    std::function<void()> onShutdown;

private:
    EventLog& events;
    ReferenceCountedObjectPtr<LogProvider> log;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    ReferenceCountedObjectPtr<IEnvironmentTracker> environment;
    ReferenceCountedObjectPtr<IAppUpdater> updater;
};

// The application object on the fake engine root, whose end of the message loop is only written down.
class TestApp : public OrvaneApp
{
public:
    TestApp(EventLog& events, ReferenceCountedObjectPtr<ILibrary> library) : events(events), library(std::move(library)) {}

    // Does not own the root: null until the factory has run, and usable only while something else
    // keeps the root alive.
    AppEngineRoot* engineRoot = nullptr;
    bool failEngineRoot = false;
    std::function<void()> onEngineShutdown;

protected:
    std::unique_ptr<CoreView> createCoreView(juce::ApplicationCommandManager* commandManager) override
    {
        return std::make_unique<CoreView>(
            commandManager,
            [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider> log,
                   ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer> mixer)
                -> ReferenceCountedObjectPtr<IOVCore> {
                // Thrown before anything is built, so engineRoot keeps its earlier value.
                if (failEngineRoot)
                    throw std::runtime_error("The engine root could not be built");
                ReferenceCountedObjectPtr<AppEngineRoot> root(new AppEngineRoot(events, log, library, mixer));
                // Looks up onEngineShutdown only at shutdown, so a test may set or change it after
                // the root has been built.
                root->onShutdown = [this] {
                    if (onEngineShutdown)
                        onEngineShutdown();
                };
                engineRoot = root.get();
                // The count lives in the object, so this new pointer keeps the root alive once the
                // local one is gone.
                return ReferenceCountedObjectPtr<IOVCore>(root.get());
            });
    }

    void quitMessageLoop() override { events.add("quit"); }

private:
    EventLog& events;
    ReferenceCountedObjectPtr<ILibrary> library;
};

} // namespace oc::test
