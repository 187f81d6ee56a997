/*
 * Builds and refreshes one radio-station cell in the result grid. update() combines the station's
 * own logo and description with the entry's name and two lines, and refreshes the badges.
 * prepareOverlayMenu() fills the hover overlay and updates the same three states there. The
 * remaining actions sit in the More menu, whose result showMoreMenu() turns into a dialog, an edit
 * panel or a delete confirmation.
 */
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetailsGridItem.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"

namespace oc
{

BrowseRadioStationsDetailsGridItem::BrowseRadioStationsDetailsGridItem(BrowseDetailsGrid& grid,
                                                                       const IOVListView::Entry& entry, int index)
    : BrowseSourceGridItem(grid, entry, index)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    // The station's own description is added ahead of the two entry lines.
    addTextLine(stationDescription, lf.getPrimaryTextColor(), true);
    addTextLine(description1, lf.getSecondaryTextColor(), false);
    addTextLine(description2, lf.getSecondaryTextColor(), false);
    update(entry);
}

void BrowseRadioStationsDetailsGridItem::update(const IOVListView::Entry& entry)
{
    const auto source = BrowseSourceActions::sourceOf(entry);
    // Null when the entry's source is not a Radio; logo and description then fall back to empty
    // values, and the placeholder is passed in either case.
    const auto* station = dynamic_cast<const Radio*>(source.get());
    updateLogo(station != nullptr ? station->getLogoUrl() : std::string(), station != nullptr ? station->getLogoPath() : File(),
               BrowseSourceActions::stationPlaceholder(OVLookAndFeelBase::of(*this)));
    name.setButtonText(juce::String::fromUTF8(entry.getName().c_str()));
    const juce::String own = station != nullptr ? juce::String::fromUTF8(station->Description().c_str()) : juce::String();
    stationDescription.setText(own, juce::dontSendNotification);
    // Hidden when empty, which covers both a station without a description and an entry without a
    // station.
    stationDescription.setVisible(own.isNotEmpty());
    description1.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    description2.setText(juce::String::fromUTF8(entry.getDescription2().c_str()), juce::dontSendNotification);
    updatePlayUI(false);
    updateRecordUI(false);
    updateFavoriteUI(false);
    // Has to follow setVisible(), since the set of visible lines may have changed.
    resized();
}

void BrowseRadioStationsDetailsGridItem::prepareOverlayMenu()
{
    BrowseSourceGridItem::prepareOverlayMenu();
    // The order here is the order handed to the overlay. The state updates come after it, so they
    // work on an overlay that already holds its buttons.
    fillOverlay({ &getPlayButton(), &getRecordButton(), &getFavoriteButton(), &getMoreButton() });
    updatePlayUI(true);
    updateRecordUI(true);
    updateFavoriteUI(true);
    resized();
}

// The ids belong to this class's own enum: editRadioStation is 2 here but 1 in the list row's
// menu, so a result must be compared with the enum of the class that built the menu.
juce::PopupMenu BrowseRadioStationsDetailsGridItem::createMoreMenu()
{
    juce::PopupMenu menu;
    menu.addItem(addStationToPersonalRadio, Resources::JuceTranslate("Add station to personal radio"));
    menu.addItem(editRadioStation, Resources::JuceTranslate("Edit radio station"));
    menu.addItem(deleteRadioStation, Resources::JuceTranslate("Delete"));
    return menu;
}

void BrowseRadioStationsDetailsGridItem::buttonClicked(juce::Button* button)
{
    // Clicks that the shared handler accepts end here; Record and More are left for this class.
    if (handleCommonClick(button))
        return;
    if (button == &getRecordButton())
        showRecordMenu();
    else if (button == &getMoreButton())
        showMoreMenu();
}

void BrowseRadioStationsDetailsGridItem::showMoreMenu()
{
    // Station, view, library and colour are fetched before the menu opens, and the counted pointer
    // keeps the station alive until the choice has been handled.
    const auto station = ReferenceCountedObjectPtr<Radio>(dynamic_cast<Radio*>(getSource().get()));
    CoreView& view = getOwner().getCoreView();
    const auto library = getOwner().getLibrary();
    const juce::Colour background = OVLookAndFeelBase::of(*this).getDialogBackgroundColour();
    switch (showMenu(createMoreMenu(), getMoreButton(), false))
    {
    case addStationToPersonalRadio:
        getOwner().showAddToStationListDialog(&getLogo(), ReferenceCountedObjectPtr<IOVNodeData>(station.get()));
        break;
    case editRadioStation:
        // Null when the source is not a Radio, in which case there is nothing to edit.
        if (station != nullptr)
            ShellScreens::get().launchRadioStationEditPanel(view, library, station, background);
        break;
    case deleteRadioStation:
        confirmDelete(getMoreButton());
        break;
    // Closing the menu without a choice gives 0 and ends here.
    default:
        break;
    }
}

} // namespace oc
