/*
 * Declares the mini player's control component, which hears from three sides: the core reports a
 * loaded library, the TransportBinding base reports the transport, and the buttons report clicks.
 * The update methods turn that state into images and visibility. The owner hands in the track view
 * for the sync button and calls aboutToClose before the core goes away.
 */
#pragma once

#include "oc_data/general/oc_ITrack.h"
#include "oc_data/general/oc_ITrackMedia.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"
#include "oc_juceui/controls/volume/oc_VolumeComponent.h"
#include "oc_juceui/nowplaying/oc_SeekBar.h"
#include "oc_juceui/nowplaying/oc_TransportBinding.h"
#include "oc_juceui/nowplaying/oc_TransportRecordControls.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The mini player's controls: the live title of a station playing live, the seek bar, one row of small
// buttons and the volume. Its record, previous, next, stop and jump-to-live buttons trigger the transport
// bar's commands; play/pause calls the transport. Transport notices are shown by the transport bar alone.
class MiniTransportComponent : public juce::Component,
                               public juce::Button::Listener,
                               public IOVCore::Listener,
                               public TransportBinding
{
public:
    // Side of the square small buttons, and also a term in the gap arithmetic of resized.
    static constexpr int buttonSize = 18;

    explicit MiniTransportComponent(CoreView& view);
    ~MiniTransportComponent() override;

    void resized() override;
    void lookAndFeelChanged() override;
    void buttonClicked(juce::Button* button) override;
    void onCoreLibraryLoaded(ReferenceCountedObjectPtr<ILibrary> library) override;
    void onTransportStreamingStateChanged() override;
    void onTransportCurrentTrackRefChanged(ITransport::SourcePtr source, ITransport::RefPtr ref) override;
    // Ignored, as no control here shows the next track.
    void onTransportNextTrackRefChanged(ITransport::SourcePtr, ITransport::RefPtr, ITransport::RefPtr) override {}
    void onTransportPlayChanged(bool playing) override;
    void onTransportBufferingChanged(bool buffering) override;
    void onTransportShowInfo(std::string title, std::string description) override;

    // Needs the view's core to be alive still if the component is bound to it.
    void aboutToClose();
    void selectTrackView(ReferenceCountedObjectPtr<ITrackView> trackView);
    void updateView() override;
    void updatePlayShape();
    void updateRecordShape();

    juce::Label liveTitle;
    ButtonStripAnimatedButton recordButton { "Record" };
    ButtonStripAnimatedButton recordModeButton { "Record Mode" };
    PlayPauseButton playPauseButton { "Play / Pause" };
    TitlebarButton previousButton, nextButton, stopButton, jumpToLiveButton;
    AnimatedButton syncButton { "Sync Playlist" };
    TitlebarButton searchButton;
    VolumeComponent volume;
    // The base holds a link to this member but is destroyed after it, so the binding has to be
    // undone before the members go.
    SeekBar seekBar;

    bool getPlayShapeIsPause() const { return playShapeIsPause; }
    int getRecordShape() const { return recordShape.shape; }
    bool isCoreBound() const { return coreBound; }

private:
    void onTransportOpened() override;
    void styleSyncButton();
    void bindCommand(juce::Button& button, juce::CommandID id, bool generatedTooltip);

    // Null until a view is selected; the sync button does nothing until then.
    ReferenceCountedObjectPtr<ITrackView> trackView;
    TransportRecordControls::Shape recordShape;
    // The transport's last report; the pause image needs a source as well.
    bool isPlaying = false;
    // Starts as true although nothing plays, so the constructor's first updatePlayShape sees a
    // change and sets the play icon and tooltip.
    bool playShapeIsPause = true;
    // True from registering with the core until aboutToClose; the destructor relies on it.
    bool coreBound = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MiniTransportComponent)
};

} // namespace oc
