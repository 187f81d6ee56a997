/*
 * Shows and drives one personal-radio cell of the result grid. update fills the placeholder, the
 * texts and the button states, and prepareOverlayMenu puts the four buttons into the hover overlay
 * and refreshes those states again. Clicks go first to the common handler of the base and then to
 * the Record and More menus; the More menu keeps the overlay held until its choice has been
 * carried out.
 */
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetailsGridItem.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

namespace oc
{

BrowseStationListsDetailsGridItem::BrowseStationListsDetailsGridItem(BrowseDetailsGrid& grid, const IOVListView::Entry& entry,
                                                                     int index)
    : BrowseSourceGridItem(grid, entry, index)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    addTextLine(description1, lf.getSecondaryTextColor(), false);
    addTextLine(description2, lf.getSecondaryTextColor(), false);
    // The description lines must have been added first, since update writes to them and lays out
    // the cell.
    update(entry);
}

void BrowseStationListsDetailsGridItem::update(const IOVListView::Entry& entry)
{
    updateLogo({}, File::nonexistent, BrowseSourceActions::stationListPlaceholder(OVLookAndFeelBase::of(*this)));
    name.setButtonText(juce::String::fromUTF8(entry.getName().c_str()));
    description1.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    description2.setText(juce::String::fromUTF8(entry.getDescription2().c_str()), juce::dontSendNotification);
    // The flag is false for a plain update and true once prepareOverlayMenu has filled the
    // overlay.
    updatePlayUI(false);
    updateRecordUI(false);
    updateFavoriteUI(false);
    resized();
}

void BrowseStationListsDetailsGridItem::prepareOverlayMenu()
{
    BrowseSourceGridItem::prepareOverlayMenu();
    // The base prepares the overlay before it is filled, and the button states and layout follow
    // when the buttons are in place.
    fillOverlay({ &getPlayButton(), &getRecordButton(), &getFavoriteButton(), &getMoreButton() });
    updatePlayUI(true);
    updateRecordUI(true);
    updateFavoriteUI(true);
    resized();
}

juce::PopupMenu BrowseStationListsDetailsGridItem::createMoreMenu()
{
    // These ids differ from those of the list row's menu: 3 renames here but deletes there, so the
    // two enums must not be mixed.
    juce::PopupMenu menu;
    menu.addItem(addStations, Resources::JuceTranslate("Add stations to personal radio"));
    menu.addItem(showRemoveStations, Resources::JuceTranslate("Show / remove stations"));
    menu.addItem(renamePersonalRadio, Resources::JuceTranslate("Rename"));
    menu.addItem(deletePersonalRadio, Resources::JuceTranslate("Delete"));
    return menu;
}

void BrowseStationListsDetailsGridItem::buttonClicked(juce::Button* button)
{
    if (handleCommonClick(button))
        return;
    if (button == &getRecordButton())
        showRecordMenu();
    else if (button == &getMoreButton())
        showMoreMenu();
}

void BrowseStationListsDetailsGridItem::showMoreMenu()
{
    // The cell can be deleted while a menu or dialog runs. The pointer then turns null, which lets
    // releaseOverlay tell whether the cell still exists.
    const juce::Component::SafePointer<BrowseSourceGridItem> alive(this);
    // The overlay stays held while the chosen dialog runs.
    switch (showMenu(createMoreMenu(), getMoreButton(), true))
    {
    case addStations:
        showAddFeedsDialog();
        break;
    case showRemoveStations:
        showFeedsDialog();
        break;
    case renamePersonalRadio:
        rename(getMoreButton());
        break;
    case deletePersonalRadio:
        confirmDelete(getMoreButton());
        break;
    default:
        break;
    }
    // Reached after each case, a dismissed menu included; a return inside the switch would leave
    // the overlay held.
    releaseOverlay(alive);
}

void BrowseStationListsDetailsGridItem::showAddFeedsDialog()
{
    const auto source = getSource();
    if (source == nullptr || !source->isPersonalRadio())
        return;
    if (auto panel = TrackSourcePickers::createAddFeeds(getOwner().getCoreView(), source))
    {
        panel->setSize(320, 400);
        juce::CallOutBox::launchAsynchronously(std::move(panel), getMoreButton().getScreenBounds(), nullptr);
    }
}

void BrowseStationListsDetailsGridItem::showFeedsDialog()
{
    const auto source = getSource();
    if (source == nullptr || !source->isPersonalRadio())
        return;
    // Unlike the picker for adding stations, this panel gets no size here, so createFeedList has
    // to deliver it already sized.
    if (auto panel = TrackSourcePickers::createFeedList(getOwner().getCoreView(), source))
        juce::CallOutBox::launchAsynchronously(std::move(panel), getMoreButton().getScreenBounds(), nullptr);
}

} // namespace oc
