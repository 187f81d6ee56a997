/*
 * Supplies two dialog members of ShellScreens. The favourites manager gets a panel that paints its
 * own name in its centre and otherwise only holds the list view it was given, which it closes when
 * told that it is about to close. The track-information editor is launched directly.
 * oc_ShellScreensEditors.cpp defines the same two members, so one program can link only one of the
 * two files.
 */
#include "oc_basics/files/oc_File.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/serverlookup/oc_FavoritesLookup.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/trackinfoedit/oc_TrackInfoEditPanel.h"

// The dialog of the favourites flow stands in here until it exists; the track-information editor is the
// real one. The stand-in shows its title and can be left with Escape, answering 0.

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
        // The cast gives null for a look-and-feel of another class, and the grey set above then
        // stays.
        if (auto* lookAndFeel = dynamic_cast<OVLookAndFeelBase*>(&component.getLookAndFeel()))
            text = lookAndFeel->getDialogSecondaryTextColour();
        g.setColour(text);
        g.setFont(18.0f);
        // A component of 300 by 100 leaves 280 by 80 for the text, which may wrap onto a second
        // line.
        g.drawFittedText(component.getName(), component.getLocalBounds().reduced(10), juce::Justification::centred, 2);
    }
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
        // Dropping the reference makes a second call do nothing, so the view is told only once.
        listView = nullptr;
    }
    void paint(juce::Graphics& g) override { TitledPanel::paint(*this, g); }

private:
    ReferenceCountedObjectPtr<IOVListView> listView;
};

} // namespace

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
