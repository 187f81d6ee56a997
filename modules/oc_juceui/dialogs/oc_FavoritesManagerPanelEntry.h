#pragma once

#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/controls/image/oc_HttpImageComponent.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsEntry.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// One favourite in the favourites manager: logo, name, a description line and "Remove". The whole row but
// the button starts a drag.
class FavoritesManagerPanelEntry : public BrowseDetailsEntry, public juce::Button::Listener
{
public:
    FavoritesManagerPanelEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry, int index);

    void update(const IOVListView::Entry& entry);

    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void onNavigationTreeNodeChanged(const IOVListView::Entry& entry) override;

    juce::Label& getNameLabel() { return nameLabel; }
    juce::Label& getDescriptionLabel() { return descriptionLabel; }
    OVTextButton& getRemoveButton() { return removeButton; }
    HttpImageComponent& getLogo() { return logo; }

private:
    juce::Label nameLabel;
    juce::Label descriptionLabel;
    OVTextButton removeButton { "Remove Button" };
    HttpImageComponent logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FavoritesManagerPanelEntry)
};

} // namespace oc
