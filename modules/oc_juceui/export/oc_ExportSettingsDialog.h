#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/export/oc_SettingsExportPanel.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <vector>

namespace oc
{

// The question before an export: the export settings with "Export" (modal result 1, also Return) and
// "Cancel" (0), and a link to the legal information. Keeps the tracks to export.
class ExportSettingsDialog : public ShellScreens::ExportSettingsContent, private juce::Button::Listener
{
public:
    ExportSettingsDialog(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs, const juce::String& playlistName,
                         bool checkFolderAccess);
    ~ExportSettingsDialog() override;

    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs() const override { return trackRefs; }
    juce::String getPlaylistName() const override { return settings.getPlaylistName(); }
    std::string getExportFolderBookmark() const override;
    SettingsExportPanel& getSettingsPanel() { return settings; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void lookAndFeelChanged() override;

    // Underlined text that opens its address through the workspace, never through a shell.
    class LegalLink : public juce::Button
    {
    public:
        LegalLink() : juce::Button("Legal Link") {}
        juce::Font font;
        juce::Colour colour;

    private:
        void paintButton(juce::Graphics& g, bool isMouseOver, bool isButtonDown) override;
    };

private:
    void buttonClicked(juce::Button* button) override;
    void prepareControls();

    std::vector<ReferenceCountedObjectPtr<ITrackRef>> trackRefs;
    SettingsExportPanel settings;
    OVTextButton exportButton { "Export Button" };
    OVTextButton cancelButton { "Cancel Button" };
    LegalLink legalLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ExportSettingsDialog)
};

} // namespace oc
