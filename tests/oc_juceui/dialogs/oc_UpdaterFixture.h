/*
 * Lets a test play the update checker to the dialogs under a real CoreView. UpdaterFixture passes
 * CoreView a factory that makes an UpdaterCore, whose PostingUpdater queues notices for its
 * listeners and counts the requests made of it. A queued notice takes effect only when the
 * CoreView is flushed, so a test posts, pumps with pumpUntil() or pumpBriefly(), and then looks at
 * the dialog or the counters.
 */
#pragma once

// The update dialogs on an engine root whose update checker is a test double: the test posts the checker's
// notices on the GUI call queue as the real one does, and reads back what the dialogs asked of it.
#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_IAppUpdater.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "support/oc_FakeOVCore.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace oc::test
{

class PostingUpdater : public IAppUpdater
{
public:
    void addListener(Listener* listener, CallQueue& queue) override
    {
        listeners.add(listener, queue);
        // As the real checker: the new listener alone hears the current state at once.
        listeners.queue1(listener, &Listener::onAppUpdaterStatusChanged, state, version, File(), notes);
    }
    void removeListener(Listener* listener) override { listeners.remove(listener); }
    bool isAskUserPermitted() override { return true; }
    // The requests are only counted and no state follows from them, so the test has to post the
    // next state itself.
    void checkForUpdate() override { ++checks; }
    void downloadAndValidateUpdate() override { ++downloads; }
    void performUpdate() override { ++installs; }
    void stop() override {}

    // The state is kept as well as queued, so a listener added later hears it too. Arguments left
    // out go back to version 9.9 and empty notes; they do not keep the previous values.
    void post(State newState, const std::string& newVersion = "9.9", const std::string& newNotes = "")
    {
        state = newState;
        version = newVersion;
        notes = newNotes;
        listeners.queue(&Listener::onAppUpdaterStatusChanged, state, version, File(), notes);
    }
    // Progress is not kept, so a listener added afterwards hears nothing of it.
    void progress(int64_t done, int64_t total) { listeners.queue(&Listener::onAppUpdaterDownloadProgressChanged, done, total); }

    int checks = 0;
    int downloads = 0;
    int installs = 0;

private:
    Listeners<Listener> listeners;
    State state = NotChecked;
    std::string version;
    std::string notes;
};

class UpdaterCore : public FakeOVCore
{
public:
    IAppUpdater* getAppUpdater() override { return &updater; }
    PostingUpdater updater;
};

class UpdaterFixture : public ::testing::Test
{
protected:
    UpdaterFixture()
    {
        Options::Init("org.orvane.Orvane", "3.2", "77", "Homepage", 25, "en", (home.home() / "Music").string());
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        coreView = std::make_unique<CoreView>(nullptr,
                                              [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>,
                                                     ReferenceCountedObjectPtr<LogProvider>,
                                                     ReferenceCountedObjectPtr<VoteProvider>,
                                                     ReferenceCountedObjectPtr<IAudioMixer>)
                                              {
                                                  // The raw pointer serves the tests only; the counted
                                                  // pointer returned here keeps the core alive, so
                                                  // core must not be used once coreView is gone.
                                                  core = new UpdaterCore();
                                                  return ReferenceCountedObjectPtr<IOVCore>(core);
                                              });
    }

    ~UpdaterFixture() override
    {
        // Queued calls run while the view still exists. The default theme is withdrawn after the
        // view is gone and before the theme member is destroyed.
        coreView->flush();
        coreView.reset();
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        Options::Close();
    }

    PostingUpdater& updater() { return core->updater; }

    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            // The flush comes before the test of the condition, so notices posted just before the
            // call already count. The condition is tried at least once, even with a timeout of
            // zero.
            coreView->flush();
            if (holds())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    void pumpBriefly()
    {
        // Ten turns of 5 ms, about 50 ms in all, for effects that have no condition to wait on.
        for (int i = 0; i < 10; ++i)
        {
            coreView->flush();
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    // A fake "xdg-open" first on the path; opened() answers the arguments of its last run, one a line,
    // after their count.
    void installFakeOpener()
    {
        const std::filesystem::path bin = home.home() / "bin";
        std::filesystem::create_directories(bin);
        {
            // The inner block closes the file before it can be run, as Linux refuses to execute a
            // file still open for writing. The script writes to a temporary name and then renames
            // it, so opened() cannot see half an answer. A single argument foo gives two lines, 1
            // and foo.
            std::ofstream script(bin / "xdg-open");
            script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" << openedFile().string() << ".tmp'\nmv '"
                   << openedFile().string() << ".tmp' '" << openedFile().string() << "'\n";
        }
        std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        // The old path stays behind the new entry, so that the script still finds mv.
        path = std::make_unique<ScopedEnvironment>("PATH", bin.string() + ":" + std::getenv("PATH"));
    }

    std::filesystem::path openedFile() { return home.home() / "opened.txt"; }

    std::string opened()
    {
        if (!pumpUntil([&] { return std::filesystem::exists(openedFile()); }))
            return {};
        std::ifstream in(openedFile());
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        // Removed so that the next call waits for a new run and does not read this answer again.
        std::filesystem::remove(openedFile());
        return text.str();
    }

    // Declared first and so destroyed last, after the path entry and the view that were set up
    // with folders below it.
    TempHome home;
    OVLookAndFeel theme;
    UpdaterCore* core = nullptr;
    std::unique_ptr<CoreView> coreView;
    std::unique_ptr<ScopedEnvironment> path;
};

} // namespace oc::test
