#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/serverlookup/oc_FavoritesLookup.h"
#include "oc_engine/core/oc_TrackExport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/trackinfoedit/oc_TrackInfoEditPanel.h"

// The dialogs of the export and favourites flows stand in here until they exist; the track-information
// editor is the real one.
// Each shows its title; the ones that run modally can be left with Escape (or Cancel), answering 0.

namespace oc
{

namespace
{

class TitledPanel
{
public:
    static void paint(juce::Component& component, juce::Graphics& g)
    {
        juce::Colour text = juce::Colours::grey;
        if (auto* lookAndFeel = dynamic_cast<OVLookAndFeelBase*>(&component.getLookAndFeel()))
            text = lookAndFeel->getDialogSecondaryTextColour();
        g.setColour(text);
        g.setFont(18.0f);
        g.drawFittedText(component.getName(), component.getLocalBounds().reduced(10), juce::Justification::centred, 2);
    }
};

class PlaceholderExportSettings : public ShellScreens::ExportSettingsContent
{
public:
    PlaceholderExportSettings(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, juce::String playlistName)
        : refs(std::move(refs)), playlistName(std::move(playlistName))
    {
        setName(Resources::JuceTranslate("Export Tracks"));
    }
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> getTrackRefs() const override { return refs; }
    juce::String getPlaylistName() const override { return playlistName; }
    std::string getExportFolderBookmark() const override { return {}; }
    void paint(juce::Graphics& g) override { TitledPanel::paint(*this, g); }

private:
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    juce::String playlistName;
};

class PlaceholderDialogPanel : public juce::Component
{
public:
    explicit PlaceholderDialogPanel(const juce::String& title) { setName(title); }
    void paint(juce::Graphics& g) override { TitledPanel::paint(*this, g); }
};

class PlaceholderFavoritesManager : public ListeningComponent
{
public:
    explicit PlaceholderFavoritesManager(ReferenceCountedObjectPtr<IOVListView> listView) : listView(std::move(listView))
    {
        setName(Resources::JuceTranslate("Favorites Manager"));
    }
    void aboutToClose() override
    {
        if (listView != nullptr)
            listView->aboutToClose();
        listView = nullptr;
    }
    void paint(juce::Graphics& g) override { TitledPanel::paint(*this, g); }

private:
    ReferenceCountedObjectPtr<IOVListView> listView;
};

} // namespace

std::unique_ptr<ShellScreens::ExportSettingsContent>
ShellScreens::createExportSettingsDialog(const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                         const juce::String& playlistName, bool)
{
    return std::make_unique<PlaceholderExportSettings>(refs, playlistName);
}

// Without the progress panel no export starts.
std::unique_ptr<ShellScreens::TrackExportContent>
ShellScreens::createTrackExportPanel(ReferenceCountedObjectPtr<ILibrary>, const std::vector<ReferenceCountedObjectPtr<ITrackRef>>&,
                                     const juce::String&)
{
    return nullptr;
}

std::unique_ptr<juce::Component> ShellScreens::createOverwriteConflictPanel(const File&, const File&)
{
    return std::make_unique<PlaceholderDialogPanel>(Resources::JuceTranslate("Exporting Tracks"));
}

std::unique_ptr<juce::Component> ShellScreens::createErrorConflictPanel(const File&, const File&)
{
    return std::make_unique<PlaceholderDialogPanel>(Resources::JuceTranslate("Exporting Tracks"));
}

std::unique_ptr<ListeningComponent> ShellScreens::createFavoritesManagerPanel(CoreView&,
                                                                              ReferenceCountedObjectPtr<IOVListView> listView,
                                                                              ReferenceCountedObjectPtr<FavoritesLookup>)
{
    return std::make_unique<PlaceholderFavoritesManager>(std::move(listView));
}

void ShellScreens::launchTrackInfoEditPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                            const std::vector<ReferenceCountedObjectPtr<ITrackRef>>& refs,
                                            juce::Colour background)
{
    TrackInfoEditPanel::launchAsync(coreView, std::move(library), refs, background);
}

} // namespace oc
