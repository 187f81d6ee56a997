/*
 * Lets a test drive a CoreView from the engine side and read back what the view asked for.
 * makeShellCoreView hands CoreView a factory that builds a ShellEngineRoot, whose getters serve
 * the recording parts below. Requests coming in are written to the log as text lines, while
 * notices going out are queued to the registered listeners by the report methods. Because these
 * notices are queued and not called directly, a test runs the message loop with the pump helpers
 * before it checks their effect.
 */
#pragma once

// An engine for the shell's panels: the fake engine root with a navigation model that serves the real desktop
// menu, a stream manager and an update checker that record, the real sleep timer on a manual clock and a
// library that records what the panels ask of it. Everything logs into one EventLog.

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_engine/core/oc_AppUpdaterImpl.h"
#include "oc_engine/core/oc_IAppUpdater.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/library/oc_LibraryData.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_SleepTimerProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_EventLog.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_FakeStreamManager.h"
#include "support/oc_ManualClock.h"
#include "support/oc_NullLibrary.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <string>
#include <vector>

namespace oc::test
{

// Runs the message loop until the condition holds or 20 s have passed; true when it holds.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    // The condition is checked before the clock, so one that already holds returns true at once
    // without running any messages.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        // Short slices of 5 ms let the condition be checked again soon after a message has changed
        // something.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Lets every message already posted run.
inline void pumpBriefly()
{
    // Runs for a fixed time instead of waiting for a condition, which also suits a check that
    // something did not happen.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
}

// Ends every modal dialog, call-out and alert with 0 and waits until they are gone.
inline void closeModals()
{
    auto* modal = juce::ModalComponentManager::getInstance();
    // Counts down because ending a component takes it out of the list: with three open it visits
    // 2, 1 and 0, and the lower indexes stay valid. The null check covers an index that no longer
    // has a component.
    for (int i = modal->getNumModalComponents(); --i >= 0;)
        if (auto* component = modal->getModalComponent(i))
            component->exitModalState(0);
    pumpUntil([modal] { return modal->getNumModalComponents() == 0; });
    // JUCE delivers the callbacks of ended modal components asynchronously, so they get time to
    // run before the caller goes on.
    pumpBriefly();
}

// Compares whole entries: "addPlaylist Mix" does not match a logged "addPlaylist Mix load".
inline bool logHas(const EventLog& log, const std::string& event)
{
    const auto all = log.snapshot();
    return std::find(all.begin(), all.end(), event) != all.end();
}

inline size_t logCount(const EventLog& log, const std::string& event)
{
    const auto all = log.snapshot();
    return static_cast<size_t>(std::count(all.begin(), all.end(), event));
}

// Gives the position of the first match. For an event that was not logged it gives the number of
// entries, so with three entries a missing event yields 3 and compares as later than all of them.
// Check logHas first when testing an order.
inline size_t logIndex(const EventLog& log, const std::string& event)
{
    const auto all = log.snapshot();
    return static_cast<size_t>(std::find(all.begin(), all.end(), event) - all.begin());
}

// setMenu(2) installs the real desktop menu and tells the listeners; page notices are posted by the test.
class ShellNavigation : public INavigation
{
public:
    explicit ShellNavigation(EventLog& log) : log(log) {}

    void addListener(Listener* listener, CallQueue& queue) override
    {
        log.add("navigation addListener");
        listeners.add(listener, queue);
    }
    void removeListener(Listener* listener) override
    {
        log.add("navigation removeListener");
        listeners.remove(listener);
    }
    void start(ReferenceCountedObjectPtr<ILibrary>) override {}
    void stop() override {}
    void aboutToClose() override {}
    void requestStarted() override {}
    void requestFinished() override {}
    void navigateToHome() override { log.add("navigateToHome"); }
    void navigateToFavorites() override { log.add("navigateToFavorites"); }
    void navigateToAllTracks() override { log.add("navigateToAllTracks"); }
    void navigateToMainMenuItem(ReferenceCountedObjectPtr<IOVNode> node) override
    {
        // The node is used without a check, so it must not be null.
        log.add("navigateToMainMenuItem " + node->getData()->getName());
    }
    void navigateToMenuItem(ReferenceCountedObjectPtr<IOVNode>) override {}
    void setMenu(int menu) override
    {
        log.add("setMenu " + std::to_string(menu));
        // The request is logged in any case, but only the first call with 2 fills the menu.
        // Repeating it neither rebuilds the items nor notifies the listeners again.
        if (menu != 2 || !items.empty())
            return;
        auto root = LibraryData::createMainMenuDesktop(nullptr, nullptr, nullptr);
        // Only the direct children of the root become menu entries; deeper levels are not added.
        for (const auto& child : root->getChildren())
            items.push_back(ReferenceCountedObjectPtr<IOVNode>(const_cast<OVNode*>(&child)));
        // Queued after the items are in place, so a listener that reads the menu in response finds
        // it filled.
        listeners.queue(&Listener::onNavigationMenuChanged);
    }
    void resetMenu() override {}
    ReferenceCountedObjectPtr<IOVNode> getHomeMenuItem() override { return nullptr; }
    ReferenceCountedObjectPtr<IOVNode> getMenuItemByScreenKind(int) override { return nullptr; }
    ReferenceCountedObjectPtr<IOVNode> getSelectedMenuItem() override { return nullptr; }
    ReferenceCountedObjectPtr<IOVNode> getMenuItem(int index) override
    {
        // Gives null for an index outside the menu, which includes any index before setMenu(2) has
        // run.
        return index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<size_t>(index)] : nullptr;
    }
    int getMenuItemCount() override { return static_cast<int>(items.size()); }

