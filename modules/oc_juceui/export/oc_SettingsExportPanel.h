#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/containers/oc_OpaqueGroupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class BookmarkedFolder;

// The export settings: where exported tracks go, under which file names and with which tags. Every control
// writes its setting at once. The export dialog passes the caller's playlist name and checks the folder's
// access once, 250 ms after it was made (on first use the suggested folder is made); the preferences window
// does neither.
class SettingsExportPanel : public juce::Component,
                            private juce::ComboBox::Listener,
                            private juce::Button::Listener,
                            private juce::TextEditor::Listener,
                            private juce::Timer
{
public:
    SettingsExportPanel(const juce::String& playlistName, bool checkFolderAccess);
    ~SettingsExportPanel() override;

    // Null until the folder was first needed.
    BookmarkedFolder* getExportFolderBookmark() const { return exportFolderBookmark.get(); }
    bool ensureExportFolderAccess();
    void askUserForExportFolder();
    void updateExportFolderLabel();
    void updatePanel();
    bool isMusicAppOffered() const { return musicAppOffered; }
    // The playlist name as the field holds it now.
    juce::String getPlaylistName() const { return playlistEditor.getText(); }

    void resized() override;
    void lookAndFeelChanged() override;

private:
    void timerCallback() override;
    void buttonClicked(juce::Button* button) override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void textEditorTextChanged(juce::TextEditor& editor) override;
    BookmarkedFolder& folderAccess();
    void closeEnclosingDialog();
    void prepareToggle(juce::ToggleButton& toggle, const juce::String& text, bool state, int width);

    juce::String callersPlaylistName;
    // Without iTunes or the Music app its option and playlist are not shown.
    const bool musicAppOffered;
    juce::Label exportToLabel;
    juce::ToggleButton musicAppToggle;
    juce::TextEditor playlistEditor;
    juce::Label playlistDescriptionLabel;
    OpaqueGroupComponent folderGroup { {}, {} };
    juce::ToggleButton folderToggle;
    juce::Label folderPathLabel;
    OVTextButton openButton { "Export Folder Open Button" };
    OVTextButton changeButton { "Export Folder Change Button" };
    juce::Label filenameLabel;
    juce::ComboBox templateBox;
    juce::Label tagLabel;
    juce::ToggleButton tagToggle;
    juce::ToggleButton coverToggle;
    juce::ToggleButton summaryToggle;
    std::unique_ptr<BookmarkedFolder> exportFolderBookmark;
    int labelWidth = 80;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsExportPanel)
};

} // namespace oc
