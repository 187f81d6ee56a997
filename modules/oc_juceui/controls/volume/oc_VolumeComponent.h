#pragma once

#include "oc_basics/events/oc_ChangeBroadcaster.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_juceui/controls/volume/oc_IVolumeComponentHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class AudioDeviceManager;

// The loudspeaker (mute), the volume slider and, when an output device other than the built-in ones exists,
// the routing button. Keeps the mixer and the "Volume" setting in step with the slider and shows what the
// mixer reports.
class VolumeComponent : public juce::Component,
                        public juce::Timer,
                        public juce::Button::Listener,
                        public juce::Slider::Listener,
                        public IAudioMixerListener,
                        public ChangeListener
{
public:
    VolumeComponent(IVolumeComponentHost& host, bool showRouting);
    ~VolumeComponent() override;

    void setMasterVolume(float volume);
    float getMasterVolume() const { return static_cast<float>(slider.getValue()); }

    void updateButtonImages();
    void updateAirplayButtonVisibility();

    void lookAndFeelChanged() override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void OnAudioMixerVolumeChanged(float volume, bool muted) override;
    void changeListenerCallback(ChangeBroadcaster* source) override;
    void timerCallback() override;

    bool isShowingMuted() const { return muted; }
    juce::DrawableButton& getVolumeButton() { return volumeButton; }
    juce::DrawableButton& getRoutingButton() { return routingButton; }
    juce::Slider& getSlider() { return slider; }

private:
    void setVolumeButtonImages();
    AudioDeviceManager* deviceManager() const;

    IVolumeComponentHost& host;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    bool muted = false;
    juce::DrawableButton volumeButton { "Volume", juce::DrawableButton::ImageFitted };
    juce::Slider slider;
    juce::DrawableButton routingButton { "Airplay", juce::DrawableButton::ImageFitted };
    const bool showRouting;
};

} // namespace oc
