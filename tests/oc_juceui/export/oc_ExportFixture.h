#pragma once

// The export flow on a temporary home: the shell's main panel with the real export screens, finished
// recordings made with the ffmpeg tool, an export folder with its bookmark, and the folder chooser answered
// by the test.

#include "../general/oc_ShellFixture.h"

#include "appkit/oc_OpenPanel.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_ITrack.h"
#include "oc_engine/core/oc_BookmarkedFolder.h"
#include "scriptingbridge/oc_ModelApplication.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_juceui/export/oc_ErrorConflictPanel.h"
#include "oc_juceui/export/oc_OverwriteConflictPanel.h"
#include "oc_juceui/export/oc_TrackExportPanel.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "support/oc_Fixtures.h"
#include "support/oc_ModalAnswerer.h"
#include "support/oc_TestTrackMedia.h"

#include <atomic>
#include <filesystem>
#include <map>

namespace oc::test
{

// A reference of no list with the column texts the export names its files by (1 title, 3 artist, 4 album).
class ExportFlowRef : public ITrackRef
{
public:
    ExportFlowRef(ReferenceCountedObjectPtr<ITrackMedia> media, const std::string& title, const std::string& artist,
                  const std::string& album)
        : media(std::move(media)), columns { { TrackRefColumn::title, title },
                                             { TrackRefColumn::artist, artist },
                                             { TrackRefColumn::album, album } }
    {
    }
    int64_t getTrackRefID() const override { return 1; }
    ReferenceCountedObjectPtr<ITrackMedia> getITrackMedia() const override { return media; }
    ReferenceCountedObjectPtr<ITrack> getITrack() const override { return nullptr; }
    ReferenceCountedObjectPtr<ITrackList> getITrackList() const override { return nullptr; }
    int32_t getPos() const override { return 0; }
    bool getPinned() const override { return false; }
    bool getIsDuplicateInTrackList() const override { return false; }
    std::string getColumnString(TrackRefColumn::Id column) const override
    {
        const auto found = columns.find(column);
        return found == columns.end() ? std::string() : found->second;
    }

private:
    ReferenceCountedObjectPtr<ITrackMedia> media;
    std::map<TrackRefColumn::Id, std::string> columns;
};

// Writes down the message of every conflict question while it is on the screen.
class ConflictWatcher : private juce::Timer
{
public:
    ConflictWatcher() { startTimer(5); }
    ~ConflictWatcher() override { stopTimer(); }
    std::vector<std::string> messages;

private:
    void timerCallback() override
    {
        auto* manager = juce::ModalComponentManager::getInstance();
        for (int i = 0; i < manager->getNumModalComponents(); ++i)
            if (auto* window = dynamic_cast<juce::DialogWindow*>(manager->getModalComponent(i)))
                if (window != last.getComponent())
                    if (const juce::String text = messageOf(window->getContentComponent()); text.isNotEmpty())
                    {
                        messages.push_back(text.toStdString());
                        last = window;
                    }
    }
    static juce::String messageOf(juce::Component* content)
    {
        if (auto* overwrite = dynamic_cast<OverwriteConflictPanel*>(content))
            return overwrite->getMessage().getText();
        if (auto* error = dynamic_cast<ErrorConflictPanel*>(content))
            return error->getMessage().getText();
        return {};
    }
    juce::Component::SafePointer<juce::Component> last;
};

// A music application the export can reach, for as long as this lives.
struct InstalledMusicApp
{
    InstalledMusicApp() { platform::sb::Application::install("com.apple.Music", application); }
    ~InstalledMusicApp() { platform::sb::Application::uninstallAll(); }
    std::shared_ptr<platform::sb::ModelApplication> application = std::make_shared<platform::sb::ModelApplication>();
};

class ExportFixture : public ShellFixture
{
protected:
    ExportFixture()
    {
        std::filesystem::create_directories(exportFolder);
        std::filesystem::create_directories(home.home() / "tracks");
        platform::OpenPanel::setHandler([this](const platform::OpenPanel::Request&) {
            ++chooserCalls;
            return chooserAnswer;
        });
        // The export folder with its bookmark, as a user who chose it once has it.
        chooserAnswer = { exportFolder.string() };
        BookmarkedFolder chosen;
        chosen.askUserForExportFolder();
        chooserCalls = 0;
        chooserAnswer.clear();
    }
    ~ExportFixture() override
    {
        closeModals();
        if (panel != nullptr)
        {
            panel->aboutToClose();
            panel.reset();
            coreView->flush();
        }
        platform::OpenPanel::setHandler(nullptr);
    }

