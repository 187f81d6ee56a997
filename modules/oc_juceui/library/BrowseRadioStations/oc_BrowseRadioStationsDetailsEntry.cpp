/*
 * Builds and refreshes one radio-station row in a result list, and answers its buttons. update()
 * takes logo data from the station behind the entry and texts from the entry itself, then
 * refreshes play, favorite and record state and lays the row out. Record state comes from the
 * transport and is cached, so the icon is redrawn just when it changes. Adding to a personal radio
 * has two halves: the click asks the owner for the dialog, and a later notice carrying the
 * prepared node opens the callout.
 */
#include "oc_juceui/library/BrowseRadioStations/oc_BrowseRadioStationsDetailsEntry.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseDetailsPanel.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include <cmath>

namespace oc
{

BrowseRadioStationsDetailsEntry::BrowseRadioStationsDetailsEntry(BrowseDetailsPanel& owner, const IOVListView::Entry& entry,
                                                                 int index)
    : BrowseSourceDetailsEntry(owner, entry, index)
{
    prepareName();
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    for (juce::Label* label : { &description1, &description2 })
        lf.prepareLabel(*label, lf.getRegularTextFont(), lf.getSecondaryTextColor());
    addAndMakeVisible(description1);
    addAndMakeVisible(separator);
    addAndMakeVisible(description2);
    prepareStrip({ &play, &record, &favorite, &addToPersonalRadio, &more });
    play.setConnectedEdges(juce::Button::ConnectedOnRight);
    // The casts give the braced list one element type; without them the loop could not deduce it
    // from three different pointers. Middle buttons join a neighbour on both sides, the outer two
    // on one.
    for (juce::Button* middle : { static_cast<juce::Button*>(&record), static_cast<juce::Button*>(&favorite),
                                  static_cast<juce::Button*>(&addToPersonalRadio) })
        middle->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    more.setConnectedEdges(juce::Button::ConnectedOnLeft);
    update(entry);
}

void BrowseRadioStationsDetailsEntry::update(const IOVListView::Entry& entry)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const auto source = BrowseSourceActions::sourceOf(entry);
    // The cast gives null when the entry has no source or the source is not a Radio; the row then
    // shows the station placeholder with an empty logo address and path.
    const auto* station = dynamic_cast<const Radio*>(source.get());
    updateLogo(station != nullptr ? station->getLogoUrl() : std::string(), station != nullptr ? station->getLogoPath() : File(),
               BrowseSourceActions::stationPlaceholder(lf));
    name.setButtonText(juce::String::fromUTF8(entry.getName().c_str()));
    description1.setText(juce::String::fromUTF8(entry.getDescription1().c_str()), juce::dontSendNotification);
    description2.setText(juce::String::fromUTF8(entry.getDescription2().c_str()), juce::dontSendNotification);
    updatePlayUI();
    lf.prepareFavoriteButton(favorite, entry.getIsFavorite());
    const auto plus = lf.createIcon("pluslight", juce::Colours::transparentBlack, lf.getSecondaryButtonTextColour());
    BrowseSourceActions::setAllImages(addToPersonalRadio, plus.get());
    addToPersonalRadio.label.setText(Resources::JuceTranslate("Add station to personal radio"), juce::dontSendNotification);
    updateRecordUI();
    const auto dots = lf.createIcon("more", juce::Colours::transparentBlack, lf.getSecondaryButtonTextColour());
    more.icon.setImages(dots.get());
    more.label.setText(Resources::JuceTranslate("More"), juce::dontSendNotification);
    resized();
}

// Asks the transport how this source is being recorded and redraws the icon if the answer differs
// from what was last drawn. Without a transport the flags stay false, which draws a continuous
// recording that is not running.
void BrowseRadioStationsDetailsEntry::updateRecordUI()
{
    bool recording = false, paused = false, background = false, split = false;
    if (ITransport* transport = BrowseSourceActions::transportOf(getOwner().getCoreView()))
        transport->getRecordingFlags(getSource(), recording, paused, background, split);
    // The starting value of shownContinuous is 2, which equals neither result, so the first call
    // draws even if nothing is recording. After that, a switch from continuous to split (1 to 0)
    // or a start or stop of recording triggers a redraw.
    const int continuous = split ? 0 : 1;
    if (recording != shownRecording || continuous != shownContinuous)
    {
        // Remembered together with the drawing; otherwise each later call would draw the same icon
        // again.
        shownRecording = recording;
        shownContinuous = continuous;
        BrowseSourceActions::drawRecordButton(OVLookAndFeelBase::of(*this), record, recording, split);
    }
    record.label.setText(Resources::JuceTranslate("Record"), juce::dontSendNotification);
}

