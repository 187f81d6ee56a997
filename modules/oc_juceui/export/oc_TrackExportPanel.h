#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_basics/threads/oc_Thread.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <atomic>
#include <memory>
#include <string>

namespace oc
{

class BookmarkedFolder;
class ILibrary;

// The export run: a "Track Export" thread exports one track after the other while the panel shows the file
// in progress. A target that exists, a failed track or the Music app's refusal stop the thread, and the panel
// ends its modal run with the code for the host to ask the user (1, 2, 3); the host restarts it with the
// answer. At the end the panel shows what was exported.
class TrackExportPanel : public ShellScreens::TrackExportContent,
                         private Thread,
                         private juce::Timer,
                         private juce::Button::Listener
{
public:
    TrackExportPanel(ReferenceCountedObjectPtr<ILibrary> library,
                     const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, const juce::String& playlistName);
    // Waits for the track in progress.
    ~TrackExportPanel() override;

    void setExportFolderBookmark(const std::string& bookmark) override;
    void startExportThread(bool overwrite, bool keepExisting, bool keepBoth) override;
    void startExportThreadAfterError(bool skip) override;
    ReferenceCountedObjectPtr<ITrackRef> getCurrentTrackRef() override;
    int getCurrentIndex() override;
    ReferenceCountedObjectPtr<TrackExport> getTrackExporter() override { return exporter; }

    void setMessage(const juce::String& text);
    void setMessageImpl(const juce::String& text);
    void setProgress(double value) { progress.store(value); }
    juce::String getMessage() const { return messageLabel.getText(); }
    bool isExportRunning() const { return isThreadRunning(); }
    const juce::String& getPlaylistName() const { return playlistName; }

    // The closing text for n tracks in the folder; the Music app's rows only when it took the files.
    static juce::String summaryText(int exported, bool musicApp, bool folder, const juce::String& playlistName,
                                    const juce::String& folderPath);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

private:
    enum ExitCode
    {
        stopped = 0,
        targetExists = 1,
        exportError = 2,
        musicAppRefused = 3,
        finished = 4,
    };

    void run() override;
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;
    void start();
    void clearAnswers();
    void showSummary();
    void endRun(int code);
    void prepareControls();

    ReferenceCountedObjectPtr<TrackExport> exporter;
    bool overwrite = false;
    bool keepExisting = false;
    bool keepBoth = false;
    bool skip = false;
    std::atomic<double> progress { 0.0 };
    // The bar reads this copy, refreshed by the timer.
    double shownProgress = 0.0;
    juce::ProgressBar progressBar { shownProgress };
    std::atomic<int> exitCode { stopped };
    mutable RecursiveMutex messageLock;
    juce::String message;
    juce::Label headerLabel;
    juce::Label messageLabel;
    OVTextButton cancelButton { "Cancel Button" };
    OVTextButton openFolderButton { "Export To Button" };
    juce::ToggleButton dontShowToggle;
    std::string exportFolderBookmarkData;
    std::unique_ptr<BookmarkedFolder> exportFolderBookmark;
    juce::String playlistName;
    // The settings the run was made with.
    File exportFolder;
    int filenameTemplate = 0;
    bool toMusicApp = false;
    bool toFolder = false;
    // Cancel asked the thread to end; the timer closes the panel once it has.
    bool cancelled = false;
    bool summaryShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TrackExportPanel)
};

} // namespace oc
