/*
 * Ties the mini player's buttons, live title and seek bar to the transport. Transport callbacks
 * record the new state and go through updateView, updatePlayShape or updateRecordShape, which set
 * images and visibility; resized then spaces the controls by what is visible. Buttons bound to a
 * command act through the command manager, while play/pause, sync and record mode are handled in
 * buttonClicked. aboutToClose undoes the bindings to core and library, and the destructor calls it
 * if that has not happened.
 */
#include "oc_juceui/miniplayer/oc_MiniTransportComponent.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_TrackRef.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/nowplaying/oc_TransportButtonRow.h"

#include <cmath>
#include <memory>

namespace oc
{

namespace
{
// The layout rounds this up to a line of 14 px.
constexpr float miniLiveTitleHeight = 13.5f;
} // namespace

// TransportBinding gets the seek bar before that member is constructed, so the base constructor
// may keep the reference but must not use it.
MiniTransportComponent::MiniTransportComponent(CoreView& coreView)
    : TransportBinding(coreView, seekBar),
      previousButton("Previous", &OVIcons::createPlayPreviousIcon),
      nextButton("Next", &OVIcons::createPlayNextIcon),
      stopButton("Stop", &OVIcons::createStopIcon),
      jumpToLiveButton("Jump to live", &OVIcons::createJumpToLiveIcon),
      searchButton("Search Button", &OVIcons::createSearchIcon),
      volume(coreView, false),
      seekBar(coreView)
{
    liveTitle.setFont(juce::Font(miniLiveTitleHeight));
    liveTitle.setJustificationType(juce::Justification::centred);
    liveTitle.setMinimumHorizontalScale(1.0f);
    addChildComponent(liveTitle);

    playPauseButton.button.addListener(this);
    addAndMakeVisible(playPauseButton);
    updatePlayShape();

    recordButton.setEdgeIndent(0);
    bindCommand(recordButton, ShellCommands::record, true);
    recordButton.addListener(this);
    recordButton.setWantsKeyboardFocus(false);
    addChildComponent(recordButton);
    recordModeButton.setEdgeIndent(0);
    recordModeButton.addListener(this);
    recordModeButton.setWantsKeyboardFocus(false);
    addChildComponent(recordModeButton);

    const std::tuple<TitlebarButton*, juce::CommandID, const char*> commanded[] = {
        { &previousButton, ShellCommands::previousTrack, "Previous Track" },
        { &nextButton, ShellCommands::nextTrack, "Next Track" },
        { &stopButton, ShellCommands::stop, "Stop playback and recording" },
        { &jumpToLiveButton, ShellCommands::jumpToLive, nullptr },
    };
    // A null tooltip asks the command manager to generate one from the command; the other buttons
    // set their own text.
    for (const auto& [button, id, tooltip] : commanded)
    {
        button->setEdgeIndent(0);
        bindCommand(*button, id, tooltip == nullptr);
        if (tooltip != nullptr)
            button->setTooltip(Resources::JuceTranslate(tooltip));
        button->addListener(this);
        button->setWantsKeyboardFocus(false);
        // Jump to live shows only for a station, once the transport has named one.
        if (button == &jumpToLiveButton)
            addChildComponent(*button);
        else
            addAndMakeVisible(*button);
    }
    jumpToLiveButton.setStrokedImages(&OVIcons::createJumpToLiveIcon);

    syncButton.setEdgeIndent(0);
    syncButton.setTooltip(Resources::JuceTranslate("Show the currently playing track"));
    syncButton.addListener(this);
    syncButton.setWantsKeyboardFocus(false);
    addAndMakeVisible(syncButton);
    styleSyncButton();

    searchButton.setEdgeIndent(0);
    searchButton.setTooltip(Resources::JuceTranslate("Search for tracks"));
    searchButton.setWantsKeyboardFocus(false);
    addAndMakeVisible(searchButton);

    volume.setWantsKeyboardFocus(false);
    addAndMakeVisible(volume);
    seekBar.setWantsKeyboardFocus(false);
    seekBar.setTooltip(Resources::JuceTranslate("Change Song Position"));
    addAndMakeVisible(seekBar);
    // Called by hand to set the title colour and the themed images from the start.
    lookAndFeelChanged();

    // Registered last, so a callback from the core finds the children already set up. A view
    // without a core leaves coreBound false.
    if (view.core != nullptr)
    {
        view.core->addListener(this, view);
        coreBound = true;
    }
}

MiniTransportComponent::~MiniTransportComponent()
{
    // Any binding still held means the component was not closed by its owner.
    if (coreBound || isLibraryBound() || isTransportOpen())
        aboutToClose();
    // The search button is missing here because this class does not listen to it.
    for (juce::Button* button : std::initializer_list<juce::Button*> {
             &playPauseButton.button, &recordButton, &recordModeButton, &previousButton, &nextButton, &stopButton,
             &jumpToLiveButton, &syncButton })
        button->removeListener(this);
}

// Without a command manager the button stays visible but triggers no command.
void MiniTransportComponent::bindCommand(juce::Button& button, juce::CommandID id, bool generatedTooltip)
{
    if (view.commandManager != nullptr)
        button.setCommandToTrigger(view.commandManager, id, generatedTooltip);
}

void MiniTransportComponent::styleSyncButton()
{
    auto* theme = OVLookAndFeelBase::find(*this);
    if (theme == nullptr)
        return;
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const std::unique_ptr<juce::Drawable> normal(icons.createPlaylistSyncIcon(theme->getTitlebarButtonNormalFillColour()));
    const std::unique_ptr<juce::Drawable> over(icons.createPlaylistSyncIcon(theme->getTitlebarButtonMouseOverFillColour()));
    const std::unique_ptr<juce::Drawable> down(icons.createPlaylistSyncIcon(theme->getTitlebarButtonMouseDownFillColour()));
    const std::unique_ptr<juce::Drawable> disabled(
        icons.createPlaylistSyncIcon(theme->getTitlebarButtonDisabledFillColour()));
    // DrawableButton copies the images it is given, so the local drawables may be freed on return.
    syncButton.setImages(normal.get(), over.get(), down.get(), disabled.get(), nullptr, nullptr, nullptr, nullptr);
}

void MiniTransportComponent::lookAndFeelChanged()
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        liveTitle.setColour(juce::Label::textColourId, theme->getPrimaryHeaderColour());
    styleSyncButton();
    jumpToLiveButton.setStrokedImages(&OVIcons::createJumpToLiveIcon);
    // Redrawn in the new theme's colours.
    const bool pause = playShapeIsPause;
    // updatePlayShape returns early when the shape is unchanged. Inverting the stored flag makes
    // the shape look changed, so the icon is built again and the flag ends with its right value.
    playShapeIsPause = !pause;
    updatePlayShape();
    TransportRecordControls::update(transport(), *this, recordButton, recordModeButton, recordShape, true);
}

