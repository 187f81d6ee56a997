#pragma once

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_engine/waveform/oc_AudioThumbnailImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// A zoomed view around one point of the track: the waveform slides under a fixed playhead line while the
// user drags it, publishing the sample under the line; on release the preview plays from there (shifted
// by the play position offset).
class DraggableWaveComponent : public juce::Component,
                               public juce::MultiTimer,
                               public juce::Value::Listener,
                               public AudioThumbnailImage::Listener,
                               public IAudioStream2::Listener
{
public:
    DraggableWaveComponent(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                           ReferenceCountedObjectPtr<IAudioStream2> stream, AudioThumbnailImage& thumbnailImage);
    ~DraggableWaveComponent() override;

    void setValueToListenTo(const juce::Value& value);
    void setHorizontalZoom(float zoom);
    void setPlayPosOffset(double seconds);
    void setPlayheadPosition(float fraction);
    void setDraggable(bool draggable);

    juce::Value& getDragValue() { return dragValue; }
    juce::Value& getFollowedValue() { return followedValue; }
    double getPositionSeconds() const { return positionSeconds; }
    double getSampleRate() const { return sampleRate; }
    double getDurationSeconds() const { return durationSeconds; }
    double getSecondsPerPixel() const;
    float getHorizontalZoom() const { return horizontalZoom; }

    void OnPlay(IAudioStream2* stream, bool play) override;
    void OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                    long rate) override;
    void valueChanged(juce::Value& value) override;
    void imageFinished(std::shared_ptr<AudioThumbnailImage> image) override;
    void timerCallback(int timerID) override;

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    enum TimerId
    {
        playheadCheck = 0,
        dragStep = 1,
        imageRefresh = 2
    };

    void dragBy(int dx);

    CoreView& coreView;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    ReferenceCountedObjectPtr<IAudioStream2> stream;
    AudioThumbnailImage& thumbnailImage;
    juce::Value dragValue;
    juce::Value followedValue;
    double durationSeconds = 0.0;
    double inverseDuration = 1.0;
    double sampleRate = 44100.0;
    double inverseSampleRate = 1.0 / 44100.0;
    double positionSeconds = 0.0;
    double secondsPerThumbnailSample = 0.0;
    float horizontalZoom = 0.5f;
    float inverseZoom = 2.0f;
    float playheadFraction = 0.5f;
    bool dragging = false;
    bool draggable = true;
    bool playing = false;
    bool imageComplete = false;
    double playPosOffsetSeconds = 0.0;
    juce::Image playheadImage;
    // The pointer's x as the latest drag event gave it; the drag timer moves the waveform by its change.
    int mouseX = 0;
    int lastMouseX = 0;
    int previousMouseX = 0;
    int lastPlayheadPixel = 0;
    int previousPlayheadPixel = 0;
};

} // namespace oc
