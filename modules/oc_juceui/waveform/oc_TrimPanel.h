#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/threads/oc_TimeSliceThread.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioSource.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_engine/waveform/oc_IWaveFormThumbnail.h"
#include "oc_juceui/controls/buttons/oc_OVTextButton.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace oc
{

class AudioThumbnailImage;
class CoreView;
class DraggableWaveComponent;
class PositionableWaveComponent;

// The trim editor over the main window: the track's waveform with begin and end handles, a zoomed view
// around each point, and a preview on a mixer of its own. While it is open it alone drives the audio
// device: the main mixer is paused and closed, and on close its device setup, output data sources and
// play state come back. Its modal run ends with 1 for "Apply" and 0 for "Cancel".
class TrimPanel : public ShellScreens::TrimContent,
                  public juce::Button::Listener,
                  public juce::Slider::Listener,
                  public juce::Value::Listener,
                  public IAudioStream2::Listener
{
public:
    TrimPanel(CoreView& coreView, ReferenceCountedObjectPtr<ITrackRef> trackRef);
    ~TrimPanel() override;

    ReferenceCountedObjectPtr<ITrackRef> getTrackRef() const override { return trackRef; }
    // Sample positions of the media, within 0 .. its length (0 while no length is known).
    int64_t getBeginValue() const override;
    int64_t getEndValue() const override;
    // True once the stream reported a length and the begin lies before the end.
    bool canApply() const;

    PositionableWaveComponent& getOverview() { return *overview; }
    DraggableWaveComponent& getBeginView() { return *beginView; }
    DraggableWaveComponent& getEndView() { return *endView; }
    juce::Slider& getZoomSlider() { return zoomSlider; }
    OVTextButton& getApplyButton() { return applyButton; }
    OVTextButton& getCancelButton() { return cancelButton; }
    IAudioMixer* getPreviewMixer() const { return previewMixer.get(); }
    int64_t getLengthInFrames() const { return lengthInFrames; }

    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void valueChanged(juce::Value& value) override;
    void OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t length, long rate) override;
    void resized() override;
    void paint(juce::Graphics& g) override;
    void lookAndFeelChanged() override;

private:
    void saveMainDevice();
    void handOverToPreview();
    void restoreMainDevice();
    void leaveCommandChain();
    void restoreCommandChain();
    void applyStyling();
    void updateApplyButton();
    int64_t clampedToMedia(const juce::Value& value) const;

    CoreView& coreView;
    ReferenceCountedObjectPtr<ITrackRef> trackRef;
    ReferenceCountedObjectPtr<IAudioMixer> previewMixer;
    TimeSliceThread waveformThread { "Waveform Thread" };
    juce::ApplicationCommandTarget* savedCommandTarget = nullptr;
    // Set when the saved target is a component: it may be deleted while the editor is open.
    juce::Component::SafePointer<juce::Component> savedCommandComponent;
    bool savedTargetIsComponent = false;
    bool wasPlaying = false;
    ReferenceCountedObjectPtr<IAudioMixer> mainMixer;
    bool mainDeviceSaved = false;
    AudioDeviceManager::AudioDeviceSetup savedDeviceSetup;
    Array<uint32_t> savedOutputDataSources;
    juce::Label titleLabel;
    juce::Label zoomLabel;
    OVTextButton applyButton { "Apply Changes Button" };
    OVTextButton cancelButton { "Cancel Button" };
    juce::Value beginValue;
    juce::Value endValue;
    ReferenceCountedObjectPtr<IWaveFormThumbnail> thumbnail;
    std::shared_ptr<AudioThumbnailImage> thumbnailImage;
    std::unique_ptr<PositionableWaveComponent> overview;
    std::unique_ptr<DraggableWaveComponent> beginView;
    std::unique_ptr<DraggableWaveComponent> endView;
    juce::Slider zoomSlider;
    ReferenceCountedObjectPtr<IAudioStream2> previewStream;
    ReferenceCountedObjectPtr<IAudioSource> previewSource;
    int64_t lengthInFrames = 0;
};

} // namespace oc
