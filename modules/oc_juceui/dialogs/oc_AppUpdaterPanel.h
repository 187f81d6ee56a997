#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_engine/core/oc_IAppUpdater.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <string>

namespace oc
{

class CoreView;
class ProgressWheel;

// The "Update Orvane?" dialog: follows the update checker, offers the download of a newer version, shows its
// progress and then offers the downloaded update, which the main window shows in its folder. Message thread only.
class AppUpdaterPanel : public juce::Component, public juce::Button::Listener, public IAppUpdater::Listener
{
public:
    explicit AppUpdaterPanel(CoreView& view);
    ~AppUpdaterPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;
    void onAppUpdaterStatusChanged(IAppUpdater::State state, std::string version, File file, std::string notes) override;
    void onAppUpdaterDownloadProgressChanged(int64_t done, int64_t total) override;

    juce::Label& getMessageLabel() { return messageLabel; }
    juce::TextEditor& getNotesEditor() { return notesEditor; }
    juce::TextButton& getActionButton() { return actionButton; }
    juce::TextButton& getLaterButton() { return laterButton; }
    juce::TextButton& getSkipButton() { return skipButton; }
    ProgressWheel* getProgressWheel() const { return progressWheel.get(); }

private:
    void offer(const char* actionKey, const char* messageKey);
    void showProgressWheel(bool show);
    void close();

    CoreView& view;
    IAppUpdater* updater = nullptr;
    bool closing = false;
    IAppUpdater::State state = IAppUpdater::NotChecked;
    juce::String version;
    juce::String notes;
    File file;
    juce::Label messageLabel;
    juce::TextEditor notesEditor;
    juce::TextButton actionButton;
    juce::TextButton laterButton;
    juce::TextButton skipButton;
    std::unique_ptr<ProgressWheel> progressWheel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AppUpdaterPanel)
};

} // namespace oc
