/*
 * Lays out and drives the transport bar: a tile with the current track, which can be dragged away
 * or dropped on, above the seek bar, a row of buttons and the volume. Transport notifications
 * store their state and refresh the button shapes or, through updateView, the whole bar. The
 * playback buttons trigger command ids that the command manager brings back to perform, while
 * getCommandInfo gives their names, shortcuts and enabled state from the transport. aboutToClose
 * has to run before the panel goes, since the destructor leaves the command chain but does not
 * unbind the library and transport.
 */
#include "oc_juceui/nowplaying/oc_TransportPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/string/oc_StringUtils.h"
#include "oc_data/general/oc_Album.h"
#include "oc_data/general/oc_Artist.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_ShellCommands.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_juceui/library/oc_TrackActionPanel.h"
#include "oc_juceui/library/oc_TrackStateIcons.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/nowplaying/oc_NowPlayingPlaylist.h"
#include "oc_juceui/nowplaying/oc_TransportButtonRow.h"
#include "oc_juceui/nowplaying/oc_TransportRecordControls.h"

#include <cmath>
#include <memory>

namespace oc
{

namespace
{
namespace Cmd = ShellCommands;

// Both the tile's height and the side of its square picture. The text position of 113 in the
// tile's resized is built on it (15 + 90 + 8), so the two change together.
constexpr int transportTileHeight = 90;
constexpr int transportButtonSize = 24;

// The drawables die when this function returns, so the button must not hold on to the raw pointers
// it is given here.
void transportMenuIcon(AnimatedButton& button, const OVLookAndFeelBase& theme)
{
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const juce::Colour bars = theme.getHighlightTextColour();
    const std::unique_ptr<juce::Drawable> normal(icons.createMenuIcon(bars, theme.getTitlebarButtonNormalFillColour()));
    const std::unique_ptr<juce::Drawable> over(icons.createMenuIcon(bars, theme.getTitlebarButtonMouseOverFillColour()));
    const std::unique_ptr<juce::Drawable> down(icons.createMenuIcon(bars, theme.getTitlebarButtonMouseDownFillColour()));
    button.setImages(normal.get(), over.get(), down.get(), normal.get(), nullptr, nullptr, nullptr, nullptr);
}
} // namespace

// ---- the current-track tile ----

TransportPanel::CurrentTrackComponent::CurrentTrackComponent(CoreView& coreView)
    : MouseEnterGroup(static_cast<juce::Component&>(*this)), view(coreView)
{
    // The picture starts hidden and the placeholder visible; from then on updateAlbumArt decides
    // which of the two shows, if either.
    addChildComponent(albumArt);
    addAndMakeVisible(placeholder);
    // Presses on the placeholder fall through to the tile itself, which is why it is missing from
    // the listener list below.
    placeholder.setInterceptsMouseClicks(false, false);
    titleButton.setButtonText("Orvane");
    addAndMakeVisible(titleButton);
    addAndMakeVisible(artistLabel);
    addAndMakeVisible(stationLabel);
    // The size is set only here; resized just moves the button, and its arithmetic counts on these
    // 32 pixels.
    actionButton.setSize(32, 32);
    actionButton.setTooltip(Resources::JuceTranslate("Show the track action menu"));
    addChildComponent(actionButton);
    // These parts cover the tile and would keep the mouse events to themselves. Listening to them
    // lets a drag that begins on the title or the picture reach mouseDrag too.
    for (juce::Component* part : std::initializer_list<juce::Component*> { &albumArt, &titleButton, &artistLabel,
                                                                          &stationLabel })
        part->addMouseListener(this, false);
    style();
}

TransportPanel::CurrentTrackComponent::~CurrentTrackComponent()
{
    // Has to name the same parts as the constructor's list, or a part would keep a pointer to a
    // listener that is gone.
    for (juce::Component* part : std::initializer_list<juce::Component*> { &albumArt, &titleButton, &artistLabel,
                                                                          &stationLabel })
        part->removeMouseListener(this);
}

void TransportPanel::CurrentTrackComponent::style()
{
    // With no matching look and feel found, the parts stay as they are; lookAndFeelChanged comes
    // back here when another one is set.
    auto* found = OVLookAndFeelBase::find(*this);
    if (found == nullptr)
        return;
    OVLookAndFeelBase& theme = *found;
    const juce::Font font = theme.getRegularBigTextFont();
    theme.prepareLabelButton(titleButton, font, theme.getPrimaryHeaderColour());
    theme.prepareLabel(artistLabel, font, theme.getPrimaryHeaderColour());
    theme.prepareLabel(stationLabel, font, theme.getSecondaryTextColor());
    // The current picture is handed back unchanged, so only the logo drawn in its place takes the
    // theme's new colours.
    placeholder.setImage(placeholder.getImage(),
                         std::shared_ptr<juce::Drawable>(OVLookAndFeel::getIcons().createLogoRectangle(
                             theme.getPlaceholderBackgroundColor(), theme.getPlaceholderStrokeColor())),
                         6.0f);
    transportMenuIcon(actionButton, theme);
}

void TransportPanel::CurrentTrackComponent::lookAndFeelChanged() { style(); }

void TransportPanel::CurrentTrackComponent::resized()
{
    const int width = getWidth();
    albumArt.setBounds(15, 0, transportTileHeight, transportTileHeight);
    placeholder.setBounds(15, 0, transportTileHeight, transportTileHeight);
    // The text starts 8 pixels after the 90 pixel picture (15 + 90 + 8), or at the left margin
    // when neither picture nor placeholder shows. At a width of 300 with a picture, the text gets
    // 300 - 113 - 10 = 177 pixels. Whoever changes the visibility of either has to call resized
    // afterwards.
    const int x = albumArt.isVisible() || placeholder.isVisible() ? 113 : 15;
    const int textWidth = width - x - 10;
    const int h1 = static_cast<int>(std::ceil(titleButton.getFont().getHeight()));
    const int h2 = static_cast<int>(std::ceil(artistLabel.getFont().getHeight()));
    const int stationLine = stationLabel.isVisible() ? h2 : 0;
    const int y = (transportTileHeight - h1 - h2 - stationLine) / 2;
    titleButton.setBounds(x, y, textWidth, h1);
    artistLabel.setBounds(x, y + h1, textWidth, h2);
    stationLabel.setBounds(x, y + h1 + h2, textWidth, h2);
    actionButton.setTopLeftPosition(width - 32 - 10, (transportTileHeight - 32) / 2);
}

void TransportPanel::CurrentTrackComponent::onMouseEnterGroup(const juce::MouseEvent&)
{
    // Both flags come from updateView. It also hides the button again when the track turns out
    // incomplete while the mouse is already inside the tile, as no new enter event would come
    // then.
    if (trackComplete && streamIsPlaying && !actionButton.isVisible())
        actionButton.setVisible(true);
}

void TransportPanel::CurrentTrackComponent::onMouseExitGroup(const juce::MouseEvent&) { actionButton.setVisible(false); }

bool TransportPanel::CurrentTrackComponent::isInterestedInDragSource(juce::DragAndDropData& data, const SourceDetails&)
{
    // A null target only asks whether the data holds a list of track references; itemDropped
    // fetches the list itself with the same type, so the two must agree.
    return data.find<std::vector<ReferenceCountedObjectPtr<ITrackRef>>>(nullptr);
}

void TransportPanel::CurrentTrackComponent::itemDropped(juce::DragAndDropData& data, const SourceDetails&)
{
    std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs;
    if (!data.find(&refs) || refs.empty() || refs.back() == nullptr)
        return;
    // Of several dropped references only the last one is played. Dropping the current track on its
    // own tile, as a short drag easily does, changes nothing.
    const auto ref = refs.back();
    if (ref == currentTrackRef || view.core == nullptr)
        return;
    if (auto* transport = view.core->getTransport())
        transport->setCurrentTrackRef(ref, 0.5f, 0.0f, true, -1, false);
}

void TransportPanel::CurrentTrackComponent::mouseDown(const juce::MouseEvent&) { dragStarted = false; }

void TransportPanel::CurrentTrackComponent::mouseUp(const juce::MouseEvent&) { dragStarted = false; }

void TransportPanel::CurrentTrackComponent::mouseDrag(const juce::MouseEvent& event)
{
    // One press starts at most one drag: dragStarted is cleared on mouse down and up, and set
    // before the checks below, so a press that finds no container is not tried again with each
    // further move. Tracks that are not complete cannot be dragged.
    if (!trackComplete || dragStarted || !event.mouseWasDraggedSinceMouseDown())
        return;
    dragStarted = true;
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr || currentTrackRef == nullptr)
        return;
    auto* data = new juce::DragAndDropData();
    data->add(std::vector<ReferenceCountedObjectPtr<ITrackRef>> { currentTrackRef });
    // Beside the list that itemDropped looks for, the data names the component the drag came from.
    // The cast makes it a plain juce::Component pointer rather than one to the tile's own type.
    data->add(static_cast<juce::Component*>(this));
    container->startDragging(juce::var(data), this, juce::ScaledImage(), true);
}

