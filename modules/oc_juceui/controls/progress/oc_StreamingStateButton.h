/*
 * Declares two buttons that share one buffering animation: a strip item that shows the recording
 * state, and a play and pause button. Each wraps a ButtonStripAnimatedButton as a child and draws
 * a BufferingRing in its own paint, with a timer that runs only while buffering is on. The strip
 * item also answers the button strip's calls for size, bounds and narrow layout.
 */
#pragma once

#include "oc_engine/core/oc_IStreamManager.h"
#include "oc_juceui/controls/buttons/oc_AnimatedButton.h"
#include "oc_juceui/controls/buttonstrip/oc_ButtonStrip.h"
#include "oc_juceui/controls/progress/oc_BufferingRing.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The top bar's icon of the stream manager's overall state, in the recording colours while something records.
class StreamingStateButton : public juce::Component, public juce::Timer, public ButtonStrip::IButtonStripItemComponent
{
public:
    explicit StreamingStateButton(const juce::String& name);

    // Safe to call often, since it does nothing unless the resulting state or recording flag
    // differs from what is shown.
    void update(const IStreamManager::StreamManagerState& state);
    void setButtonIcon(IStreamManager::State state, bool recording);
    void setPlaybackIsBuffering(bool buffering);
    void resetAnimation();
    // Moves the ring by a given time without the timer and without a repaint.
    void useTimeslice(int elapsedMs) { ring.useTimeslice(elapsedMs); }
    double timeToDistance(double t) const { return ring.timeToDistance(t); }

    IStreamManager::State getShownState() const { return shownState; }
    bool isShowingRecording() const { return shownRecording; }
    ButtonStripAnimatedButton& getButton() { return button; }
    double getAngle() const { return ring.getAngle(); }

    void timerCallback() override;
    void lookAndFeelChanged() override;
    void resized() override { button.setBounds(getLocalBounds()); }
    void paint(juce::Graphics& g) override;

    void setOwner(ButtonStrip*) override {}
    void setNewBounds(int x, int y, int width, int height) override { setBounds(x, y, width, height); }
    bool getItemSize(int height, bool narrow, int& size) override;
    // In a narrow strip the item stays only if visibleWhenNarrow is set; in a wide one it is shown
    // either way.
    void setNarrowVisibility(bool narrow) override { setVisible(visibleWhenNarrow || !narrow); }
    void onMouseIsOverGroupChanged(bool) override {}

    bool visibleWhenNarrow = true;

private:
    void updateTooltip();

    ButtonStripAnimatedButton button;
    // Cached from the theme in the constructor and in lookAndFeelChanged, so paint needs no theme
    // lookup.
    juce::Colour ringColour;
    // Starts as Stopped, which update never selects, so that the first update is not taken for a
    // repeat.
    IStreamManager::State shownState = IStreamManager::Stopped;
    bool shownRecording = false;
    bool buffering = false;
    BufferingRing ring;
};

// The transport's play and pause button with a dashed ring that swings while playback buffers.
class PlayPauseButton : public juce::Component, public juce::Timer
{
public:
    explicit PlayPauseButton(const juce::String& name);

    void setPlaybackIsBuffering(bool buffering);
    void resetAnimation();
    double getAngle() const { return ring.getAngle(); }

    void timerCallback() override;
    void resized() override;
    void lookAndFeelChanged() override;
    void paint(juce::Graphics& g) override;

    // Public because the class itself gives it no images, tooltip or listener.
    ButtonStripAnimatedButton button;

private:
    juce::Colour ringColour;
    bool buffering = false;
    BufferingRing ring;
};

} // namespace oc
