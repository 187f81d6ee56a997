/*
 * Shows the stream manager's state as one title-bar icon and draws a swinging ring around two
 * kinds of button while playback buffers. An update reduces the active track sources to one state
 * and a recording flag, and only a change in either rebuilds the icon and tooltip. Buffering is
 * separate from that: it runs a 50 Hz timer that advances the ring and repaints, and paint draws
 * the ring only while the flag is set.
 */
#include "oc_juceui/controls/progress/oc_StreamingStateButton.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <memory>

namespace oc
{

namespace
{
using SingleColourIcon = juce::Drawable* (OVIcons::*)(juce::Colour) const;

// Picks a member function of OVIcons rather than a drawable, so that setButtonIcon can call it
// once for each of its three colours. Active and Stopped both fall to the default streaming icon.
SingleColourIcon iconForState(IStreamManager::State state)
{
    switch (state)
    {
    case IStreamManager::NoNetwork:
        return &OVIcons::createNoInternetIcon;
    case IStreamManager::StorageLow:
        return &OVIcons::createStorageLowIcon;
    case IStreamManager::RecordingDisabled:
        return &OVIcons::createRecordingDisabledIcon;
    case IStreamManager::Paused:
        return &OVIcons::createStreamingPausedIcon;
    default:
        return &OVIcons::createStreamingIcon;
    }
}
} // namespace

StreamingStateButton::StreamingStateButton(const juce::String& name) : button(name)
{
    button.setEdgeIndent(2);
    button.setWantsKeyboardFocus(false);
    button.setTooltip(Resources::JuceTranslate("Recording"));
    addAndMakeVisible(button);
    if (auto* theme = OVLookAndFeelBase::find(*this))
        ringColour = theme->getTitlebarButtonNormalFillColour();
    // This sets only the picture. shownState stays Stopped, a value that update never chooses, so
    // the first update always gets past its no-change test.
    setButtonIcon(IStreamManager::Active, false);
}

void StreamingStateButton::update(const IStreamManager::StreamManagerState& state)
{
    // Indexed by the state's own numeric value, hence the range check before the write below; a
    // state outside 0 to 2 sets no flag.
    bool counted[3] = { false, false, false };
    bool recording = false;
    for (const auto& [identity, entry] : state.activeTrackSources)
    {
        if (entry.state == IStreamManager::Stopped)
            continue;
        if (entry.state >= 0 && entry.state < 3)
            counted[entry.state] = true;
        // A source counts as recording only if it has a track source and is neither live nor
        // tracks-only.
        if (entry.trackSource != nullptr && !entry.live && !entry.tracksOnly)
            recording = true;
    }
    // The order of the tests is the precedence. If one source has RecordingDisabled and another
    // NoNetwork, RecordingDisabled is shown; with none of the three flagged, Active is.
    IStreamManager::State shown = IStreamManager::Active;
    if (counted[IStreamManager::RecordingDisabled])
        shown = IStreamManager::RecordingDisabled;
    else if (counted[IStreamManager::StorageLow])
        shown = IStreamManager::StorageLow;
    else if (counted[IStreamManager::NoNetwork])
        shown = IStreamManager::NoNetwork;
    // Returning here spares the building of three drawables when an update changes nothing
    // visible.
    if (shown == shownState && recording == shownRecording)
        return;
    shownState = shown;
    shownRecording = recording;
    setButtonIcon(shown, recording);
    updateTooltip();
}

// Active has its own fixed text. For other states only the description is used, and the title is
// dropped.
void StreamingStateButton::updateTooltip()
{
    if (shownState == IStreamManager::Active)
    {
        button.setTooltip(Resources::JuceTranslate("Recording"));
        return;
    }
    std::string title;
    std::string description;
    IStreamManager::getInfoForState(shownState, false, false, false, title, description);
    button.setTooltip(juce::String::fromUTF8(description.c_str()));
}

void StreamingStateButton::setButtonIcon(IStreamManager::State state, bool recording)
{
    // Without a theme the button keeps the images it has; lookAndFeelChanged calls this again when
    // one arrives.
    auto* theme = OVLookAndFeelBase::find(*this);
    if (theme == nullptr)
        return;
    // Normal, over and down colours, in the order in which setImages takes its first three images.
    const juce::Colour colours[3] = {
        recording ? theme->getRecordingNormalFillColour() : theme->getTitlebarButtonNormalFillColour(),
        recording ? theme->getRecordingOverFillColour() : theme->getTitlebarButtonMouseOverFillColour(),
        recording ? theme->getRecordingDownFillColour() : theme->getTitlebarButtonMouseDownFillColour(),
    };
    const OVIcons& icons = OVLookAndFeel::getIcons();
    const SingleColourIcon icon = iconForState(state);
    // The icon functions return raw pointers that this method owns; the array frees them when it
    // returns.
    std::unique_ptr<juce::Drawable> made[3];
    for (int i = 0; i < 3; ++i)
        made[i].reset((icons.*icon)(colours[i]));
    button.setImages(made[0].get(), made[1].get(), made[2].get(), nullptr, nullptr, nullptr, nullptr, nullptr);
}

void StreamingStateButton::setPlaybackIsBuffering(bool on)
{
    // A repeated call with the same value must not restart the timer or reset a ring in mid-swing.
    if (on == buffering)
        return;
    buffering = on;
    if (on)
    {
        startTimerHz(50);
        return;
    }
    // The flag is already false here, so the repaint in resetAnimation wipes the ring from the
    // screen.
    stopTimer();
    resetAnimation();
}

void StreamingStateButton::resetAnimation()
{
    ring.reset();
    repaint();
}

void StreamingStateButton::timerCallback()
{
    // The ring gets the absolute millisecond counter, so its progress does not rest on the timer
    // firing exactly every 20 ms.
    ring.tick(juce::Time::getMillisecondCounter());
    repaint();
}

void StreamingStateButton::lookAndFeelChanged()
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        ringColour = theme->getTitlebarButtonNormalFillColour();
    // The colours are baked into the drawables, so a new theme needs new icons even though the
    // state is the same.
    setButtonIcon(shownState, shownRecording);
    repaint();
}