// ---- the bar ----

TransportPanel::TransportPanel(CoreView& coreView, NowPlayingPlaylist& list)
    : TransportBinding(coreView, seekBar),
      previousButton("Previous", &OVIcons::createPlayPreviousIcon),
      nextButton("Next", &OVIcons::createPlayNextIcon),
      addToPlaylistButton("Add to playlist", &OVIcons::createAddToPlaylistIcon),
      trackActionButton("Track Action Menu", &OVIcons::createMenuWithLinesIcon),
      stopButton("Stop", &OVIcons::createStopIcon),
      jumpToLiveButton("Jump to live", &OVIcons::createJumpToLiveIcon),
      volume(coreView, true),
      seekBar(coreView),
      currentTrack(coreView),
      playlist(list)
{
    // The base class was given a reference to seekBar before that member was constructed. It only
    // stores the reference, and its constructor must not call anything on it.
    addAndMakeVisible(currentTrack);
    addAndMakeVisible(playPauseButton);
    bindCommandButton(playPauseButton.button, Cmd::playPause);
    recordButton.setEdgeIndent(0);
    recordButton.setWantsKeyboardFocus(false);
    bindCommandButton(recordButton, Cmd::record);
    addChildComponent(recordButton);
    recordModeButton.setEdgeIndent(0);
    recordModeButton.setWantsKeyboardFocus(false);
    addChildComponent(recordModeButton);
    const std::pair<TitlebarButton*, juce::CommandID> commanded[] = {
        { &previousButton, Cmd::previousTrack }, { &nextButton, Cmd::nextTrack }, { &stopButton, Cmd::stop }
    };
    for (const auto& [button, id] : commanded)
    {
        button->setEdgeIndent(0);
        button->setWantsKeyboardFocus(false);
        bindCommandButton(*button, id);
        addAndMakeVisible(*button);
    }
    jumpToLiveButton.setEdgeIndent(0);
    jumpToLiveButton.setStrokedImages(&OVIcons::createJumpToLiveIcon);
    bindCommandButton(jumpToLiveButton, Cmd::jumpToLive);
    addAndMakeVisible(jumpToLiveButton);
    addToPlaylistButton.setEdgeIndent(0);
    addToPlaylistButton.setTooltip(Resources::JuceTranslate("Add the currently playing track to a playlist"));
    addToPlaylistButton.setWantsKeyboardFocus(false);
    addChildComponent(addToPlaylistButton);
    trackActionButton.setEdgeIndent(0);
    trackActionButton.setTooltip(Resources::JuceTranslate("Show the track action menu"));
    trackActionButton.setWantsKeyboardFocus(false);
    addAndMakeVisible(trackActionButton);
    addAndMakeVisible(volume);
    seekBar.setTooltip(Resources::JuceTranslate("Change Song Position"));
    seekBar.setWantsKeyboardFocus(false);
    addAndMakeVisible(seekBar);
    // The buttons bound to a command are listened to as well, but buttonClicked has no branch for
    // them; their work is done in perform. The destructor's list has to match this one.
    for (juce::Button* button :
         std::initializer_list<juce::Button*> { &recordButton, &recordModeButton, &previousButton, &nextButton,
                                               &addToPlaylistButton, &trackActionButton, &stopButton, &jumpToLiveButton,
                                               &playPauseButton.button, &currentTrack.actionButton,
                                               &currentTrack.titleButton })
        button->addListener(this);
    // Forced, because the wanted shape may equal the initial value of playShapeIsPause, and the
    // button would then be left without an icon.
    updatePlayShape(true);
    updateAlbumArt({});
}

