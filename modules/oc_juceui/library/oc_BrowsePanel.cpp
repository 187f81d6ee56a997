/*
 * Shows a browsed node's name and, when the node is a track source, a row of action buttons that
 * follows playback and library changes. The constructor registers with the transport and the
 * library, then calls updateBrowsePanel, which sets up title and buttons from nodeData. Button
 * presses go to actionHandler, which exists just for track sources, while listener callbacks
 * refresh the buttons or the whole header. aboutToClose undoes the registrations and must run
 * while coreView is still alive; the destructor calls it if nobody has.
 */
#include "oc_juceui/library/oc_BrowsePanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_IOVNodeData.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackSourceButtons.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include <algorithm>
#include <cmath>

namespace oc
{

BrowsePanel::BrowsePanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib, ReferenceCountedObjectPtr<IOVNodeData> data)
    : coreView(view), library(std::move(lib)), nodeData(std::move(data))
{
    OC_ASSERT_MESSAGE_THREAD();
    if (OVTrackSource* source = trackSource())
        actionHandler = std::make_unique<TrackSourceActionHandler>(coreView, ReferenceCountedObjectPtr<OVTrackSource>(source));
    // Clicks on the bare header fall through to what lies behind it, while the title and buttons
    // still receive theirs.
    setInterceptsMouseClicks(false, true);
    title.addListener(this);
    addAndMakeVisible(title);
    addAndMakeVisible(subtitle);
    TrackSourceButtons::style(OVLookAndFeelBase::of(*this), playButton, recordButton, favoriteButton, moreButton);
    // Buttons are added hidden; updateBrowsePanel decides which of them the node gets.
    for (DrawableTextButton* button : { &playButton, &recordButton, &favoriteButton, &moreButton })
    {
        button->addListener(this);
        addChildComponent(*button);
    }
    if (ITransport* t = transport())
    {
        t->addTransportListener(this, coreView);
        listensToTransport = true;
    }
    if (library != nullptr)
    {
        library->addListener(this, coreView);
        listensToLibrary = true;
    }
    updateBrowsePanel();
}

// The flags are cleared by aboutToClose, so a panel already closed does not touch the transport or
// library again here.
BrowsePanel::~BrowsePanel()
{
    if (listensToTransport || listensToLibrary)
        aboutToClose();
}

ITransport* BrowsePanel::transport() const
{
    return coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
}

// Needs both the node's own isTrackSource answer and a successful cast. The pointer is borrowed
// from nodeData, so callers that hand it on wrap it in a counted reference.
OVTrackSource* BrowsePanel::trackSource() const
{
    return nodeData != nullptr && nodeData->isTrackSource() ? dynamic_cast<OVTrackSource*>(nodeData.get()) : nullptr;
}

void BrowsePanel::aboutToClose()
{
    OC_ASSERT_MESSAGE_THREAD();
    // The transport is looked up afresh instead of being stored, so a core that has gone in the
    // meantime just skips the removal.
    if (listensToTransport)
        if (ITransport* t = transport())
            t->removeTransportListener(this);
    if (listensToLibrary && library != nullptr)
        library->removeListener(this);
    coreView.flush();
    listensToTransport = false;
    listensToLibrary = false;
}

void BrowsePanel::setTrackView(ReferenceCountedObjectPtr<ITrackView> view)
{
    OC_ASSERT_MESSAGE_THREAD();
    trackView = std::move(view);
}

void BrowsePanel::updateBrowsePanel()
{
    OC_ASSERT_MESSAGE_THREAD();
    // Notification is suppressed because labelTextChanged would otherwise treat this refresh as a
    // rename and write it to the library.
    title.setText(nodeData != nullptr ? juce::String::fromUTF8(nodeData->getName().c_str()) : juce::String(),
                  juce::dontSendNotification);
    if (OVTrackSource* source = trackSource())
    {
        playButton.setVisible(true);
        favoriteButton.setVisible(true);
        moreButton.setVisible(true);
        recordButton.setVisible(!source->isPlaylist());
        // A single click opens the name for editing, except on radio stations, whose names stay
        // fixed. Losing focus keeps the typed text instead of discarding it.
        title.setEditable(!source->isRadioStation(), false, false);
        updatePlayButton();
        updateRecordButton();
        OVLookAndFeelBase::of(*this).prepareFavoriteButton(favoriteButton, source->getFavorite());
    }
    else
    {
        for (DrawableTextButton* button : { &playButton, &recordButton, &favoriteButton, &moreButton })
            button->setVisible(false);
        title.setEditable(false, false, false);
    }
    resized();
}

// The extra 10 matches the margin resized takes off: a title 200 wide asks for 210, and at that
// width resized grants it min(200, 210 - 10) = 200, so nothing is cut.
int BrowsePanel::getPreferedWidth(int)
{
    return OVLookAndFeelBase::of(*this).getWidthToFitText(title) + 10;
}