void StreamingStateButton::paint(juce::Graphics& g)
{
    if (buffering)
        ring.paint(g, getWidth(), getHeight(), ringColour);
}

// Asks the strip for a square: the length equals the strip's height, whether or not the layout is
// narrow.
bool StreamingStateButton::getItemSize(int height, bool, int& size)
{
    size = height;
    return true;
}

PlayPauseButton::PlayPauseButton(const juce::String& name) : button(name)
{
    button.setEdgeIndent(0);
    button.setWantsKeyboardFocus(false);
    addAndMakeVisible(button);
    if (auto* theme = OVLookAndFeelBase::find(*this))
        ringColour = theme->getTitlebarButtonNormalFillColour();
}

// Works as in StreamingStateButton: only a real change starts the 50 Hz timer, or stops it and
// resets the ring.
void PlayPauseButton::setPlaybackIsBuffering(bool on)
{
    if (on == buffering)
        return;
    buffering = on;
    if (on)
    {
        startTimerHz(50);
        return;
    }
    stopTimer();
    resetAnimation();
}

void PlayPauseButton::resetAnimation()
{
    ring.reset();
    repaint();
}

void PlayPauseButton::timerCallback()
{
    ring.tick(juce::Time::getMillisecondCounter());
    repaint();
}

void PlayPauseButton::resized()
{
    // Leaves 8 pixels on the left and right of a square button that is centred vertically. At 56
    // by 60 the side is 40 and the button sits at x 8, y 10.
    const int side = getWidth() - 16;
    button.setBounds(8, static_cast<int>((getHeight() - side) * 0.5), side, side);
}

void PlayPauseButton::lookAndFeelChanged()
{
    if (auto* theme = OVLookAndFeelBase::find(*this))
        ringColour = theme->getTitlebarButtonNormalFillColour();
    repaint();
}

void PlayPauseButton::paint(juce::Graphics& g)
{
    // The ring uses the whole component's size, not the button's, so it runs outside the inset
    // button.
    if (buffering)
        ring.paint(g, getWidth(), getHeight(), ringColour);
}

} // namespace oc