TransportPanel::~TransportPanel()
{
    // May be the second call after aboutToClose; it changes nothing then, because each part first
    // checks that this panel is still the one registered.
    leaveCommandChain();
    for (juce::Button* button :
         std::initializer_list<juce::Button*> { &recordButton, &recordModeButton, &previousButton, &nextButton,
                                               &addToPlaylistButton, &trackActionButton, &stopButton, &jumpToLiveButton,
                                               &playPauseButton.button, &currentTrack.actionButton,
                                               &currentTrack.titleButton })
        button->removeListener(this);
}

// Repeats the bindings the constructor made, so a button that gets a command there needs its line
// here too.
void TransportPanel::bindCommandButtons()
{
    bindCommandButton(playPauseButton.button, Cmd::playPause);
    bindCommandButton(recordButton, Cmd::record);
    bindCommandButton(previousButton, Cmd::previousTrack);
    bindCommandButton(nextButton, Cmd::nextTrack);
    bindCommandButton(stopButton, Cmd::stop);
    bindCommandButton(jumpToLiveButton, Cmd::jumpToLive);
}

void TransportPanel::bindCommandButton(juce::Button& button, juce::CommandID id)
{
    // The last argument has JUCE build the button's tooltip from the command, which is why binding
    // again after registration makes a difference. Without a command manager the button is left
    // unbound.
    if (view.commandManager != nullptr)
        button.setCommandToTrigger(view.commandManager, id, true);
}

