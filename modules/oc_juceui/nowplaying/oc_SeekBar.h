#pragma once

#include "oc_data/general/oc_ITrackRef.h"
#include "oc_engine/core/oc_ITransport.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace oc
{

class CoreView;

// The slim position control of the playing track: elapsed time, a track with a handle, and the length of
// the playable region. A press or drag seeks within the track that was current at the press. Every frame
// counts from the start of the media. Message thread only.
class SeekBar : public juce::Component, public juce::SettableTooltipClient, public ITransport::TransportListener
{
public:
    explicit SeekBar(CoreView& view);
    ~SeekBar() override;

    // Registers with the engine's transport; aboutToClose leaves that same one.
    void open();
    void aboutToClose();

    void onTransportCurrentTrackRefChanged(ITransport::SourcePtr source, ITransport::RefPtr ref) override;
    void onTransportPlayPosChanged(ITransport::RefPtr ref, int64_t frame) override;
    void onTransportTrackRefPrepared(ITransport::RefPtr ref, int64_t inFrame, int64_t outFrame,
                                     int64_t lengthInFrames, long sampleRate) override;

    void paint(juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseDrag(const juce::MouseEvent& event) override;
    void mouseUp(const juce::MouseEvent& event) override;
    void mouseEnter(const juce::MouseEvent& event) override;
    void mouseExit(const juce::MouseEvent& event) override;

    // The frame a press at x seeks to, before the region's bounds are applied.
    int64_t screenToSample(int x) const;
    float getBarLeft() const;
    float getBarRight() const;
    // The handle's centre; negative while none shows.
    float getHandleCentre() const;

    int64_t getLength() const { return length; }
    int64_t getDuration() const { return duration; }
    int64_t getPlayPosition() const { return playPosition; }
    juce::String getLeftText() const;
    juce::String getRightText() const;

private:
    void seekTo(int x);
    double elapsedSeconds() const;

    CoreView& view;
    bool hover = false;
    int64_t length = 0;
    int64_t duration = 0;
    int64_t inFrame = 0;
    int64_t outFrame = 0;
    int64_t sampleRate = 0;
    int64_t playPosition = 0;
    juce::Font font { 14.0f, juce::Font::plain };
    ITransport::RefPtr currentRef;
    ITransport::RefPtr pressedRef;
    ReferenceCountedObjectPtr<ITransport> transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SeekBar)
};

} // namespace oc
