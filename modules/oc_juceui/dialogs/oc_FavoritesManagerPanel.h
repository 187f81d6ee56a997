#pragma once

#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/dialogs/oc_FavoritesManagerDetailsPanel.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_services/serverlookup/oc_FavoritesLookup.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The "Favorites Manager" dialog: all favourites in their manual order, to be reordered by dragging and
// removed one by one; "OK" closes it. Its owner calls aboutToClose before deleting it. Message thread only.
class FavoritesManagerPanel : public ListeningComponent,
                              public BrowseDetailsLookup::Listener,
                              public juce::Button::Listener
{
public:
    FavoritesManagerPanel(CoreView& view, ReferenceCountedObjectPtr<IOVListView> listView,
                          ReferenceCountedObjectPtr<FavoritesLookup> lookup);
    ~FavoritesManagerPanel() override;

    void aboutToClose() override;
    void onBrowseDetailsLookupParamsChanged() override;
    void buttonClicked(juce::Button* button) override;
    void resized() override;
    void lookAndFeelChanged() override;

    FavoritesManagerDetailsPanel& getDetailsPanel() { return detailsPanel; }
    OVTextButton& getOkButton() { return okButton; }

private:
    void query();

    CoreView& view;
    ReferenceCountedObjectPtr<IOVListView> listView;
    ReferenceCountedObjectPtr<FavoritesLookup> lookup;
    OVTextButton okButton { "OK Button" };
    FavoritesManagerDetailsPanel detailsPanel;
    bool listeningToLookup = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FavoritesManagerPanel)
};

} // namespace oc
