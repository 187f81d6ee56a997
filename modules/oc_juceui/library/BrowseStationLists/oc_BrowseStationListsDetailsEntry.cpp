/*
 * Shows and drives one personal-radio row of a result list. The constructor prepares the labels
 * and the button strip once; update then fills them from an entry and ends with a layout, so it
 * can be repeated with a changed entry. Clicks go first to the common handler of the base and then
 * to the Record and More menus, whose choices open the station picker or start renaming and
 * deleting.
 */
#include "oc_juceui/library/BrowseStationLists/oc_BrowseStationListsDetailsEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include <cmath>

namespace oc
{

BrowseStationListsDetailsEntry::BrowseStationListsDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry,
                                                               int index)
    : BrowseSourceDetailsEntry(owner, entry, index)
{
    prepareName();
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    lf.prepareLabel(description, lf.getRegularTextFont(), lf.getSecondaryTextColor());
    addAndMakeVisible(description);
    prepareStrip({ &play, &record, &favorite, &more });
    // The edges join the buttons into one strip: the outer two connect on one side, the inner two
    // on both. They follow the button order given to layOutStrip.
    play.setConnectedEdges(juce::Button::ConnectedOnRight);
    record.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    favorite.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    more.setConnectedEdges(juce::Button::ConnectedOnLeft);
    // Comes last because the layout it ends with measures the fonts and texts of the parts
    // prepared above.
    update(entry);
}

void BrowseStationListsDetailsEntry::update(const IOVListView::Entry& entry)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    updateLogo({}, File::nonexistent, BrowseSourceActions::stationListPlaceholder(lf));
    name.setButtonText(juce::String::fromUTF8(entry.getName().c_str()));
    description.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    updatePlayUI();
    lf.prepareFavoriteButton(favorite, entry.getIsFavorite());
    updateRecordUI();
    const auto dots = lf.createIcon("more", juce::Colours::transparentBlack, lf.getSecondaryButtonTextColour());
    more.icon.setImages(dots.get());
    more.label.setText(Resources::JuceTranslate("More"), juce::dontSendNotification);
    // The widths of name and description follow their text, so new text needs a layout even if the
    // row keeps its size.
    resized();
}

void BrowseStationListsDetailsEntry::updateRecordUI()
{
    ITransport* transport = BrowseSourceActions::transportOf(getOwner().getCoreView());
    // Without a transport the row counts as not recording.
    const bool recording = transport != nullptr && transport->getIsRecording(getSource());
    // Redraws the button just when the state has changed. The first call has to draw even if the
    // state is false, which equals the initial shownRecording; recordNeverDrawn starts at 1 to
    // force that.
    if (recordNeverDrawn != 0 || recording != shownRecording)
    {
        recordNeverDrawn = 0;
        shownRecording = recording;
        BrowseSourceActions::drawRecordButton(OVLookAndFeelBase::of(*this), record, recording, true);
    }
    record.label.setText(Resources::JuceTranslate("Record"), juce::dontSendNotification);
}

void BrowseStationListsDetailsEntry::resized()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    const int x = layOutLogo();
    const int nh = nameHeight();
    // As wide as the text, but no further than the row's edge: with width 300 and x 60, a text of
    // 400 gets 240 and one of 100 keeps 100. A row narrower than x gives 0 instead of a negative
    // width.
    name.setBounds(x, 0, std::max(0, std::min(width - x, lf.getWidthToFitText(name))), nh);
    // Font heights can be fractional; rounding up, such as 13.2 to 14, keeps the line from being
    // cut.
    const int dh = static_cast<int>(std::ceil(description.getFont().getHeight()));
    description.setBounds(x, nh + 4, std::max(0, std::min(width - x, lf.getWidthToFitText(description))), dh);
    BrowseSourceActions::layOutStrip(margin, stripTop(nh + dh), { &play, &record, &favorite, &more });
}

juce::PopupMenu BrowseStationListsDetailsEntry::createMoreMenu()
{
    juce::PopupMenu menu;
    menu.addItem(addStations, Resources::JuceTranslate("Add stations to personal radio"));
    menu.addItem(renamePersonalRadio, Resources::JuceTranslate("Rename"));
    menu.addItem(deletePersonalRadio, Resources::JuceTranslate("Delete"));
    return menu;
}

void BrowseStationListsDetailsEntry::buttonClicked(juce::Button* button)
{
    // True means the click is dealt with. Play and Favorite have no branch below, so they depend
    // on this call.
    if (handleCommonClick(button))
        return;
    if (button == &record)
        showRecordMenu(record);
    else if (button == &more)
        showMoreMenu();
}

void BrowseStationListsDetailsEntry::showMoreMenu()
{
    // A JUCE menu gives 0 when dismissed, so the item ids start at 1 and 0 ends in the default
    // case.
    switch (showMenu(createMoreMenu(), more))
    {
    case addStations:
        showAddFeedsDialog();
        break;
    case renamePersonalRadio:
        rename(more);
        break;
    case deletePersonalRadio:
        confirmDelete(more);
        break;
    default:
        break;
    }
}

void BrowseStationListsDetailsEntry::showAddFeedsDialog()
{
    const auto source = getSource();
    // Nothing opens for a row without a source or with a source of another type.
    if (source == nullptr || !source->isPersonalRadio())
        return;
    auto panel = TrackSourcePickers::createAddFeeds(getOwner().getCoreView(), source);
    if (panel == nullptr)
        return;
    panel->setSize(320, 400);
    // The call-out takes ownership of the panel and the call returns at once. With no parent
    // component the area is in screen coordinates, hence getScreenBounds.
    juce::CallOutBox::launchAsynchronously(std::move(panel), more.getScreenBounds(), nullptr);
}

void BrowseStationListsDetailsEntry::onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource>)
{
    // The activation is finished before the row is redrawn from its entry, so update shows the
    // state after it.
    finishActivation(node);
    update(getEntry());
    // Every personal-radio row ends one more request on any activation.
    if (IOVCore* core = getOwner().getCoreView().core.get())
        if (INavigation* navigation = core->getNavigation())
            navigation->requestFinished();
}

} // namespace oc