void TransportPanel::onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> newLibrary)
{
    bindLibrary(std::move(newLibrary));
}

void TransportPanel::onTransportOpened()
{
    // bindLibrary has stored the opened transport before it calls this, so the command infos that
    // registration asks for already see it. Once this panel is the first target, commands it does
    // not list go on to getNextCommandTarget.
    view.transportPanelCommandTarget = this;
    if (view.commandManager != nullptr)
    {
        view.commandManager->registerAllCommandsForTarget(this);
        view.commandManager->setFirstCommandTarget(this);
        // The tooltips come from the registered descriptions.
        bindCommandButtons();
    }
    updateRecordShape(false);
}

void TransportPanel::leaveCommandChain()
{
    // Only an entry that still points here is cleared; a target that has taken the place since
    // then keeps it.
    if (view.commandManager != nullptr && view.commandManager->getFirstCommandTarget(0) == this)
        view.commandManager->setFirstCommandTarget(nullptr);
    if (view.transportPanelCommandTarget == this)
        view.transportPanelCommandTarget = nullptr;
}

void TransportPanel::aboutToClose()
{
    // unbind removes the listeners before the flush, and returns true only if the transport was
    // open, so calling this a second time does not flush again.
    if (unbind())
        view.flush();
    // Nothing queued for the command chain may reach a bar that is gone.
    leaveCommandChain();
}

void TransportPanel::onOptionsChanged()
{
    // The same picture is passed back just to have the album art option applied again. The tile is
    // laid out afterwards because its text moves left when neither picture nor placeholder shows.
    updateAlbumArt(currentTrack.albumArt.getImage());
    currentTrack.resized();
}

juce::ApplicationCommandTarget* TransportPanel::getNextCommandTarget() { return view.topPanelCommandTarget; }

void TransportPanel::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    // Each id here needs its case in both getCommandInfo and perform: without the first it has no
    // name or shortcut, without the second it is offered but not carried out.
    commands.addArray({ Cmd::playPause, Cmd::record, Cmd::stop, Cmd::nextTrack, Cmd::previousTrack,
                        Cmd::showCurrentTrack, Cmd::volumeUp, Cmd::volumeDown, Cmd::jumpToLive, Cmd::shortJumpForward,
                        Cmd::shortJumpBackward, Cmd::mediumJumpForward, Cmd::mediumJumpBackward, Cmd::bigJumpForward,
                        Cmd::bigJumpBackward });
}

juce::String TransportPanel::recordDescription()
{
    auto* t = transport();
    // A transport that is stopped counts as not recording, even while getIsRecording is true. The
    // text then tells what a click would start, and recordShape 0 stands for separate tracks.
    if (t == nullptr || !t->getIsRecording() || t->getIsStopped())
        return Resources::JuceTranslate(recordShape == 0 ? "Start recording into separate tracks"
                                                          : "Start recording continuously");
    juce::String text = Resources::JuceTranslate("Stop recording");
    if (t->getIsRecordingPaused())
    {
        // While recording is paused, the stream state's description follows after an empty line,
        // so the tooltip also gives the reason. The title is filled in by the same call but not
        // used.
        std::string title, description;
        IStreamManager::getInfoForState(t->getCurrentStreamingState(), false,
                                        t->getIsBackgroundRecording(currentTrackSource), false, title, description);
        text << "\n\n" << juce::String::fromUTF8(Resources::Translate(description).c_str());
    }
    return text;
}

