/*
 * Joins a mute button, a volume slider and an audio routing button to the mixer. User input goes
 * to the mixer and the stored option, and the mixer's reports come back through the GUI call queue
 * and update the slider without notification, so they do not echo. The routing button is shown
 * only when the current audio device type offers a routable transport, which is checked half a
 * second after start and after device changes.
 */
#include "oc_juceui/controls/volume/oc_VolumeComponent.h"

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace oc
{

namespace
{
using SingleColourIcon = juce::Drawable* (OVIcons::*)(juce::Colour) const;

// Normal, over and down images in the theme's title-bar colours.
void setTitlebarImages(juce::DrawableButton& button, SingleColourIcon icon)
{
    auto* theme = dynamic_cast<OVLookAndFeelBase*>(&button.getLookAndFeel());
    // Without the oc theme the button keeps its present images.
    if (theme == nullptr)
        return;
    const std::array<juce::Colour, 3> colours { theme->getTitlebarButtonNormalFillColour(),
                                                theme->getTitlebarButtonMouseOverFillColour(),
                                                theme->getTitlebarButtonMouseDownFillColour() };
    const OVIcons& icons = OVLookAndFeel::getIcons();
    std::unique_ptr<juce::Drawable> made[3];
    for (size_t i = 0; i < colours.size(); ++i)
        made[i].reset((icons.*icon)(colours[i]));
    // DrawableButton makes its own copies, so the drawables in the array can be freed on return.
    button.setImages(made[0].get(), made[1].get(), made[2].get());
}

bool isRoutableTransport(const std::string& name)
{
    // Names must match exactly, including case.
    static const char* const routable[] = { "Airplay", "Bluetooth", "USB", "Firewire", "DisplayPort", "To be defined" };
    return std::any_of(std::begin(routable), std::end(routable), [&](const char* r) { return name == r; });
}
} // namespace

VolumeComponent::VolumeComponent(IVolumeComponentHost& host, bool showRouting)
    : host(host), mixer(host.getIMixer()), showRouting(showRouting)
{
    volumeButton.setSize(15, 15);
    volumeButton.setEdgeIndent(0);
    volumeButton.addListener(this);
    addAndMakeVisible(volumeButton);

    slider.setTooltip(Resources::JuceTranslate("Change Volume"));
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    // An interval of 0 makes the slider continuous between 0 and 1.
    slider.setRange(0.0, 1.0, 0.0);
    slider.addListener(this);
    addAndMakeVisible(slider);

    // Without notification: taking the stored setting tells the mixer nothing.
    OnAudioMixerVolumeChanged(Options::Volume(), muted);

    routingButton.addListener(this);
    // Added hidden; only updateAirplayButtonVisibility shows it.
    addChildComponent(routingButton);

    updateButtonImages();

    if (mixer != nullptr)
    {
        // Passing the queue has the mixer's callbacks arrive by way of the GUI call queue.
        mixer->AddListener(this, &host.getGuiCallQueue());
        if (auto* manager = deviceManager())
            manager->addChangeListener(this);
    }
    startTimer(500);
}

VolumeComponent::~VolumeComponent()
{
    stopTimer();
    if (mixer != nullptr)
    {
        // The manager is reached through the mixer, so both registrations are undone while the
        // mixer reference is still held.
        if (auto* manager = deviceManager())
            manager->removeChangeListener(this);
        mixer->RemoveListener(this);
    }
    volumeButton.removeListener(this);
    routingButton.removeListener(this);
    slider.removeListener(this);
}

AudioDeviceManager* VolumeComponent::deviceManager() const
{
    // Null without a mixer, and callers also allow for a mixer that has no manager.
    return mixer != nullptr ? mixer->getDeviceManager() : nullptr;
}

void VolumeComponent::setMasterVolume(float volume)
{
    // The asynchronous notification ends in sliderValueChanged, which is what passes the volume to
    // the mixer and stores it.
    slider.setValue(volume, juce::sendNotificationAsync);
}

void VolumeComponent::updateButtonImages()
{
    setVolumeButtonImages();
    setTitlebarImages(routingButton, &OVIcons::createAirplayIcon);
}

void VolumeComponent::setVolumeButtonImages()
{
    setTitlebarImages(volumeButton, muted ? &OVIcons::createLoudspeakerMutedIcon : &OVIcons::createLoudspeakerIcon);
}

void VolumeComponent::lookAndFeelChanged()
{
    updateButtonImages();
}

void VolumeComponent::resized()
{
    const int width = getWidth();
    const int height = getHeight();
    // Uses the fixed size given in the constructor; only the position depends on the layout.
    volumeButton.setTopLeftPosition(0, (height - volumeButton.getHeight()) / 2);
    const bool routing = routingButton.isVisible();
    if (routing)
        routingButton.setBounds(width - 37, (height - 22) / 2, 32, 22);
    const int buttonWidth = volumeButton.getWidth();
    // At 200 by 30 without routing the slider gets x 15, y 4 and width 185; a visible routing
    // button takes 32 off, leaving 153.
    slider.setBounds(buttonWidth, (height - 22) / 2, width - buttonWidth - (routing ? 32 : 0), 22);
}

void VolumeComponent::buttonClicked(juce::Button* button)
{
    if (button == &volumeButton)
    {
        if (mixer != nullptr)
            mixer->SetVolume(getMasterVolume(), !muted);
        Options::Volume(getMasterVolume());
        return;
    }
    if (button == &routingButton)
    {
        std::unique_ptr<juce::Component> panel = host.createRoutingPanel();
        if (panel == nullptr)
            return;
        // The call-out box fits itself round its content, so the panel needs its size before
        // launch.
        panel->setSize(400, 120);
        // The call-out takes ownership of the panel. With no parent given it sits on the desktop,
        // hence the screen coordinates.
        juce::CallOutBox::launchAsynchronously(std::move(panel), routingButton.getScreenBounds(), nullptr);
    }
}

void VolumeComponent::sliderValueChanged(juce::Slider*)
{
    if (mixer != nullptr)
        mixer->SetVolume(getMasterVolume(), muted);
    Options::Volume(getMasterVolume());
}

void VolumeComponent::OnAudioMixerVolumeChanged(float volume, bool nowMuted)
{
    // Notifying here would send the mixer's own value back to it through sliderValueChanged.
    slider.setValue(volume, juce::dontSendNotification);
    // The icon depends only on the mute state, so a plain volume change skips rebuilding it.
    if (nowMuted == muted)
        return;
    muted = nowMuted;
    setVolumeButtonImages();
}

void VolumeComponent::changeListenerCallback(ChangeBroadcaster*)
{
    // Restarts the countdown, so a burst of device changes leads to one check 500 ms after the
    // last.
    startTimer(500);
}

void VolumeComponent::timerCallback()
{
    // JUCE timers repeat; stopping here makes each start a single shot.
    stopTimer();
    // The check runs later on the queue; a component deleted meanwhile is not reached.
    juce::Component::SafePointer<VolumeComponent> self(this);
    host.getGuiCallQueue().queuef(
        [self]
        {
            if (auto* component = self.getComponent())
                component->updateAirplayButtonVisibility();
        });
}

void VolumeComponent::updateAirplayButtonVisibility()
{
    // With routing turned off the button keeps its initial hidden state.
    if (!showRouting)
        return;
    bool visible = false;
    if (auto* manager = deviceManager())
    {
        // Held while the current device type is read, and released before the layout is touched.
        std::lock_guard<RecursiveMutex> guard(manager->getAudioSetupLock());
        if (auto* type = manager->getCurrentDeviceTypeObject())
        {
            const std::vector<std::string> transports = type->getTransportTypeNames(false);
            visible = std::any_of(transports.begin(), transports.end(), isRoutableTransport);
        }
    }
    routingButton.setVisible(visible);
    // Showing a child does not lay out its parent, so the slider's width has to be worked out
    // again here.
    resized();
}

} // namespace oc
