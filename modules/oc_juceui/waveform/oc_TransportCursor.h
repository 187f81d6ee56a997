/*
 * Declares a component driven from several sides: the stream reports play state, position and
 * format, the mixer reports a change of track, and the timer and JUCE's paint, resize and mouse
 * calls come on top. All of them work on the one set of private fields at the end of the class.
 * Zoom and start offset are set from outside, as ratios.
 */
#pragma once

#include "oc_basics/events/oc_Timer.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_core/audio/oc_IAudioStream2.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The playhead over a whole-track view: a white line at the stream's play position, and a click or drag
// that seeks the stream there and starts the mixer.
class TransportCursor : public juce::Component,
                        public Timer,
                        public IAudioMixerListener,
                        public IAudioStream2::Listener
{
public:
    TransportCursor(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                    ReferenceCountedObjectPtr<IAudioStream2> stream);
    ~TransportCursor() override;

    void setCursorDisplayed(bool displayed);
    void setZoomRatio(double ratio);
    void setStartOffsetRatio(double ratio);
    // Seeks the stream to the position under x.
    void setPosition(int x);

    // Gives 44100.0 until another rate is stored, so the value alone does not tell whether the
    // stream has reported one.
    double getSampleRate() const { return sampleRate; }
    double getDurationSeconds() const { return durationSeconds; }
    int getCursorX() const { return cursorX; }

    void OnPlay(IAudioStream2* stream, bool play) override;
    void OnPlayPos(IAudioStream2* stream, int64_t frame) override;
    void OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                    long rate) override;
    void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) override;

    void timerCallback() override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    void startTimerIfDisplayed();
    int offsetPixels() const;

    // Held by reference, so it must outlive this component; the mixer and the stream are
    // reference-counted and live at least as long as they are held here.
    CoreView& coreView;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    double zoomRatio = 1.0;
    double startOffsetRatio = 0.0;
    bool displayed = true;
    bool stopAfterNextTick = false;
    int64_t playPosition = 0;
    double durationSeconds = 0.0;
    // Starts at 1.0, not as the reciprocal of durationSeconds, which is 0.0 at first and has no
    // finite inverse.
    double inverseDuration = 1.0;
    double sampleRate = 44100.0;
    float secondsPerPixel = 0.0f;
    ReferenceCountedObjectPtr<IAudioStream2> stream;
    int cursorX = 0;
    int previousCursorX = 0;
    juce::Image cursorImage;
};

} // namespace oc