void TransportPanel::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    auto* t = transport();
    const auto set = [&](const char* name, const juce::String& description, bool enabled = true)
    {
        // setInfo overwrites the flags, so the command can be made inactive only after it. The
        // command manager then disables the buttons bound to it.
        info.setInfo(Resources::JuceTranslate(name), description, Cmd::category, AppCommands::commandFlags);
        if (!enabled)
            info.setActive(false);
    };
    const auto tr = [](const char* key) { return Resources::JuceTranslate(key); };
    const auto cmd = juce::ModifierKeys::commandModifier;
    const auto alt = juce::ModifierKeys::altModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    switch (id)
    {
    case Cmd::playPause:
    {
        // The same condition as in updatePlayShape, so the command's name and the button's icon
        // agree.
        const bool pause = currentTrackSource != nullptr && isPlaying;
        set(pause ? "Pause" : "Play", tr(pause ? "Pause Desc" : "Start playback"));
        info.addDefaultKeypress(juce::KeyPress::spaceKey, 0);
        info.addDefaultKeypress(juce::KeyPress::playKey, 0);
        break;
    }
    case Cmd::record:
    {
        // The same test as in recordDescription; if the two drifted apart, the name could say stop
        // while the description says start.
        const bool stopping = t != nullptr && t->getIsRecording() && !t->getIsStopped();
        set(stopping ? "Stop recording" : "Record", recordDescription(), t != nullptr && t->canToggleRecording());
        info.addDefaultKeypress('r', cmd);
        break;
    }
    case Cmd::stop:
        set("Stop Menu", tr("Stop playback and recording"), t != nullptr && t->canStop());
        info.addDefaultKeypress('.', cmd);
        break;
    case Cmd::nextTrack:
        set("Next", tr("Next Track"), t != nullptr && t->canPlayNext());
        info.addDefaultKeypress(juce::KeyPress::rightKey, cmd);
        break;
    case Cmd::previousTrack:
        set("Previous", tr("Previous Track"), t != nullptr && t->canPlayPrevious());
        info.addDefaultKeypress(juce::KeyPress::leftKey, cmd);
        break;
    case Cmd::showCurrentTrack:
        set("Show current track", tr("Show the currently playing track"));
        info.addDefaultKeypress('l', cmd | shift);
        break;
    case Cmd::volumeUp:
        set("Increase volume", tr("Increase the audio playback volume"));
        info.addDefaultKeypress(juce::KeyPress::upKey, cmd);
        break;
    case Cmd::volumeDown:
        set("Decrease volume", tr("Decrease the audio playback volume"));
        info.addDefaultKeypress(juce::KeyPress::downKey, cmd);
        break;
    // The jumps share the arrow keys with next and previous and differ only by modifier: command
    // alone changes the track, alt with shift is the short jump, alt the medium one and command
    // with alt the big one. A new arrow shortcut has to avoid these combinations.
    case Cmd::shortJumpForward:
        set("Short Jump Forward", tr("Short Jump Forward Desc"));
        info.addDefaultKeypress(juce::KeyPress::rightKey, alt | shift);
        break;
    case Cmd::shortJumpBackward:
        set("Short Jump Backwards", tr("Short Jump Backwards Desc"));
        info.addDefaultKeypress(juce::KeyPress::leftKey, alt | shift);
        break;
    case Cmd::mediumJumpForward:
        set("Medium Jump Forward", tr("Medium Jump Forward Desc"));
        info.addDefaultKeypress(juce::KeyPress::rightKey, alt);
        break;
    case Cmd::mediumJumpBackward:
        set("Medium Jump Backwards", tr("Medium Jump Backwards Desc"));
        info.addDefaultKeypress(juce::KeyPress::leftKey, alt);
        break;
    case Cmd::bigJumpForward:
        set("Big Jump Forward", tr("Big Jump Forward Desc"));
        info.addDefaultKeypress(juce::KeyPress::rightKey, cmd | alt);
        break;
    case Cmd::bigJumpBackward:
        set("Big Jump Backwards", tr("Big Jump Backwards Desc"));
        info.addDefaultKeypress(juce::KeyPress::leftKey, cmd | alt);
        break;
    case Cmd::jumpToLive:
        set("Jump to live playback", tr("Jump to live playback"), t != nullptr && t->canJumpToLive());
        break;
    default:
        break;
    }
}

