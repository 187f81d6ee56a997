#pragma once

#include "app/oc_OrvaneApp.h"
#include "appkit/oc_ErrorPresenter.h"
#include "appkit/oc_OpenPanel.h"
#include "foundation/oc_UserDefaults.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace oc::test
{

// The application object with its folder alerts answered from a script; every alert is kept.
class StorageTestApp : public OrvaneApp
{
public:
    std::deque<int> answers; // taken in order; none left answers 0
    std::vector<FolderAlert> alerts;

protected:
    int runFolderAlert(const FolderAlert& alert) override
    {
        alerts.push_back(alert);
        if (answers.empty())
            return 0;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// A mover that records what it was given and does the move itself, or fails when told to.
class RecordingMoverScreens : public ShellScreens
{
public:
    struct Run
    {
        juce::String title;
        std::vector<File> sources, targets;
        int priority = 0;
    };
    std::vector<Run> runs;
    bool succeeds = true;

    bool runFolderMover(const juce::String& title, const std::vector<File>& sources, const std::vector<File>& targets,
                        int priority) override
    {
        runs.push_back({ title, sources, targets, priority });
        if (!succeeds)
            return false;
        namespace fs = std::filesystem;
        for (size_t i = 0; i < sources.size(); ++i)
        {
            fs::remove_all(targets[i].getFullPathName());
            fs::create_directories(fs::path(targets[i].getFullPathName()).parent_path());
            fs::rename(sources[i].getFullPathName(), targets[i].getFullPathName());
        }
        return true;
    }
};

// A fresh home with its settings, the scripted alerts, open panel and error presentation, and the mover.
class StorageFixture : public ::testing::Test
{
protected:
    StorageFixture()
    {
        // Marks the process as the program, which the application object's base expects.
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
        initOptions();
        std::filesystem::create_directories(appData());
        ShellScreens::install(&mover);
        platform::OpenPanel::setHandler(
            [this](const platform::OpenPanel::Request& request)
            {
                panelRequests.push_back(request);
                return panelAnswer ? std::vector<std::string> { *panelAnswer } : std::vector<std::string>();
            });
        platform::ErrorPresenter::setHandler([this](const platform::Error& error) { errors.push_back(error); });
        app = std::make_unique<StorageTestApp>();
    }
    ~StorageFixture() override
    {
        app.reset();
        platform::OpenPanel::setHandler(nullptr);
        platform::ErrorPresenter::setHandler(nullptr);
        ShellScreens::install(nullptr);
        Options::Close();
        juce::JUCEApplicationBase::createInstance = nullptr;
    }

    void initOptions() { Options::Init("Orvane for Mac", "1.0", "7", "Homepage", 25, "en", (home.home() / "Music").string()); }
    // The settings as the next start reads them.
    void reopenOptions()
    {
        Options::Close();
        initOptions();
    }

    std::filesystem::path appData() const { return Options::AppDataDirectory().getFullPathName(); }
    platform::UserDefaults defaults() const { return platform::UserDefaults(appData().string()); }
    std::optional<std::string> bookmark(const char* key) const { return defaults().dataForKey(key); }
    void storeBookmark(const char* key, const std::filesystem::path& folder)
    {
        platform::UserDefaults store = defaults();
        store.setData(key, folder.string());
        ASSERT_TRUE(store.synchronize());
    }

    // A storage folder with one recording and one album image.
    std::filesystem::path makeStorage(const std::string& name)
    {
        const auto folder = home.home() / name;
        std::filesystem::create_directories(folder / "medias");
        std::filesystem::create_directories(folder / "albums");
        std::ofstream(folder / "medias" / "track.mp3") << "audio";
        std::ofstream(folder / "albums" / "cover.jpg") << "image";
        return folder;
    }

    std::vector<juce::String> alertTitles() const
    {
        std::vector<juce::String> titles;
        for (const auto& alert : app->alerts)
            titles.push_back(alert.title);
        return titles;
    }

    TempHome home;
    RecordingMoverScreens mover;
    std::optional<std::string> panelAnswer;
    std::vector<platform::OpenPanel::Request> panelRequests;
    std::vector<platform::Error> errors;
    std::unique_ptr<StorageTestApp> app;
};

} // namespace oc::test
