/*
 * Declares one settings page that owns its controls by value and is itself the listener type for
 * them, so a change in a child box or toggle can come back to the same object. The controls are
 * members, so they live exactly as long as the page does, and JUCE is given references to them,
 * never ownership.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The "General" settings page: start screen, list and art display, appearance, playback, the now-playing
// list's size and the desktop integration. Every change writes its setting at once.
class SettingsGeneralPanel : public juce::Component, public juce::ComboBox::Listener, public juce::Button::Listener
{
public:
    SettingsGeneralPanel();
    ~SettingsGeneralPanel() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void comboBoxChanged(juce::ComboBox* box) override;
    void buttonClicked(juce::Button* button) override;

private:
    void prepareToggle(juce::ToggleButton& toggle, const char* key, bool state, int width);
    void applyIconRule(juce::ToggleButton& changed);
    void restyle();

    juce::Label displayHeader;
    juce::Label startScreenCaption;
    juce::ComboBox startScreenBox;
    juce::ToggleButton albumArtToggle;
    juce::ToggleButton listViewsToggle;
    juce::ToggleButton noLogosToggle;
    juce::Label playbackHeader;
    juce::ToggleButton resumeToggle;
    juce::ToggleButton dynamicVolumeToggle;
    juce::Label listsHeader;
    juce::Label playlistSizeCaption;
    juce::ComboBox playlistSizeBox;
    juce::ToggleButton noDuplicatesToggle;
    juce::Label appearanceCaption;
    juce::ComboBox appearanceBox;
    juce::Label environmentHeader;
    juce::ToggleButton trayIconToggle;
    juce::ToggleButton dockIconToggle;
    juce::ToggleButton notificationsToggle;
    juce::ToggleButton tracingToggle;
    // Starts at 0 so that a layout that runs before any header is measured still works with a
    // defined value.
    int headerWidth = 0;

    // Deletes copying and, in debug builds, reports any panel still alive at shutdown.
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsGeneralPanel)
};

} // namespace oc
