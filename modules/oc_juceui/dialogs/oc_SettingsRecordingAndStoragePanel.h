#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/containers/oc_OpaqueGroupComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The "Recording" page: where the recordings are kept (open the folder, or move it at the next start), the
// free space to keep, and which recordings are dropped. Every change writes its setting at once and tells
// the open views.
class SettingsRecordingAndStoragePanel : public juce::Component,
                                         public juce::ComboBox::Listener,
                                         public juce::Button::Listener
{
public:
    SettingsRecordingAndStoragePanel();
    ~SettingsRecordingAndStoragePanel() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

private:
    void askToMoveStorage();
    void restyle();

    juce::Label storageHeader;
    OpaqueGroupComponent mediaFolderGroup { {}, {} };
    juce::Label mediaFolderCaption;
    juce::Label pathLabel;
    OVTextButton openButton { "Open Storage Button" };
    OVTextButton moveButton { "Move Storage Button" };
    juce::Label descriptionLabel;
    juce::Label freeStorageCaption;
    juce::ComboBox freeStorageBox;
    juce::Label tracksHeader;
    juce::ToggleButton partialToggle;
    juce::ToggleButton shortToggle;
    juce::Label minimumLengthCaption;
    juce::ComboBox minimumLengthBox;
    int headerWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsRecordingAndStoragePanel)
};

} // namespace oc