void BrowseRadioStationsDetailsEntry::resized()
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    const int x = layOutLogo();
    const int nh = nameHeight();
    name.setBounds(x, 0, std::max(0, std::min(width - x, lf.getWidthToFitText(name))), nh);
    const int y = nh + 4;
    const int dh = static_cast<int>(std::ceil(description1.getFont().getHeight()));
    const int w1 = lf.getWidthToFitText(description1);
    const int w2 = lf.getWidthToFitText(description2);
    description1.setBounds(x, y, std::max(0, std::min(width - x - w2 - 10, w1)), dh);
    separator.setBounds(description1.getRight(), y, 10, dh);
    description2.setBounds(description1.getRight() + 10, y, w2, dh);
    // Placed below both text heights, with the buttons in the order given to prepareStrip().
    BrowseSourceActions::layOutStrip(margin, stripTop(nh + dh), { &play, &record, &favorite, &addToPersonalRadio, &more });
}

juce::PopupMenu BrowseRadioStationsDetailsEntry::createMoreMenu()
{
    juce::PopupMenu menu;
    menu.addItem(editRadioStation, Resources::JuceTranslate("Edit radio station"));
    menu.addItem(deleteRadioStation, Resources::JuceTranslate("Delete"));
    return menu;
}

void BrowseRadioStationsDetailsEntry::buttonClicked(juce::Button* button)
{
    if (handleCommonClick(button))
        return;
    if (button == &record)
        showRecordMenu(record);
    else if (button == &addToPersonalRadio)
        getOwner().showAddToStationListDialog(&addToPersonalRadio, ReferenceCountedObjectPtr<IOVNodeData>(getSource().get()));
    else if (button == &more)
        showMoreMenu();
}

void BrowseRadioStationsDetailsEntry::showMoreMenu()
{
    // A counted pointer, so the station stays alive while the menu is open. It is null if the
    // source is not a Radio.
    const auto station = ReferenceCountedObjectPtr<Radio>(dynamic_cast<Radio*>(getSource().get()));
    CoreView& view = getOwner().getCoreView();
    const auto library = getOwner().getLibrary();
    switch (showMenu(createMoreMenu(), more))
    {
    case editRadioStation:
        // The edit panel needs a real station; for any other source the choice does nothing.
        if (station != nullptr)
            ShellScreens::get().launchRadioStationEditPanel(view, library, station,
                                                            OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
        break;
    case deleteRadioStation:
        confirmDelete(more);
        break;
    // Also reached when the menu is closed without a choice.
    default:
        break;
    }
}

// Second half of adding the station to a personal radio. Notices about other rows' nodes are
// ignored, and the callout opens just for a prepared node of the matching kind.
void BrowseRadioStationsDetailsEntry::onNavigationTreeSelectNodeFinished(NodePtr node, NodePtr preparedNode)
{
    if (!isOwnNode(node))
        return;
    // Comes before the checks on the prepared node, so the request is ended even when no node came
    // back or it is of another kind.
    finishRequest();
    const auto data = preparedNode != nullptr ? preparedNode->getData() : nullptr;
    if (data == nullptr || data->getKind() != NodeKind::addToPersonalRadio)
        return;
    // The factory may return null, and then no callout is shown. Otherwise the callout box takes
    // over the panel and this call returns at once. With no parent component JUCE reads the target
    // area as screen coordinates, hence getScreenBounds().
    if (auto panel = TrackSourcePickers::createAddToPersonalRadio(getOwner().getCoreView(), getSource(), preparedNode))
        juce::CallOutBox::launchAsynchronously(std::move(panel), addToPersonalRadio.getScreenBounds(), nullptr);
}

void BrowseRadioStationsDetailsEntry::onNavigationTreeTrackSourceActivated(NodePtr node, ReferenceCountedObjectPtr<OVTrackSource>)
{
    finishActivation(node);
    // Goes through the full update(), so the record icon and favorite state are checked along with
    // play.
    update(getEntry());
}

} // namespace oc