    // The first menu entry of the kind.
    ReferenceCountedObjectPtr<IOVNode> itemOfKind(int32_t kind) const
    {
        // Gives null when no entry has the kind, as is the case while the menu is still empty.
        for (const auto& item : items)
            if (item->getData()->getKind() == kind)
                return item;
        return nullptr;
    }
    // Passes both nodes on as given and changes nothing here, so getSelectedMenuItem still gives
    // null afterwards.
    void reportPageChanged(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<IOVNode> prepared)
    {
        listeners.queue(&Listener::onNavigationPageChanged, node, prepared);
    }
    void reportStarted() { listeners.queue(&Listener::onNavigationStarted); }

    std::vector<ReferenceCountedObjectPtr<IOVNode>> items;

private:
    EventLog& log;
    Listeners<Listener> listeners;
};

// Records the deletion request without passing it on to the base class. The source must not be
// null, because its name goes into the log entry.
class ShellStreamManager : public FakeStreamManager
{
public:
    explicit ShellStreamManager(EventLog& log) : log(log) {}
    void deleteActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        log.add("deleteActiveTrackSource " + source->getName());
    }

private:
    EventLog& log;
};

// Asks as the real checker does: more than a day since the last prompt.
class ShellAppUpdater : public IAppUpdater
{
public:
    void addListener(Listener* listener, CallQueue& queue) override { listeners.add(listener, queue); }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    bool isAskUserPermitted() override
    {
        // Applies the real updater's rule to the stored time and the current time. The manual
        // clock of the engine root plays no part, so a test steers the answer through the stored
        // option.
        return AppUpdaterImpl::isAskUserPermittedAt(Options::LastUpdateCheckTime(), Time::getCurrentTime());
    }
    void checkForUpdate() override {}
    void downloadAndValidateUpdate() override {}
    void performUpdate() override {}
    void stop() override {}

    void report(State state) { listeners.queue(&Listener::onAppUpdaterStatusChanged, state, std::string("9.9"), File(), std::string()); }
    // Sends the install notice with the given file; the state and version are fixed, so only the
    // file varies between tests.
    void reportInstall(const File& file)
    {
        listeners.queue(&Listener::onAppUpdaterInstallUpdate, UpdateDownloaded, std::string("9.9"), file, std::string());
    }

private:
    Listeners<Listener> listeners;
};

// Adds log entries for the calls a test may want to check. Both view factories return null after
// logging, so the caller has to cope without a view.
class ShellLibrary : public NullLibrary
{
public:
    explicit ShellLibrary(EventLog& log) : log(log) {}