void TransportPanel::jump(int seconds)
{
    // Backward jumps arrive as negative lengths. Without a transport nothing happens.
    if (auto* t = transport())
        t->jump(seconds);
}

bool TransportPanel::perform(const InvocationInfo& info)
{
    // Known commands return true even without a transport, so they count as handled and are not
    // passed on. Only an unknown id returns false, which lets the next command target try it.
    auto* t = transport();
    switch (info.commandID)
    {
    case Cmd::playPause:
        if (t != nullptr)
            t->togglePlay(false);
        return true;
    case Cmd::record:
        if (t != nullptr)
            t->toggleRecording();
        return true;
    case Cmd::stop:
        if (t != nullptr)
            t->stop();
        return true;
    case Cmd::nextTrack:
        if (t != nullptr)
            t->playNext(false);
        return true;
    case Cmd::previousTrack:
        if (t != nullptr)
            t->playPrevious();
        return true;
    case Cmd::showCurrentTrack:
        if (currentTrackRef != nullptr)
            playlist.showCurrent();
        return true;
    case Cmd::volumeUp:
        // Steps from the current volume, so 0.50 becomes 0.55. No limit is applied here; the sum
        // goes to setMasterVolume as it is.
        volume.setMasterVolume(volume.getMasterVolume() + 0.05f);
        return true;
    case Cmd::volumeDown:
        volume.setMasterVolume(volume.getMasterVolume() - 0.05f);
        return true;
    case Cmd::shortJumpForward:
        jump(Options::ShortTrackJumpLength());
        return true;
    case Cmd::shortJumpBackward:
        jump(-Options::ShortTrackJumpLength());
        return true;
    case Cmd::mediumJumpForward:
        jump(Options::MediumTrackJumpLength());
        return true;
    case Cmd::mediumJumpBackward:
        jump(-Options::MediumTrackJumpLength());
        return true;
    case Cmd::bigJumpForward:
        jump(Options::BigTrackJumpLength());
        return true;
    case Cmd::bigJumpBackward:
        jump(-Options::BigTrackJumpLength());
        return true;
    case Cmd::jumpToLive:
        if (t != nullptr)
            t->jumpToLive();
        return true;
    default:
        return false;
    }
}

juce::PopupMenu TransportPanel::createRecordModeMenu() { return TransportRecordControls::createModeMenu(transport()); }

void TransportPanel::performRecordMode(int choice) { TransportRecordControls::performMode(transport(), choice); }

void TransportPanel::buttonClicked(juce::Button* button)
{
    if (button == &trackActionButton || button == &currentTrack.actionButton)
    {
        if (currentTrackRef == nullptr)
            return;
        // The tile's menu button is small and shows only under the mouse, so the panel is placed
        // by the whole tile; the button in the row gives its own bounds.
        const auto area = button == &currentTrack.actionButton ? currentTrack.getScreenBounds() : button->getScreenBounds();
        TrackActionPanel::launchAsync(view, { currentTrackRef }, nullptr, area);
    }
    else if (button == &addToPlaylistButton)
    {
        if (currentTrackRef == nullptr)
            return;
        // Opens the same panel as the track action menu, but with a node of the playlist kind made
        // here instead of the null that the branch above passes.
        auto data = OVNodeData::New(NodeKind::addToPlaylist, Resources::Translate("Append to playlist..."),
                                    StringUtils::GetImageName("Playlists"), "", "");
        auto node = OVNode::New(data);
        TrackActionPanel::launchAsync(view, { currentTrackRef }, ReferenceCountedObjectPtr<IOVNode>(node.get()),
                                      button->getScreenBounds());
    }
    else if (button == &currentTrack.titleButton)
    {
        if (currentTrackRef != nullptr)
            ShellScreens::get().launchTrackInfoEditPanel(view, library, { currentTrackRef },
                                                         OVLookAndFeelBase::of(*this).getDialogBackgroundColour());
    }
    else if (button == &recordModeButton)
    {
        // showAt runs its own message loop, and the panel can be deleted while the menu is open.
        // The safe pointer is null then, and no member may be touched. A dismissed menu gives 0,
        // which goes to performRecordMode like any other choice.
        const juce::Component::SafePointer<TransportPanel> alive(this);
        const int choice = createRecordModeMenu().showAt(&recordModeButton);
        if (alive != nullptr)
            performRecordMode(choice);
    }
}

