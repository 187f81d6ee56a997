/*
 * Draws the record button pair from the transport's state, builds the record-mode menu and carries
 * out the item chosen from it. The functions keep nothing between calls: what was last drawn lives
 * in the caller's Shape, and the chosen id travels from createModeMenu to performMode through the
 * caller. The ids 1 to 5 must therefore mean the same in both. A null transport is accepted
 * throughout and gives hidden buttons, an empty menu or no action.
 */
#include "oc_juceui/nowplaying/oc_TransportRecordControls.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

namespace oc::TransportRecordControls
{

// The caller must keep one Shape per button pair and pass it each time. Visibility is set on every
// call, the icons only after a change. The Shape is updated before the theme lookup, so buttons
// that get their theme later need a forced call.
void update(ITransport* t, juce::Component& owner, AnimatedButton& record, AnimatedButton& mode, Shape& shown,
            bool force)
{
    const bool recordable = t != nullptr && (t->getCurrentIsRadioStation() || t->getCurrentIsPersonalRadio());
    record.setVisible(recordable);
    mode.setVisible(recordable);
    const bool split = t != nullptr && t->getIsSplitStream();
    const bool paused = t != nullptr && t->getIsRecordingPaused();
    // The order must follow the shape numbers documented at Shape, since the number is used as the
    // index.
    static constexpr OVIcons::IconFunction shapes[4] = { &OVIcons::createRecordAndSplitIcon,
                                                         &OVIcons::createRecordAndSplitPausedIcon,
                                                         &OVIcons::createRecordContinuouslyIcon,
                                                         &OVIcons::createRecordContinuouslyPausedIcon };
    // A paused split stream gives 1, an unpaused continuous one 2, and a null transport also 2.
    // The result stays within 0 to 3, so the start value 4 is never used as an index.
    const int shape = split ? (paused ? 1 : 0) : (paused ? 3 : 2);
    const bool shapeChanged = shape != shown.shape;
    shown.shape = shape;
    const bool recording = t != nullptr && t->getIsRecording();
    // Either change alone is enough to redraw: going from shape 2 to 0 while not recording skips
    // this branch but also passes the early return below.
    if (recording != shown.recordingColours)
        shown.recordingColours = recording;
    else if (!shapeChanged && !force)
        return;
    auto* found = OVLookAndFeelBase::find(owner);
    if (found == nullptr)
        return;
    const OVLookAndFeelBase& theme = *found;
    const juce::Colour normal = recording ? theme.getRecordingNormalFillColour() : theme.getTitlebarButtonNormalFillColour();
    const juce::Colour over = recording ? theme.getRecordingOverFillColour() : theme.getTitlebarButtonMouseOverFillColour();
    const juce::Colour down = recording ? theme.getRecordingDownFillColour() : theme.getTitlebarButtonMouseDownFillColour();
    const juce::Colour disabled =
        recording ? theme.getRecordingDisabledFillColour() : theme.getTitlebarButtonDisabledFillColour();
    record.setStrokedImages(shapes[shape], normal, over, down, disabled);
    mode.setStrokedImages(&OVIcons::createRecordModeIcon, normal, over, down, disabled);
}

juce::PopupMenu createModeMenu(ITransport* t)
{
    juce::PopupMenu menu;
    const auto source = t != nullptr ? t->getCurrentTrackSource() : nullptr;
    if (source == nullptr)
        return menu;
    bool recording = false, paused = false, background = false, split = false;
    t->getRecordingFlags(source, recording, paused, background, split);
    const bool station = t->getCurrentIsRadioStation();
    const auto tr = [](const char* key) { return Resources::JuceTranslate(key); };
    // An item is greyed when its mode already runs. While splitting in the foreground, item 1 is
    // greyed and item 3 stays enabled; once in the background both are greyed.
    menu.addItem(1, tr("Record and split"), !recording || !split);
    // Continuous recording is offered for stations only, so personal radio gets just the items 1,
    // 3 and 5.
    if (station)
        menu.addItem(2, tr("Record continuously"), !recording || split);
    if (station)
        menu.addSeparator();
    menu.addItem(3, tr("Record & split in background"), !recording || !split || !background);
    if (station)
        menu.addItem(4, tr("Record continuously in background"), !recording || split || !background);
    menu.addSeparator();
    menu.addItem(5, tr("Stop recording"), recording);
    return menu;
}

void performMode(ITransport* t, int choice)
{
    const auto source = t != nullptr ? t->getCurrentTrackSource() : nullptr;
    if (choice == 0 || source == nullptr)
        return;
    ITransport::RefPtr ref;
    // A live stream passes no ref and -1. Otherwise the current ref and frame go along, and the
    // frame is read only when there is a ref it can belong to.
    int64_t frame = -1;
    if (!t->getIsLive())
    {
        ref = t->getCurrentTrackRef();
        if (ref != nullptr)
            frame = t->getCurrentFrame();
    }
    switch (choice)
    {
    // Choices 1 and 2 differ only in the last argument, true for splitting; for 3 and 4 the flag
    // after the source list makes that difference.
    case 1:
        t->setCurrentTrackSource(source, ref, frame, true, false, false, true);
        break;
    case 2:
        t->setCurrentTrackSource(source, ref, frame, true, false, false, false);
        break;
    case 3:
        t->startRecordingTrackSources({ source }, true, true);
        break;
    case 4:
        t->startRecordingTrackSources({ source }, false, true);
        break;
    case 5:
        t->stopRecordingTrackSources({ source }, false);
        break;
    default:
        break;
    }
}

} // namespace oc::TransportRecordControls