void BrowsePanel::updatePlayButton()
{
    OC_ASSERT_MESSAGE_THREAD();
    OVTrackSource* source = trackSource();
    bool playing = false;
    if (ITransport* t = transport(); t != nullptr && source != nullptr)
    {
        const auto current = t->getCurrentTrackSource();
        // The transport may hold a different object for the same source, so equality counts as
        // well as identity. A current source that is stopped shows as not playing.
        playing = current != nullptr && (current.get() == source || *current == *source) && !t->getIsStopped();
    }
    OVLookAndFeelBase::of(*this).preparePlayButton(playButton, playing);
    resized();
}

void BrowsePanel::updateRecordButton()
{
    OC_ASSERT_MESSAGE_THREAD();
    TrackSourceButtons::updateRecordButton(OVLookAndFeelBase::of(*this), recordButton, transport(),
                                           ReferenceCountedObjectPtr<OVTrackSource>(trackSource()), recordIconCode,
                                           recordingState, false);
}

void BrowsePanel::buttonClicked(juce::Button* button)
{
    // Null when the node was no track source at construction; the buttons then have nothing to act
    // on.
    if (actionHandler == nullptr)
        return;
    if (button == &playButton)
        actionHandler->handlePlay(button);
    else if (button == &recordButton)
        actionHandler->handleRecord(button);
    else if (button == &favoriteButton)
        actionHandler->handleFavorite(button);
    else if (button == &moreButton)
    {
        // Without a track view the export finds nothing to export and does nothing.
        if (actionHandler->handleMore(OVLookAndFeelBase::of(*this), button, trackView.get()))
            grabKeyboardFocus();
    }
}

// Commits a title edit: a non-empty text is stored in the source first and then passed to the
// library, while an empty one is rejected by putting the old name back. Both paths end in a full
// refresh, which also fits the layout to the new text width.
void BrowsePanel::labelTextChanged(juce::Label* label)
{
    OVTrackSource* source = trackSource();
    if (label != &title || source == nullptr)
        return;
    const juce::String text = title.getText();
    if (text.isNotEmpty())
    {
        source->setName(text.toStdString());
        if (library != nullptr)
            library->updateTrackSource(ReferenceCountedObjectPtr<OVTrackSource>(source));
    }
    else
        title.setText(juce::String::fromUTF8(source->getName().c_str()), juce::dontSendNotification);
    updateBrowsePanel();
}

void BrowsePanel::onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource>,
                                                       ReferenceCountedObjectPtr<ITrackRef>)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (trackSource() == nullptr)
        return;
    updatePlayButton();
    updateRecordButton();
}

void BrowsePanel::onTransportStreamingStateChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    if (trackSource() == nullptr)
        return;
    updatePlayButton();
    updateRecordButton();
}

void BrowsePanel::onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (data == nullptr || nodeData == nullptr)
        return;
    const auto* changed = dynamic_cast<const OVTrackSource*>(data.get());
    const OVTrackSource* own = trackSource();
    // The change may arrive on another object that stands for the same source, so track sources
    // are compared by value too. Other node types match by identity alone.
    if (data.get() == nodeData.get() || (changed != nullptr && own != nullptr && *changed == *own))
        updateBrowsePanel();
}

void BrowsePanel::onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                                        ReferenceCountedObjectPtr<IOVNode> resultNode)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Library listeners also hear about nodes prepared for others; this lets through just the
    // selection that belongs to this panel's handler.
    if (!TrackSourcePickers::isPersonalRadioSelectionFor(actionHandler.get(), context, resultNode))
        return;
    actionHandler->showAddToPersonalRadioDialog(&moreButton, resultNode);
}

void BrowsePanel::lookAndFeelChanged()
{
    repaint();
}

void BrowsePanel::paint(juce::Graphics&)
{
}

void BrowsePanel::resized()
{
    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    const int width = getWidth();
    // Everything below hangs off the title, so its bounds come first. With a title font 24 high
    // the title ends at 39; a subtitle 14 high then starts at 39 - 14 - 2 = 23 and ends at 37, 2
    // above the title's bottom, and the button row starts at 49.
    title.setBounds(0, 15, std::min(lookAndFeel.getWidthToFitText(title), width - 10),
                    static_cast<int>(std::ceil(title.getFont().getHeight())));
    if (subtitle.getText().isNotEmpty())
    {
        const int height = static_cast<int>(std::ceil(subtitle.getFont().getHeight()));
        subtitle.setBounds(title.getWidth() + 10, title.getBottom() - height - 2,
                           std::min(lookAndFeel.getWidthToFitText(subtitle), width - 10), height);
    }
    TrackSourceButtons::layOutRow(0, title.getBottom() + 10, playButton, recordButton, favoriteButton, moreButton);
}

} // namespace oc
