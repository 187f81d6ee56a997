/*
 * Saves the volume control as PNG images, in the dark and the light theme, first unmuted and then
 * muted. Host hands one GUI queue and one real mixer to the two VolumeComponents on a Sheet, so a
 * mute clicked on one has to come back through the mixer to reach both. The virtual USB device is
 * added before the mixer starts, which gives the routing button another output to offer. The sheet
 * is destroyed before the device is stopped and the queue flushed.
 */
#include "../../general/oc_UiTestImages.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_juceui/controls/volume/oc_VolumeComponent.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <memory>

namespace oc
{
namespace
{

class Host : public IVolumeComponentHost
{
public:
    Host(OCGuiCallQueue& gui, ReferenceCountedObjectPtr<IAudioMixer> mixer) : gui(gui), mixer(std::move(mixer)) {}
    OCGuiCallQueue& getGuiCallQueue() override { return gui; }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixer() override { return mixer; }
    std::unique_ptr<juce::Component> createRoutingPanel() override { return nullptr; }

    OCGuiCallQueue& gui;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
};

// The control as the transport bar shows it, and muted with the routing button next to it.
class Sheet : public juce::Component
{
public:
    explicit Sheet(IVolumeComponentHost& host) : plain(host, false), routed(host, true)
    {
        // Two rows of 28 pixels: the first ends at 5 + 28 = 33, the second at 37 + 28 = 65, which
        // leaves 5 below in the height of 70.
        setSize(240, 70);
        plain.setBounds(10, 5, 220, 28);
        routed.setBounds(10, 37, 220, 28);
        addAndMakeVisible(plain);
        addAndMakeVisible(routed);
    }
    void paint(juce::Graphics& g) override
    {
        // The fill covers the whole sheet, and the pixel count in the test relies on that.
        if (auto* theme = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel()))
            g.fillAll(theme->getTitlebarBackgroundColour());
    }

    VolumeComponent plain;
    VolumeComponent routed;
};

bool waitUntil(const std::function<bool()>& condition)
{
    // At most 2000 turns of 10 ms, about 20 seconds, so a condition that stays false fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && !condition(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return condition();
}

TEST(Screenshots, VolumeControlInBothThemes)
{
    VirtualAudio::reset();
    AudioDeviceDescription usb;
    usb.name = "USB Speakers";
    usb.transportType = kAudioDeviceTransportTypeUSB;
    const AudioObjectID device = VirtualAudio::addDevice(usb);
    Options::Volume(0.6f);
    OVLookAndFeel dark;
    OVLookAndFeelLight light;
    juce::LookAndFeel::setDefaultLookAndFeel(&dark);
    {
        OCGuiCallQueue gui;
        ReferenceCountedObjectPtr<BufferPoolHolder> pool(new BufferPoolHolder());
        ReferenceCountedObjectPtr<AudioMixerImpl> mixer =
            dynamic_cast<AudioMixerImpl*>(AudioMixer::New(gui, *pool).get());
        mixer->StartDevice();
        mixer->waitForManagerThread();
        Host host(gui, mixer.get());
        {
            Sheet sheet(host);
            sheet.setTopLeftPosition(40, 40);
            sheet.addToDesktop(0);
            sheet.setVisible(true);
            // Asks for the visibility check directly, so the assertion below need not wait for a
            // device notification.
            sheet.routed.updateAirplayButtonVisibility();
            ASSERT_TRUE(sheet.routed.getRoutingButton().isVisible());
            const auto shoot = [&](const char* state)
            {
                for (juce::LookAndFeel* theme :
                     { static_cast<juce::LookAndFeel*>(&dark), static_cast<juce::LookAndFeel*>(&light) })
                {
                    sheet.setLookAndFeel(theme);
                    const juce::Image shot = sheet.createComponentSnapshot(sheet.getLocalBounds(), true, 1.0f);
                    test::savePng(shot, juce::String("volume-") + (theme == &dark ? "dark" : "light") + state + ".png");
                    // At scale 1.0 the snapshot has 240 * 70 = 16800 pixels, and none of them may
                    // be left transparent.
                    EXPECT_EQ(test::countVisiblePixels(shot), 240 * 70);
                }
            };
            shoot("");
            // Both controls follow the one mixer.
            sheet.routed.buttonClicked(&sheet.routed.getVolumeButton());
            ASSERT_TRUE(waitUntil([&] { return sheet.plain.isShowingMuted() && sheet.routed.isShowingMuted(); }));
            shoot("-muted");
            sheet.setLookAndFeel(nullptr);
            sheet.removeFromDesktop();
        }
        // The manager thread is waited for before the flush, so that calls it posted run while the
        // queue and the mixer still exist.
        mixer->StopDevice();
        mixer->waitForManagerThread();
        gui.flush();
    }
    juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
    VirtualAudio::removeDevice(device);
    VirtualAudio::reset();
    Options::Close();
}

} // namespace
} // namespace oc