void TransportPanel::onTransportCurrentTrackRefChanged(ITransport::SourcePtr, ITransport::RefPtr ref)
{
    setCurrent(ref);
    // The tile holds its own reference: mouseDrag sends it along, and itemDropped compares the
    // dropped track with it.
    currentTrack.currentTrackRef = ref;
    auto* t = transport();
    if (t != nullptr && jumpToLiveButton.isEnabled() != t->canJumpToLive() && view.commandManager != nullptr)
        view.commandManager->commandStatusChanged();
    updateView();
}

void TransportPanel::onTransportNextTrackRefChanged(ITransport::SourcePtr, ITransport::RefPtr, ITransport::RefPtr)
{
    auto* t = transport();
    // The button's enabled state was set by the command manager from getCommandInfo. It is asked
    // to look again only when the transport's answer now differs from what the button shows.
    if (t != nullptr && nextButton.isEnabled() != t->canPlayNext() && view.commandManager != nullptr)
        view.commandManager->commandStatusChanged();
}

void TransportPanel::onTransportStreamingStateChanged() { updateRecordShape(false); }

void TransportPanel::onTransportPlayChanged(bool playing)
{
    // isPlaying alone does not decide the icon: updatePlayShape also wants a current source, so
    // playing without one still shows the play icon.
    isPlaying = playing;
    updatePlayShape(false);
}

void TransportPanel::onTransportBufferingChanged(bool buffering) { playPauseButton.setPlaybackIsBuffering(buffering); }

void TransportPanel::onTransportShowInfo(std::string title, std::string description)
{
    juce::AlertWindow alert(juce::String::fromUTF8(title.c_str()), juce::String::fromUTF8(description.c_str()),
                            juce::MessageBoxIconType::InfoIcon);
    alert.addButton(juce::String::fromUTF8(Resources::Translate("OK").c_str()), 0);
    // Blocks until the box is closed while other messages go on being handled, so further
    // transport notifications can arrive before this returns.
    alert.runModalLoop();
}

void TransportPanel::updateView()
{
    auto* t = transport();
    juce::Image picture;
    // All three are needed. If one is missing the texts are hidden and the picture stays empty,
    // which makes updateAlbumArt show the placeholder if the option allows it.
    if (currentTrackRef != nullptr && playingTrack != nullptr && currentMedia != nullptr)
    {
        picture = albumPictureOf(playingTrack.get());
        currentTrack.titleButton.setButtonText(
            juce::String::fromUTF8(playingTrack->getColumnString(TrackColumn::title).c_str()));
        currentTrack.artistLabel.setText(
            juce::String::fromUTF8(playingTrack->getColumnString(TrackColumn::artist).c_str()),
            juce::dontSendNotification);
        currentTrack.stationLabel.setText(
            juce::String::fromUTF8(currentTrackRef->getColumnString(TrackRefColumn::station).c_str()),
            juce::dontSendNotification);
        currentTrack.streamIsPlaying = true;
        const bool live = t != nullptr && t->getIsLive();
        // A live track counts as complete only once its media has been written to the end; any
        // other track is complete at once. The tile allows its action button and dragging only for
        // complete tracks.
        currentTrack.trackComplete = live ? currentMedia->getWritingHasFinished() : true;
        currentTrack.titleButton.setVisible(true);
        currentTrack.artistLabel.setVisible(true);
        currentTrack.stationLabel.setVisible(!live);
        if (!currentTrack.trackComplete)
            currentTrack.actionButton.setVisible(false);
    }
    else
    {
        currentTrack.titleButton.setVisible(false);
        currentTrack.artistLabel.setVisible(false);
        currentTrack.stationLabel.setVisible(false);
    }
    // The shapes and visibilities are settled before resized runs below, because the row's gaps
    // depend on which buttons show.
    updateRecordShape(false);
    updatePlayShape(false);
    jumpToLiveButton.setVisible(t != nullptr && t->getCurrentIsRadioStation());
    addToPlaylistButton.setVisible(t != nullptr && t->getCurrentIsPersonalRadio());
    const bool actions = t != nullptr && t->canShowTrackActions();
    trackActionButton.setEnabled(actions);
    addToPlaylistButton.setEnabled(actions);
    updateAlbumArt(picture);
    if (view.commandManager != nullptr)
        view.commandManager->commandStatusChanged();
    // Changing a child's visibility does not lay out its parent, so it is done by hand. The tile
    // needs a call of its own: its bounds usually stay the same here, and JUCE calls resized only
    // when the size changes.
    resized();
    currentTrack.resized();
}

