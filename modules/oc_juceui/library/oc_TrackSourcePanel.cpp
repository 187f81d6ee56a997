/*
 * Shows one track source as a page and keeps it in step with the transport and the library.
 * Callbacks from both end in updatePanel, which reads the source and transport afresh, compares
 * the result with the remembered states, redraws the buttons that differ and lays the page out
 * again. Clicks go to the action handler, while an edited title is written to the source and
 * passed to the library. Listeners are registered in the constructor and removed in aboutToClose,
 * which the destructor runs if it has not happened yet.
 */
#include "oc_juceui/library/oc_TrackSourcePanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_data/general/oc_IOVNode.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/oc_TrackSourceButtons.h"
#include "oc_juceui/library/oc_TrackSourcePickers.h"

#include <algorithm>
#include <cmath>

namespace oc
{

namespace
{

// Null matches nothing, not even another null, so a page never takes "no current source" for its
// own. Equal values count as well as the same pointer, because the transport or library may hand
// over a different object for the same source.
bool isSameSource(const OVTrackSource* a, const OVTrackSource* b)
{
    return a != nullptr && b != nullptr && (a == b || *a == *b);
}

} // namespace

// The initialisers build on one another: the table needs library and the handler needs source, so
// those members must stay declared before them in the class. The view's core must exist here, as
// it is used without a test.
TrackSourcePanel::TrackSourcePanel(CoreView& view, ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                                   ReferenceCountedObjectPtr<TrackList> trackList)
    : coreView(view),
      library(view.core->getLibrary()),
      source(std::move(trackSource)),
      trackTable(ShellScreens::get().createTrackListBox(view, library, std::move(trackList), true)),
      actionHandler(view, source),
      logo("Logo Image", false, view.core->getUICallQueue(), view.core->getHttpRequestThreadPool())
{
    OC_ASSERT_MESSAGE_THREAD();
    addAndMakeVisible(logo);
    addAndMakeVisible(title);
    title.addListener(this);
    styleButtons();
    for (DrawableTextButton* button : { &playButton, &recordButton, &favoriteButton, &moreButton })
        button->addListener(this);
    // Added without being made visible; updatePanel decides whether this kind of source can be
    // recorded.
    addChildComponent(recordButton);
    addAndMakeVisible(playButton);
    addAndMakeVisible(favoriteButton);
    addAndMakeVisible(moreButton);
    if (library != nullptr && trackTable != nullptr)
    {
        trackTable->setCurrent(source, library->createITrackView(coreView, coreView.core->getIMixerPtr()));
        addAndMakeVisible(*trackTable);
    }
    // The flags record which registrations really took place, so that aboutToClose undoes just
    // those and the destructor knows whether anything is left to undo.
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
}

TrackSourcePanel::~TrackSourcePanel()
{
    // A page let go without aboutToClose must not stay registered.
    if (listensToTransport || listensToLibrary)
        aboutToClose();
}

void TrackSourcePanel::setArtwork(const std::string& url, const File& cacheFile, OVIcons::IconFunction placeholder,
                                  bool force)
{
    // The placeholder takes the theme's colours as they are now.
    const OVLookAndFeelBase& theme = OVLookAndFeelBase::of(*this);
    const juce::Colour fill = theme.getPlaceholderBackgroundColor();
    const juce::Colour stroke = theme.getPlaceholderStrokeColor();
    // The function captures the two colours and the icon pointer by value, so it needs neither the
    // panel nor the theme when it is called.
    logo.setImageWithUrl(
        url, cacheFile, [placeholder, fill, stroke] { return (OVLookAndFeel::getIcons().*placeholder)(fill, stroke); },
        force);
}

ITransport* TrackSourcePanel::transport() const
{
    return coreView.core != nullptr ? coreView.core->getTransport() : nullptr;
}

void TrackSourcePanel::styleButtons()
{
    TrackSourceButtons::style(OVLookAndFeelBase::of(*this), playButton, recordButton, favoriteButton, moreButton);
}

void TrackSourcePanel::aboutToClose()
{
    if (listensToTransport)
        if (ITransport* t = transport())
            t->removeTransportListener(this);
    if (listensToLibrary && library != nullptr)
        library->removeListener(this);
    if (trackTable != nullptr)
        trackTable->aboutToClose();
    coreView.flush();
    listensToTransport = false;
    listensToLibrary = false;
}

void TrackSourcePanel::updatePanel(bool force)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The all-tracks list has no stored name and records nothing.
    const bool editable = !source->isRadioStation() && !source->isAllTracks();
    title.setEditable(editable, false, false);
    title.setText(juce::String::fromUTF8(source->getName().c_str()), juce::dontSendNotification);
    recordButton.setVisible(!source->isPlaylist() && !source->isAllTracks());