// The view is only kept for the sync button; nothing on display depends on it.
void MiniTransportComponent::selectTrackView(ReferenceCountedObjectPtr<ITrackView> newView)
{
    trackView = std::move(newView);
}

void MiniTransportComponent::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> newLibrary)
{
    bindLibrary(std::move(newLibrary));
}

void MiniTransportComponent::onTransportOpened() { updateRecordShape(); }

// Unbinds from the library and transport first, then from the core, and flushes the view once the
// listeners are gone. A second call skips the core, as coreBound is false by then.
void MiniTransportComponent::aboutToClose()
{
    unbind();
    if (coreBound && view.core != nullptr)
        view.core->removeListener(this);
    view.flush();
    coreBound = false;
}

// setCurrent has to come first, since updateView reads the current track and media.
void MiniTransportComponent::onTransportCurrentTrackRefChanged(ITransport::SourcePtr, ITransport::RefPtr ref)
{
    setCurrent(ref);
    updateView();
}

void MiniTransportComponent::onTransportStreamingStateChanged() { updateRecordShape(); }

void MiniTransportComponent::onTransportPlayChanged(bool playing)
{
    isPlaying = playing;
    updatePlayShape();
}

void MiniTransportComponent::onTransportBufferingChanged(bool buffering)
{
    playPauseButton.setPlaybackIsBuffering(buffering);
}

// The transport bar of the main window shows the notice in its alert; a second alert here would make the
// user dismiss the same message twice, in nested modal loops.
void MiniTransportComponent::onTransportShowInfo(std::string, std::string) {}

// For a station playing live the seek bar is hidden and the title takes its place; the title also
// needs a track and media. Jump to live shows for any radio station, live or not, so that the
// listener can return after falling behind.
void MiniTransportComponent::updateView()
{
    auto* t = transport();
    const bool stationLive = t != nullptr && t->getCurrentIsRadioStation() && t->getIsLive();
    if (currentTrackRef != nullptr && playingTrack != nullptr && currentMedia != nullptr)
    {
        liveTitle.setText(juce::String::fromUTF8(playingTrack->getColumnString(TrackColumn::titleAndArtist).c_str()),
                          juce::dontSendNotification);
        liveTitle.setVisible(stationLive);
    }
    else
        liveTitle.setVisible(false);
    seekBar.setVisible(!stationLive);
    updateRecordShape();
    updatePlayShape();
    jumpToLiveButton.setVisible(t != nullptr && t->getCurrentIsRadioStation());
    // Hiding or showing a control changes the spacing but not the component's size, so the layout
    // is run by hand.
    resized();
}

