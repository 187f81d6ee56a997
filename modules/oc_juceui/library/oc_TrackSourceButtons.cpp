/*
 * Styles, redraws and lays out a row of four buttons that the caller owns; the remembered record
 * state is the caller's too, passed by reference, so nothing is kept here between calls. The
 * record button follows the transport: its flags become an icon code, the code picks an entry in
 * an icon table, and the images are redrawn when code or recording flag changed. Layout comes
 * after styling and updating, because the widths follow from the content.
 */
#include "oc_juceui/library/oc_TrackSourceButtons.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_juceui/controls/buttons/oc_DrawableTextButton.h"
#include "oc_juceui/general/oc_OVIcons.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include <memory>

namespace oc
{

// Font, colours and the More icon are read from the look and feel at the time of the call, so a
// theme change needs another call. The texts of Play and Favorite are not set here and remain the
// caller's task.
void TrackSourceButtons::style(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& play, DrawableTextButton& record,
                               DrawableTextButton& favorite, DrawableTextButton& more)
{
    const juce::Font font = lookAndFeel.getRegularSmallTextFont();
    for (DrawableTextButton* button : { &play, &record, &favorite, &more })
    {
        lookAndFeel.prepareSecondaryTextButton(*button, font);
        button->label.setJustificationType(juce::Justification::centred);
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
    }
    play.setConnectedEdges(juce::Button::ConnectedOnRight);
    record.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    favorite.setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    more.setConnectedEdges(juce::Button::ConnectedOnLeft);
    record.label.setText(Resources::JuceTranslate("Record"), juce::dontSendNotification);
    more.label.setText(Resources::JuceTranslate("More"), juce::dontSendNotification);
    const auto icon = lookAndFeel.createIcon("more", juce::Colours::transparentBlack, lookAndFeel.getSecondaryButtonTextColour());
    more.icon.setImages(icon.get());
}

// Continuous adds 2 and paused adds 1, so paused continuous recording gives 2 + 1 = 3 and running
// split recording gives 0. The result indexes the icon table in updateRecordButton, so both must
// keep the same order.
int32_t TrackSourceButtons::recordIconCode(bool paused, bool split)
{
    return (split ? 0 : 2) + (paused ? 1 : 0);
}

void TrackSourceButtons::updateRecordButton(OVLookAndFeelBase& lookAndFeel, DrawableTextButton& record, ITransport* transport,
                                            const ReferenceCountedObjectPtr<OVTrackSource>& source,
                                            int32_t& rememberedCode, bool& rememberedRecording, bool force)
{
    if (transport == nullptr || source == nullptr)
        return;
    bool recording = false, paused = false, background = false, split = false;
    transport->getRecordingFlags(source, recording, paused, background, split);
    const int32_t code = recordIconCode(paused, split);
    // The recording flag is compared as well as the code because it alone decides the colours:
    // going from idle to recording in split mode leaves the code at 0 but must change the tint.
    if (force || code != rememberedCode || recording != rememberedRecording)
    {
        rememberedCode = code;
        rememberedRecording = recording;
        const juce::Colour secondary = lookAndFeel.getSecondaryButtonTextColour();
        const juce::Colour colours[4] = {
            recording ? lookAndFeel.getRecordingNormalFillColour() : secondary,
            recording ? lookAndFeel.getRecordingOverFillColour() : secondary,
            recording ? lookAndFeel.getRecordingDownFillColour() : secondary,
            recording ? lookAndFeel.getRecordingDisabledFillColour() : secondary,
        };
        static constexpr OVIcons::IconFunction icons[4] = {
            &OVIcons::createRecordAndSplitIcon, &OVIcons::createRecordAndSplitPausedIcon,
            &OVIcons::createRecordContinuouslyIcon, &OVIcons::createRecordContinuouslyPausedIcon };
        const OVIcons catalogue;
        std::unique_ptr<juce::Drawable> images[4];
        for (int i = 0; i < 4; ++i)
            images[i].reset((catalogue.*icons[code])(colours[i], juce::Colours::transparentBlack));
        record.icon.setImages(images[0].get(), images[1].get(), images[2].get(), images[3].get());
        record.label.setColour(juce::Label::textColourId, colours[0]);
    }
    // Done on each call, outside the redraw test, since the streaming state can change while the
    // icon stays the same. For a stopped source the tooltip stays empty, which clears an earlier
    // one.
    const IStreamManager::ActiveTrackSource state = transport->getStreamingState(source);
    juce::String tooltip;
    if (state.state != IStreamManager::Stopped)
    {
        std::string stateTitle, description;
        IStreamManager::getInfoForState(state.state, state.live, state.background, false, stateTitle, description);
        tooltip = juce::String::fromUTF8(stateTitle.c_str()) + "\n\n" + juce::String::fromUTF8(description.c_str());
    }
    record.setTooltip(tooltip);
}

void TrackSourceButtons::layOutRow(int x, int y, DrawableTextButton& play, DrawableTextButton& record,
                                   DrawableTextButton& favorite, DrawableTextButton& more)
{
    for (DrawableTextButton* button : { &play, &record, &favorite, &more })
    {
        // A hidden Record button must not advance x, or it would leave a gap. With Play 60 wide
        // and Favorite 80, Favorite then starts at x + 60 and More at x + 140.
        if (button == &record && !record.isVisible())
            continue;
        button->sizeToFitContent();
        button->setTopLeftPosition(x, y);
        x += button->getWidth();
    }
}

} // namespace oc