    OVLookAndFeelBase& lookAndFeel = OVLookAndFeelBase::of(*this);
    // 1 means that this source is the transport's current one and is not stopped; a different
    // source, a stopped transport or no transport gives 0.
    int32_t play = 0;
    if (ITransport* t = transport())
    {
        const auto current = t->getCurrentTrackSource();
        if (isSameSource(current.get(), source.get()))
            play = t->getIsStopped() ? 0 : 1;
    }
    if (force || play != playState)
    {
        lookAndFeel.preparePlayButton(playButton, play == 1);
        playState = play;
    }
    updateRecordButton(force);
    // The remembered value is inverted: a favourite is 0, which prepareFavoriteButton receives as
    // true.
    const int32_t notFavorite = source->getFavorite() ? 0 : 1;
    if (force || notFavorite != notFavoriteState)
    {
        lookAndFeel.prepareFavoriteButton(favoriteButton, notFavorite == 0);
        notFavoriteState = notFavorite;
    }
    // Needed even when the page keeps its size, since new texts and the visibility of Record
    // change the width of the title and the row.
    resized();
}

void TrackSourcePanel::updateRecordButton(bool force)
{
    OC_ASSERT_MESSAGE_THREAD();
    TrackSourceButtons::updateRecordButton(OVLookAndFeelBase::of(*this), recordButton, transport(), source, recordIconCode,
                                           recordingState, force);
}

void TrackSourcePanel::buttonClicked(juce::Button* button)
{
    if (button == &playButton)
        actionHandler.handlePlay(button);
    else if (button == &recordButton)
        actionHandler.handleRecord(button);
    else if (button == &favoriteButton)
        actionHandler.handleFavorite(button);
    else if (button == &moreButton)
    {
        // The menu runs modally, and the page may be gone when it ends. After the call the panel
        // is therefore touched just when handleMore returns true.
        const auto view = trackTable != nullptr ? trackTable->getCurrentTrackView() : nullptr;
        if (actionHandler.handleMore(OVLookAndFeelBase::of(*this), button, view.get()))
            grabKeyboardFocus();
    }
}

void TrackSourcePanel::labelTextChanged(juce::Label* label)
{
    if (label != &title || !title.isEditable())
        return;
    const juce::String text = title.getText();
    // An empty name is refused and the stored one put back, without a notification so that this
    // does not call the listener again.
    if (text.isEmpty())
    {
        title.setText(juce::String::fromUTF8(source->getName().c_str()), juce::dontSendNotification);
        return;
    }
    source->setName(text.toStdString());
    if (library != nullptr)
        library->updateTrackSource(source);
}

void TrackSourcePanel::onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource>,
                                                            ReferenceCountedObjectPtr<ITrackRef>)
{
    OC_ASSERT_MESSAGE_THREAD();
    updatePanel(false);
}

void TrackSourcePanel::onTransportStreamingStateChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    updatePanel(false);
}

void TrackSourcePanel::onLibraryDataChanged(ReferenceCountedObjectPtr<IOVNodeData> data)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Data that is not a track source becomes null in the cast, and isSameSource then rejects it.
    if (isSameSource(dynamic_cast<const OVTrackSource*>(data.get()), source.get()))
        updatePanel(false);
}

void TrackSourcePanel::onLibraryNodePrepared(void* context, ReferenceCountedObjectPtr<IOVNode>,
                                             ReferenceCountedObjectPtr<IOVNode> resultNode)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The address of this page's handler serves as the request's mark, so an answer meant for
    // another page is ignored. The dialog is opened by a temporary handler with its own reference
    // to the source, which lives until the call returns even if the page and its member handler go
    // meanwhile.
    if (!TrackSourcePickers::isPersonalRadioSelectionFor(&actionHandler, context, resultNode))
        return;
    TrackSourceActionHandler(coreView, source).showAddToPersonalRadioDialog(&moreButton, resultNode);
}

void TrackSourcePanel::lookAndFeelChanged()
{
    // Styling comes first because it treats all four buttons alike; the forced update then puts
    // the state-dependent looks on top. Without force, unchanged states would keep the old
    // colours.
    styleButtons();
    updatePanel(true);
    repaint();
}

void TrackSourcePanel::resized()
{
    const int width = getWidth();
    // The logo takes half the width less margins, up to 320, at 16:9. A width of 500 gives 230 by
    // 130 with the title at x = 260; a width of 700 would give 330 and is cut to 320 by 180. Below
    // a width of 40 the result turns negative, hence the clamping to 0 in setBounds.
    const int logoWidth = std::min(320, static_cast<int>(std::ceil((width - 40) / 2.0)));
    const int logoHeight = static_cast<int>(std::ceil(logoWidth * 9.0 / 16.0));
    logo.setBounds(10, 15, std::max(0, logoWidth), std::max(0, logoHeight));

    int titleWidth = 0, titleHeight = 0;
    OVLookAndFeelBase::of(*this).getDimensionsToFit(title, width - 40 - logoWidth, titleWidth, titleHeight);
    title.setBounds(logoWidth + 30, 15, titleWidth, titleHeight);

    // Play is fitted before the row is placed because its height is needed to align the row's
    // bottom edge with the logo's.
    playButton.sizeToFitContent();
    TrackSourceButtons::layOutRow(logoWidth + 30, logo.getBottom() - playButton.getHeight(), playButton, recordButton,
                                  favoriteButton, moreButton);
    if (trackTable != nullptr)
        trackTable->setBounds(7, logo.getBottom() + 20, width - 30, std::max(0, getHeight() - logo.getBottom() - 20));
}

} // namespace oc