void TransportPanel::updateAlbumArt(const juce::Image& picture)
{
    currentTrack.albumArt.setImage(picture, nullptr, 6.0f);
    const bool shown = Options::ShowAlbumArtInNowPlaying();
    // At most one of the two shows: the picture if it is valid, the placeholder if not, and
    // neither while the option is off. Callers lay out the tile afterwards.
    currentTrack.albumArt.setVisible(shown && picture.isValid());
    currentTrack.placeholder.setVisible(shown && !picture.isValid());
}

void TransportPanel::updatePlayShape(bool force)
{
    const bool pause = currentTrackSource != nullptr && isPlaying;
    // Unless forced, an unchanged state ends here, which spares the icon and the command update. A
    // changed one also refreshes the commands, as the name and description of play/pause depend on
    // it.
    if (pause == playShapeIsPause && !force)
        return;
    playPauseButton.button.setStrokedImages(pause ? &OVIcons::createPauseIcon : &OVIcons::createPlayIcon);
    playShapeIsPause = pause;
    if (view.commandManager != nullptr)
        view.commandManager->commandStatusChanged();
}

void TransportPanel::updateRecordShape(bool force)
{
    // Goes in with the shape and colours now on the button and is read back after the update, so
    // the two members keep matching what is drawn.
    TransportRecordControls::Shape shown { recordShape, recordColoursRecording };
    TransportRecordControls::update(transport(), *this, recordButton, recordModeButton, shown, force);
    recordShape = shown.shape;
    recordColoursRecording = shown.recordingColours;
}

void TransportPanel::lookAndFeelChanged()
{
    // Forced, since the state is the same but the images still have the old theme's colours.
    updatePlayShape(true);
    updateRecordShape(true);
}

void TransportPanel::resized()
{
    const int width = getWidth();
    currentTrack.setBounds(0, 0, width, transportTileHeight);
    seekBar.setBounds(16, currentTrack.getBottom() + 16, width - 21, 30);
    // The tile takes 90, the seek bar 30 and the spaces 24, so play/pause starts at 144. The small
    // buttons start 8 lower, which puts both on the same middle line: 144 + 20 and 152 + 12 are
    // both 164.
    const int y1 = currentTrack.getBottom() + seekBar.getHeight() + 24;
    const int yb = y1 + 8;
    const bool modeShown = recordModeButton.isVisible();
    // Counts the small buttons against a base of five: track action, previous, next, stop and jump
    // to live. It runs from -1 to 2, so the divisor k + 5 lies between 4 and 7 and is never zero.
    const int k = (recordButton.isVisible() ? 1 : 0) + (addToPlaylistButton.isVisible() ? 1 : 0) -
                  (jumpToLiveButton.isVisible() ? 0 : 1);
    // The 68 holds the left margin of 20, play/pause's 40 and 8 at the right. The mode arrow adds
    // the 32 that layOut spends on it: 16 after the record button and 8 on each side of stop.
    const int m = modeShown ? 100 : 68;
    // With width 400, record shown and jump to live and add to playlist hidden, k is 0 and the gap
    // (400 - 120 - 68) / 5 = 42. Record then starts at 86 and stop ends at 390.
    const int gap = (width - transportButtonSize * k - 120 - m) / (k + 5);
    trackActionButton.setBounds(20, yb, transportButtonSize, transportButtonSize);
    // 44 is the right edge of the track action button, 20 + 24.
    int x = 44 + gap;
    const TransportButtonRow row { recordButton, recordModeButton, previousButton,  playPauseButton,
                                   nextButton,   stopButton,       jumpToLiveButton };
    x = row.layOut({ x, yb, y1, transportButtonSize, 40, gap });
    // The x returned by layOut already includes the gap after the last button placed.
    if (addToPlaylistButton.isVisible())
        addToPlaylistButton.setBounds(x, yb, transportButtonSize, transportButtonSize);
    // Play/pause is 40 high, so 48 leaves 8 pixels between it and the volume.
    volume.setBounds(21, y1 + 48, width - 21, 30);
}

} // namespace oc