    void addListener(Listener* listener, CallQueue& queue) override
    {
        log.add("library addListener");
        listeners.add(listener, queue);
    }
    void removeListener(Listener* listener) override
    {
        log.add("library removeListener");
        listeners.remove(listener);
    }
    ReferenceCountedObjectPtr<IOVListView> createIListView(CallQueue&, ReferenceCountedObjectPtr<IOVNode> node, bool) override
    {
        // A null node is allowed here and is logged as "null".
        log.add("createIListView " + (node != nullptr ? node->getData()->getName() : std::string("null")));
        return nullptr;
    }
    ReferenceCountedObjectPtr<ITrackView> createITrackView(OCGuiCallQueue&, ReferenceCountedObjectPtr<IAudioMixer>) override
    {
        log.add("createITrackView");
        return nullptr;
    }
    void updateOptions() override { log.add("updateOptions"); }
    void addPlaylist(void*, ReferenceCountedObjectPtr<IOVNode>, bool, const std::string& name,
                     std::vector<ReferenceCountedObjectPtr<ITrackRef>>, bool load, bool activate) override
    {
        // The flags become optional suffixes in a fixed order, so a playlist Mix with both set is
        // logged as "addPlaylist Mix load activate" and with neither as "addPlaylist Mix". The
        // other arguments leave no trace in the log.
        log.add("addPlaylist " + name + (load ? " load" : "") + (activate ? " activate" : ""));
    }
    void addPersonalRadio(void*, ReferenceCountedObjectPtr<IOVNode>, bool, const std::string& name,
                          std::vector<ReferenceCountedObjectPtr<Radio>>, bool load, bool activate) override
    {
        log.add("addPersonalRadio " + name + (load ? " load" : "") + (activate ? " activate" : ""));
    }
    void addRadioStation(void*, ReferenceCountedObjectPtr<IOVNode>, bool, ReferenceCountedObjectPtr<Radio> radio,
                         bool load, bool activate) override
    {
        log.add("addRadioStation " + radio->getName() + (load ? " load" : "") + (activate ? " activate" : ""));
    }

    // Public so that a test can queue library notices to the registered listeners itself.
    Listeners<Listener> listeners;

private:
    EventLog& log;
};

// Builds and holds the recording parts and hands them out through the engine's getters. The
// members have their concrete types and are public, so a test can call the report methods that the
// interfaces lack.
class ShellEngineRoot : public FakeOVCore
{
public:
    ShellEngineRoot(EventLog& log, ReferenceCountedObjectPtr<IAudioMixer> mixer)
        : log(log), mixer(std::move(mixer)), navigation(new ShellNavigation(log)), streamManager(new ShellStreamManager(log)),
          sleepTimer(new SleepTimerProvider(0, clock)), updater(new ShellAppUpdater()), library(new ShellLibrary(log))
    {
    }

    INavigation* getNavigation() override { return navigation.get(); }
    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override { return mixer; }
    IStreamManager* getIStreamManager() override { return streamManager.get(); }
    // The reference count lives in the object itself, so a new pointer made from the raw one
    // shares the same count.
    ReferenceCountedObjectPtr<IStreamManager> getIStreamManagerPtr() override { return streamManager.get(); }
    SleepTimerProvider* getSleepTimerProvider() override { return sleepTimer.get(); }
    ReferenceCountedObjectPtr<SleepTimerProvider> getSleepTimerProviderPtr() override { return sleepTimer; }
    IAppUpdater* getAppUpdater() override { return updater.get(); }
    // Gives null until loadLibrary has run, although the library member exists from the start.
    ReferenceCountedObjectPtr<ILibrary> getLibrary() override { return loaded ? library.get() : nullptr; }

    void loadLibrary()
    {
        // Set before the report, so a listener that calls getLibrary in response already gets the
        // library.
        loaded = true;
        reportLibraryLoaded(library.get());
    }

    EventLog& log;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    // Has to stay declared before sleepTimer, which is constructed with a reference to it; members
    // are initialised in the order of their declaration.
    ManualClock clock;
    ReferenceCountedObjectPtr<ShellNavigation> navigation;
    ReferenceCountedObjectPtr<ShellStreamManager> streamManager;
    ReferenceCountedObjectPtr<SleepTimerProvider> sleepTimer;
    ReferenceCountedObjectPtr<ShellAppUpdater> updater;
    ReferenceCountedObjectPtr<ShellLibrary> library;
    bool loaded = false;
};

// A core view on the shell engine; the engine root is kept in root.
inline std::unique_ptr<CoreView> makeShellCoreView(juce::ApplicationCommandManager& commands, EventLog& log,
                                                   ShellEngineRoot*& root)
{
    // The factory captures log and root by reference, so both have to be alive whenever it runs.
    return std::make_unique<CoreView>(&commands,
                                      [&log, &root](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                                                    ReferenceCountedObjectPtr<LogProvider>,
                                                    ReferenceCountedObjectPtr<VoteProvider>,
                                                    ReferenceCountedObjectPtr<IAudioMixer> mixer)
                                      {
                                          auto* made = new ShellEngineRoot(log, mixer);
                                          // A plain pointer that does not keep the engine alive.
                                          // It is valid only as long as a counted pointer, such as
                                          // the one returned below, still holds the engine.
                                          root = made;
                                          return ReferenceCountedObjectPtr<IOVCore>(made);
                                      });
}

} // namespace oc::test
