/*
 * Joins three flows in one component. Transport changes arrive through the overridden
 * TransportBinding callbacks, user input arrives as button clicks, JUCE commands and mouse or drag
 * events on the tile, and the update methods bring the controls in line. Which play and record
 * shapes are shown is kept in fields of the panel, apart from the playing flag. The playlist is
 * held by reference, and so is the core view inside the tile, so both must outlive the panel.
 */
#pragma once

#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/buttons/oc_LabelButton.h"
#include "oc_juceui/controls/buttonstrip/oc_MouseEnterGroup.h"
#include "oc_juceui/controls/draganddrop/oc_DragAndDropData.h"
#include "oc_juceui/controls/image/oc_RoundImageComponent.h"
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"
#include "oc_juceui/controls/volume/oc_VolumeComponent.h"
#include "oc_juceui/nowplaying/oc_SeekBar.h"
#include "oc_juceui/nowplaying/oc_TransportBinding.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// Both types are used here only as references, so forward declarations are enough; code that calls
// into them needs the full headers.
class CoreView;
class NowPlayingPlaylist;

// The upper block of the now-playing column: the current-track tile, the seek bar, the transport buttons
// and the volume. It owns the playback commands and is the first command target while it is open.
class TransportPanel : public juce::Component,
                       public juce::ApplicationCommandTarget,
                       public juce::Button::Listener,
                       public TransportBinding
{
public:
    // The tile with the playing track's picture and texts; it drags that track and takes dropped ones.
    class CurrentTrackComponent : public juce::Component, public MouseEnterGroup, public juce::DragAndDropData::Target
    {
    public:
        explicit CurrentTrackComponent(CoreView& view);
        ~CurrentTrackComponent() override;

        void onMouseEnterGroup(const juce::MouseEvent&) override;
        void onMouseExitGroup(const juce::MouseEvent&) override;
        using juce::DragAndDropData::Target::isInterestedInDragSource;
        using juce::DragAndDropData::Target::itemDragEnter;
        using juce::DragAndDropData::Target::itemDragExit;
        using juce::DragAndDropData::Target::itemDragMove;
        using juce::DragAndDropData::Target::itemDropped;
        // Overriding only the overloads that take DragAndDropData would hide the base's other
        // overloads of the same names. The using declarations above keep those visible.
        bool isInterestedInDragSource(juce::DragAndDropData& data, const SourceDetails&) override;
        void itemDropped(juce::DragAndDropData& data, const SourceDetails&) override;
        void mouseDown(const juce::MouseEvent&) override;
        void mouseDrag(const juce::MouseEvent& event) override;
        void mouseUp(const juce::MouseEvent&) override;
        void resized() override;
        void lookAndFeelChanged() override;

        bool trackComplete = false;
        RoundImageComponent albumArt { "Album Art", false };
        RoundImageComponent placeholder { "Placeholder", false };
        LabelButton titleButton { "Title", {} };
        juce::Label artistLabel, stationLabel;
        AnimatedButton actionButton { "Action" };
        // A counted reference: the tile keeps this ref object alive for as long as it holds it,
        // even when the transport has moved on to another track.
        ReferenceCountedObjectPtr<ITrackRef> currentTrackRef;
        bool streamIsPlaying = false;

    private:
        void style();

        CoreView& view;
        bool dragStarted = false;
    };

    TransportPanel(CoreView& view, NowPlayingPlaylist& playlist);
    ~TransportPanel() override;

    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library);
    void aboutToClose();
    void onOptionsChanged();
    void updateView() override;
    void updatePlayShape(bool force);
    // In TransportRecordControls::update an unforced call redraws nothing while shape and
    // recording state stay the same, so a change of theme colours alone needs force.
    void updateRecordShape(bool force);
    void updateAlbumArt(const juce::Image& picture);

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    // JUCE looks at the active flag set here before it calls perform, so getAllCommands,
    // getCommandInfo and perform must agree on the same set of ids.
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    bool perform(const InvocationInfo& info) override;
    void buttonClicked(juce::Button* button) override;

    void onTransportStreamingStateChanged() override;
    void onTransportCurrentTrackRefChanged(ITransport::SourcePtr source, ITransport::RefPtr ref) override;
    void onTransportNextTrackRefChanged(ITransport::SourcePtr source, ITransport::RefPtr ref,
                                        ITransport::RefPtr next) override;
    void onTransportPlayChanged(bool playing) override;
    void onTransportBufferingChanged(bool buffering) override;
    void onTransportShowInfo(std::string title, std::string description) override;

    void resized() override;
    void lookAndFeelChanged() override;

    // The record-mode menu for the current source, as it would be shown.
    juce::PopupMenu createRecordModeMenu();
    // Carries out a record-mode menu choice; 0 does nothing.
    void performRecordMode(int choice);

    // The controls are plain members, so they must never be deleted through their parent. They are
    // destroyed in reverse order of declaration, currentTrack before the buttons, and all of them
    // before the Component base.
    PlayPauseButton playPauseButton { "Play / Pause" };
    ButtonStripAnimatedButton recordButton { "Record" };
    // The same start value as in TransportRecordControls::Shape. Shapes worked out there run from
    // 0 to 3, so the first one cannot equal 4 and counts as a change.
    int recordShape = 4;
    bool recordColoursRecording = false;
    ButtonStripAnimatedButton recordModeButton { "Record Mode" };
    TitlebarButton previousButton, nextButton, addToPlaylistButton, trackActionButton, stopButton, jumpToLiveButton;
    VolumeComponent volume;
    SeekBar seekBar;
    CurrentTrackComponent currentTrack;

    bool getPlayShapeIsPause() const { return playShapeIsPause; }

private:
    // Private here, so holders of a panel cannot call it; the binding reaches it through the
    // virtual call.
    void onTransportOpened() override;
    void bindCommandButton(juce::Button& button, juce::CommandID id);
    void bindCommandButtons();
    void leaveCommandChain();
    juce::String recordDescription();
    void jump(int seconds);

    NowPlayingPlaylist& playlist;
    bool isPlaying = false;
    // Starts true while isPlaying starts false: the two are separate states, and neither may be
    // derived from the other.
    bool playShapeIsPause = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TransportPanel)
};

} // namespace oc
