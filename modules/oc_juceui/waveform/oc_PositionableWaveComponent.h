#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_engine/waveform/oc_AudioThumbnailImage.h"
#include "oc_juceui/waveform/oc_BeginEndMarkerComponent.h"
#include "oc_juceui/waveform/oc_TransportCursor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace oc
{

class CoreView;

// The whole track: the waveform picture scaled to the view, with the playhead and the begin/end overlay
// on top. The picture is rescaled on the waveform thread, at most every 500 ms while the waveform is
// still being drawn and once more when it is complete.
class PositionableWaveComponent : public juce::Component,
                                  public AudioThumbnailImage::Listener,
                                  public TimeSliceClient,
                                  public juce::AsyncUpdater
{
public:
    PositionableWaveComponent(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                              ReferenceCountedObjectPtr<IAudioStream2> stream, AudioThumbnailImage& thumbnailImage,
                              TimeSliceThread& thread);
    ~PositionableWaveComponent() override;

    void setZoomRatio(double ratio);
    void setStartOffsetRatio(double ratio);
    void setVerticalZoomRatio(double ratio);
    void setCursorDisplayed(bool displayed);
    void setBackgroundColour(juce::Colour colour);
    void setWaveformColour(juce::Colour colour);
    void refreshCachedImage();

    BeginEndMarkerComponent& getMarkers() { return markers; }
    TransportCursor& getPlayhead() { return playhead; }
    // A copy of the picture the view draws.
    juce::Image getCachedImage() const;

    void imageChanged(std::shared_ptr<AudioThumbnailImage> image) override;
    void imageFinished(std::shared_ptr<AudioThumbnailImage> image) override;
    int useTimeSlice() override;
    void handleAsyncUpdate() override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    void clearCachedImage();
    void renderCachedImage();

    CoreView& coreView;
    AudioThumbnailImage& thumbnailImage;
    TimeSliceThread& thread;
    BeginEndMarkerComponent markers;
    double zoomRatio = 1.0;
    double startOffsetRatio = 0.0;
    double verticalZoomRatio = 1.0;
    juce::Colour backgroundColour = juce::Colours::black;
    juce::Colour waveformColour = juce::Colours::green;
    TransportCursor playhead;
    int cachedWidth = 1;
    int cachedHeight = 1;
    juce::Image cachedImage { juce::Image::RGB, 1, 1, true };
    mutable RecursiveMutex lock;
    uint32_t lastRenderMs = 0;
    // The thumbnail image has no getter for it: its finished notice sets it on the message thread.
    std::atomic<bool> imageComplete { false };
};

} // namespace oc
