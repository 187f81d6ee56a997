#pragma once

#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_juceui/waveform/oc_MarkerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class CoreView;

// The begin and end handles over the whole-track view. It publishes the sample under each handle in its
// begin and end values, follows the inputs it is pointed at, dims what trimming cuts off, and steers the
// preview: paused while a handle is held, played from the released point, stopped where the end lies.
class BeginEndMarkerComponent : public juce::Component,
                                public juce::ComponentListener,
                                public juce::Value::Listener,
                                public IAudioStream2::Listener
{
public:
    BeginEndMarkerComponent(CoreView& coreView, ReferenceCountedObjectPtr<IAudioMixer> mixer,
                            ReferenceCountedObjectPtr<IAudioStream2> stream);
    ~BeginEndMarkerComponent() override;

    void beginValueToListenTo(const juce::Value& value);
    void endValueToListenTo(const juce::Value& value);
    void setStartOffsetRatio(double ratio);
    void setZoomRatio(double ratio);
    void setRefreshing(bool refreshing);
    void refreshBegin();
    void refreshEnd();
    void refreshBeginEnd();

    juce::Value& getBeginValue() { return beginValue; }
    juce::Value& getEndValue() { return endValue; }
    MarkerComponent& getBeginHandle() { return beginHandle; }
    MarkerComponent& getEndHandle() { return endHandle; }
    double getSampleRate() const { return sampleRate; }
    double getDurationSeconds() const { return durationSeconds; }

    void OnPlayPos(IAudioStream2* stream, int64_t frame) override;
    void OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                    long rate) override;

    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;
    void valueChanged(juce::Value& value) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    int offsetPixels() const;
    int pixelOfSample(double sample) const;
    int64_t sampleOfPixel(int x) const;
    // Places a handle without publishing its sample.
    void placeHandle(MarkerComponent& handle, int left);

    struct Prepared
    {
        int64_t inSample = -1;
        int64_t outSample = -1;
        int64_t lengthInFrames = -1;
        long rate = 0;
        bool operator==(const Prepared& other) const
        {
            return inSample == other.inSample && outSample == other.outSample
                   && lengthInFrames == other.lengthInFrames && rate == other.rate;
        }
    };

    CoreView& coreView;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    ReferenceCountedObjectPtr<IAudioStream2> stream;
    juce::Value beginValue;
    juce::Value beginInput;
    juce::Value endValue;
    juce::Value endInput;
    double sampleRate = 44100.0;
    double durationSeconds = 0.0;
    double inverseDuration = 1.0;
    double beginSample = 0.0;
    double endSample = 0.0;
    double startOffsetRatio = 0.0;
    double zoomRatio = 1.0;
    MarkerComponent beginHandle;
    MarkerComponent endHandle;
    bool refreshing = false;
    int64_t lastPlayPosition = 0;
    int64_t previousPlayPosition = 0;
    Prepared lastPrepared;
};

} // namespace oc