    void makePanel()
    {
        panel = std::make_unique<MainPanel>(*coreView);
        panel->setSize(1000, 700);
        panel->addToDesktop(0);
        panel->setVisible(true);
        engine->loadLibrary();
        pumpUntil([this] { return logHas(log, "navigateToHome"); });
    }

    // A finished recording of a second of sound, MP3 or ADTS AAC; without sound its file was removed.
    ReferenceCountedObjectPtr<ITrackRef> track(const std::string& title, bool aac = false, bool withSound = true,
                                               const std::string& artist = "Tester", const std::string& album = "")
    {
        const auto path = home.home() / "tracks" / (std::to_string(made++) + (aac ? ".aac" : ".mp3"));
        ffmpeg({ "-f", "lavfi", "-i", "sine=frequency=440:duration=1", "-c:a", aac ? "aac" : "libmp3lame", "-b:a", "128k",
                 "-f", aac ? "adts" : "mp3", path.string() });
        auto media = ReferenceCountedObjectPtr<TestTrackMedia>(new TestTrackMedia(File(path.string())));
        media->setContentType(aac ? "audio/aacp" : "audio/mpeg");
        media->finishWriting(static_cast<int64_t>(std::filesystem::file_size(path)));
        if (!withSound)
            std::filesystem::remove(path);
        return new ExportFlowRef(media.get(), title, artist, album);
    }

    std::filesystem::path target(const ReferenceCountedObjectPtr<ITrackRef>& ref, int index) const
    {
        return TrackExport::getExportFilename(Options::ExportDirectory(), Options::ExportFilenameTemplate(), ref, index)
            .getFullPathName();
    }

    static void mark(const std::filesystem::path& path) { writeFileBytes(path, "existing"); }
    static bool marked(const std::filesystem::path& path)
    {
        return std::filesystem::exists(path) && readFileBytes(path) == "existing";
    }

    // The files below the export folder, relative to it, sorted.
    std::vector<std::string> exported() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(exportFolder))
            if (entry.is_regular_file())
                names.push_back(entry.path().lexically_relative(exportFolder).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Starts the export as the engine asks for it and presses "Export" in the settings dialog.
    void exportTracks(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, const std::string& name = "Mix")
    {
        const size_t before = answers.count();
        answers.pressNext(Resources::JuceTranslate("Export").toStdString());
        panel->onCoreShowTrackExportDialog(refs, name);
        pumpUntil([this, before] { return panel->getExportSettings() != nullptr || answers.count() > before; });
    }

    // Waits for the next conflict question and answers it with the code: the progress panel is modal too,
    // so answers are queued only once the question is on the screen.
    bool answer(int code)
    {
        if (!pumpUntil([this] { return watcher.messages.size() > answered; }, 60000))
            return false;
        ++answered;
        const size_t before = answers.count();
        answers.answerNext(code);
        return pumpUntil([this, before] { return answers.count() > before; });
    }

    TrackExportPanel* progress() const { return dynamic_cast<TrackExportPanel*>(panel->getExportProgress()); }

    // Waits until the run shows its closing text (or has gone).
    bool summaryShown()
    {
        return pumpUntil([this] {
            auto* shown = progress();
            return shown != nullptr && !shown->isExportRunning() && shown->getMessage().startsWith("Export finished");
        }, 60000);
    }

    bool exportGone()
    {
        return pumpUntil([this] { return panel->getExportSettings() == nullptr && panel->getExportProgress() == nullptr; },
                         60000);
    }

    // Presses the progress panel's button with the text.
    void press(const juce::String& text)
    {
        if (auto* shown = progress())
            for (auto* child : shown->getChildren())
                if (auto* button = dynamic_cast<juce::Button*>(child); button != nullptr && button->getButtonText() == text)
                    button->triggerClick();
    }

    const std::filesystem::path exportFolder = home.home() / "Music" / "Exported";
    std::unique_ptr<MainPanel> panel;
    ModalAnswerer answers;
    ConflictWatcher watcher;
    std::vector<std::string> chooserAnswer;
    std::atomic<int> chooserCalls { 0 };
    int made = 0;
    size_t answered = 0;
};

} // namespace oc::test