// Pause is shown only when there is a source and the transport reports playing; a playing report
// without a source still shows play. Nothing is redrawn while the shape stays the same.
void MiniTransportComponent::updatePlayShape()
{
    const bool pause = currentTrackSource != nullptr && isPlaying;
    if (pause == playShapeIsPause)
        return;
    playPauseButton.button.setStrokedImages(pause ? &OVIcons::createPauseIcon : &OVIcons::createPlayIcon);
    playPauseButton.button.setTooltip(Resources::JuceTranslate(pause ? "Pause" : "Play"));
    playShapeIsPause = pause;
    // Makes the manager query its commands again, so that other controls bound to them follow the
    // new state.
    if (view.commandManager != nullptr)
        view.commandManager->commandStatusChanged();
}

void MiniTransportComponent::updateRecordShape()
{
    TransportRecordControls::update(transport(), *this, recordButton, recordModeButton, recordShape, false);
}

// Buttons bound to a command arrive here too but match no branch, as the command manager has
// already been asked to act. Adding a branch for one would make it act twice.
void MiniTransportComponent::buttonClicked(juce::Button* button)
{
    auto* t = transport();
    if (button == &playPauseButton.button)
    {
        if (t != nullptr)
            t->togglePlay(false);
    }
    else if (button == &syncButton)
    {
        if (trackView == nullptr || t == nullptr)
            return;
        auto ref = t->getCurrentTrackRef();
        // Gives null for a missing reference as well as for one of another type, and the click
        // then does nothing.
        if (auto* trackRef = dynamic_cast<TrackRef*>(ref.get()))
            trackView->showEntry(ReferenceCountedObjectPtr<TrackRef>(trackRef));
    }
    else if (button == &recordModeButton)
    {
        // The menu runs a modal loop in which this component may be deleted, so the pointer is
        // checked before any member is touched. The transport is also fetched again, as it may
        // have changed meanwhile.
        const juce::Component::SafePointer<MiniTransportComponent> alive(this);
        const int choice = TransportRecordControls::createModeMenu(t).showAt(&recordModeButton);
        if (alive != nullptr)
            TransportRecordControls::performMode(transport(), choice);
    }
}

// Stacks title or seek bar, button row and volume from the top. Normally the seek bar moves y from
// 9 to 45 and the buttons sit at 54; with a live title of 14 px and no seek bar, y is 41 and the
// buttons sit at 50.
void MiniTransportComponent::resized()
{
    const int width = getWidth();
    auto* t = transport();
    int y = 9;
    if (t != nullptr && t->getCurrentIsRadioStation() && t->getIsLive())
    {
        const int h = static_cast<int>(std::ceil(liveTitle.getFont().getHeight()));
        liveTitle.setBounds(6, 13, width - 12, h);
        y = h + 27;
    }
    if (seekBar.isVisible())
    {
        seekBar.setBounds(3, y, width - 8, 30);
        y += 30 + 6;
    }
    const int yb = y + 9;
    const bool modeShown = recordModeButton.isVisible();
    const bool personalRadio = t != nullptr && t->getCurrentIsPersonalRadio();
    // Corrects the button count for what is shown. It lies between -2 and 1, so the divisor k + 7
    // below is 5 to 8 and never zero.
    const int k = (recordButton.isVisible() ? 1 : 0) - (jumpToLiveButton.isVisible() ? 0 : 1) - (personalRadio ? 1 : 0);
    const int m = modeShown ? 80 : 48;
    // Shares the width left over among the gaps, rounding down. At 320 px with record and jump to
    // live hidden and no personal radio, k is -1 and the gap is (320 - 108 - 48) / 6 = 27, so the
    // row starts at 96.
    const int gap = (width - (buttonSize * k + 126) - m) / (k + 7);
    searchButton.setBounds(6, yb, buttonSize, buttonSize);
    int x = personalRadio ? gap + 24 : 2 * gap + 42;
    const TransportButtonRow row { recordButton, recordModeButton, previousButton,  playPauseButton,
                                   nextButton,   stopButton,       jumpToLiveButton };
    // The row returns the x at which the sync button follows.
    x = row.layOut({ x, yb, y, buttonSize, 36, gap });
    syncButton.setBounds(x, yb, buttonSize, buttonSize);
    volume.setBounds(8, y + 42, width - 8, 30);
}

} // namespace oc
