/*
 * Tests VolumeComponent against a real AudioMixerImpl on virtual audio hardware. The component is
 * given a CountingMixer, which records and forwards its calls, so a test can tell what the control
 * asked for from what the mixer reported back. A test that calls the real mixer directly bypasses
 * that record. Reports and device changes arrive through the GUI queue and the message loop, so
 * the tests pump until a condition holds before they check the outcome.
 */
#include "../buttons/oc_ButtonTestSupport.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_AudioMixerImpl.h"
#include "oc_core/audio/oc_IAudioSource.h"
#include "oc_core/audio/oc_IAudioStream2.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_juceui/controls/volume/oc_VolumeComponent.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_OVLookAndFeelLight.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace oc
{
namespace
{

// The real mixer, with the volume calls made on it written down on their way through.
class CountingMixer : public IAudioMixer
{
public:
    explicit CountingMixer(ReferenceCountedObjectPtr<IAudioMixer> mixer) : mixer(std::move(mixer)) {}

    // Records the request as the component made it, in call order; what the mixer makes of it
    // comes back later through its listeners.
    void SetVolume(float volume, bool mute) override
    {
        volumeCalls.emplace_back(volume, mute);
        mixer->SetVolume(volume, mute);
    }
    // This and the other commands that are not about volume share one counter, as the tests only
    // ask whether it stayed at 0.
    void SetPlay(bool play) override
    {
        ++otherCalls;
        mixer->SetPlay(play);
    }
    void setVolumeFadeFactor(float factor) override
    {
        ++otherCalls;
        mixer->setVolumeFadeFactor(factor);
    }
    void updateReplayGain(bool enabled, float preamp) override
    {
        ++otherCalls;
        mixer->updateReplayGain(enabled, preamp);
    }
    void SetCurrentSource(ReferenceCountedObjectPtr<IAudioSource> source, float fadeIn, float fadeOut,
                          bool play) override
    {
        ++otherCalls;
        mixer->SetCurrentSource(source, fadeIn, fadeOut, play);
    }
    void SetNextStream(ReferenceCountedObjectPtr<IAudioStream2> current,
                       ReferenceCountedObjectPtr<IAudioStream2> next) override
    {
        ++otherCalls;
        mixer->SetNextStream(current, next);
    }
    void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current, ReferenceCountedObjectPtr<ITrackRef> next,
                            float fadeIn, float fadeOut, bool play, int64_t position, float interval) override
    {
        ++otherCalls;
        mixer->setCurrentTrackRef(current, next, fadeIn, fadeOut, play, position, interval);
    }
    void setNextTrackRef(ReferenceCountedObjectPtr<ITrackRef> current,
                         ReferenceCountedObjectPtr<ITrackRef> next) override
    {
        ++otherCalls;
        mixer->setNextTrackRef(current, next);
    }
    void setPlayPos(ReferenceCountedObjectPtr<ITrackRef> trackRef, int64_t position) override
    {
        ++otherCalls;
        mixer->setPlayPos(trackRef, position);
    }
    void restartAudioDeviceManager() override
    {
        ++otherCalls;
        mixer->restartAudioDeviceManager();
    }
    void StartDevice() override
    {
        ++otherCalls;
        mixer->StartDevice();
    }
    void StopDevice() override
    {
        ++otherCalls;
        mixer->StopDevice();
    }
    void Disabled(bool disabled) override
    {
        ++otherCalls;
        mixer->Disabled(disabled);
    }
    // Queries and listener registration are forwarded uncounted, so they leave otherCalls at 0.
    // Listeners sit on the wrapped mixer itself, which is why a volume set there directly still
    // reaches the component.
    AudioDeviceManager* getDeviceManager() override { return mixer->getDeviceManager(); }
    std::string dumpDeviceInfo() override { return mixer->dumpDeviceInfo(); }
    void AddListener(IAudioMixerListener* listener, CallQueue* queue) override { mixer->AddListener(listener, queue); }
    void RemoveListener(IAudioMixerListener* listener) override { mixer->RemoveListener(listener); }

    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    std::vector<std::pair<float, bool>> volumeCalls;
    int otherCalls = 0;
};

class TestHost : public IVolumeComponentHost
{
public:
    TestHost(OCGuiCallQueue& gui, ReferenceCountedObjectPtr<IAudioMixer> mixer) : gui(gui), mixer(std::move(mixer)) {}

    OCGuiCallQueue& getGuiCallQueue() override { return gui; }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixer() override { return mixer; }
    std::unique_ptr<juce::Component> createRoutingPanel() override
    {
        auto panel = std::make_unique<juce::Component>("Routing");
        // Ownership passes to the caller on return, so lastPanel may be used only while whatever
        // took the panel keeps it alive.
        lastPanel = panel.get();
        ++panelsMade;
        return panel;
    }

    OCGuiCallQueue& gui;
    ReferenceCountedObjectPtr<IAudioMixer> mixer;
    juce::Component* lastPanel = nullptr;
    int panelsMade = 0;
};

// Counts the device manager's change messages.
class ChangeCounter : public ChangeListener
{
public:
    void changeListenerCallback(ChangeBroadcaster*) override { ++changes; }
    int changes = 0;
};

// Draws on a fixed 15 by 15 canvas, the size of the volume button, so that two drawables can be
// compared pixel by pixel.
juce::Image renderDrawable(const juce::Drawable& drawable)
{
    juce::Image image = test::blankImage(15, 15);
    juce::Graphics g(image);
    drawable.drawWithin(g, juce::Rectangle<float>(0.0f, 0.0f, 15.0f, 15.0f), juce::RectanglePlacement::centred, 1.0f);
    return image;
}

using SingleColourIcon = juce::Drawable* (OVIcons::*)(juce::Colour) const;

// Whether the button's normal image is the icon in the theme's normal title-bar colour.
bool showsIcon(juce::DrawableButton& button, SingleColourIcon icon, const OVLookAndFeelBase& theme)
{
    if (button.getNormalImage() == nullptr)
        return false;
    // The button fits its images to its size; the copy is drawn without that placement.
    std::unique_ptr<juce::Drawable> shown = button.getNormalImage()->createCopy();
    shown->setTransform({});
    // The member pointer picks the icon and the given theme its colour, so the right icon in
    // another colour does not match.
    std::unique_ptr<juce::Drawable> expected(
        (OVLookAndFeel::getIcons().*icon)(theme.getTitlebarButtonNormalFillColour()));
    return test::samePixels(renderDrawable(*shown), renderDrawable(*expected));
}

AudioDeviceDescription usbDevice()
{
    AudioDeviceDescription description;
    description.name = "USB Speakers";
    description.transportType = kAudioDeviceTransportTypeUSB;
    return description;
}

class VolumeComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VirtualAudio::reset();
        // The machine's own output is built in, so that only added devices count as other outputs.
        const uint32_t builtIn = kAudioDeviceTransportTypeBuiltIn;
        ASSERT_EQ(
            VirtualAudio::changeProperty(VirtualAudio::outputDevice(),
                                         { kAudioDevicePropertyTransportType, kAudioObjectPropertyScopeGlobal, 0 },
                                         sizeof(builtIn), &builtIn),
            noErr);
        // Stored before any component exists, so the slider of a component from make() starts at
        // 0.75.
        Options::Volume(0.75f);
        // The pointer returned by New lasts until the end of the statement, by which time real
        // holds a reference of its own.
        real = dynamic_cast<AudioMixerImpl*>(AudioMixer::New(gui, *pool).get());
        real->StartDevice();
        real->waitForManagerThread();
        // The component sees only this wrapper, while the fixture keeps real for the device
        // manager and for volume changes that must not be recorded.
        mixer = new CountingMixer(real.get());
        host = std::make_unique<TestHost>(gui, mixer.get());
        real->getDeviceManager()->addChangeListener(&changes);
    }

    void TearDown() override
    {
        // The component goes first because it was built on the host, and the host on the mixer and
        // the queue. The device is stopped while real is still held, and the queue is flushed once
        // the references are dropped, so calls still waiting in it run before the fixture's
        // members are destroyed.
        component.reset();
        real->getDeviceManager()->removeChangeListener(&changes);
        // Zero means that the test added no device, or that removeUsbDevice() has already taken it
        // away.
        if (added != 0)
            VirtualAudio::removeDevice(added);
        real->StopDevice();
        real->waitForManagerThread();
        host.reset();
        mixer = nullptr;
        real = nullptr;
        gui.flush();
        VirtualAudio::reset();
        Options::Close();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // The returned reference is good until component is reset or make() is called again. The
    // expected bounds in the tests rest on the size of 200 by 30.
    VolumeComponent& make(bool showRouting)
    {
        component = std::make_unique<VolumeComponent>(*host, showRouting);
        component->setSize(200, 30);
        return *component;
    }

    static bool waitUntil(const std::function<bool()>& condition)
    {
        // Tests before it pumps, so a condition that already holds costs no time. Otherwise it
        // gives up after 2000 turns of 10 ms, about 20 seconds, with one last try.
        for (int i = 0; i < 2000; ++i)
        {
            if (condition())
                return true;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        }
        return condition();
    }

    // Until the component has run its visibility check after the latest device change.
    bool waitForVisibilityCheck(int changesBefore)
    {
        // The count must be read before the device is added, or the change may already be in it
        // and the wait would run out. The flush happens only when the wait succeeded, and the
        // comma expression then yields true.
        return waitUntil([&] { return changes.changes > changesBefore && !component->isTimerRunning(); }) &&
               (gui.flush(), true);
    }

    void addUsbDevice()
    {
        added = VirtualAudio::addDevice(usbDevice());
        VirtualAudio::waitForNotifications();
    }

    void removeUsbDevice()
    {
        VirtualAudio::removeDevice(added);
        added = 0;
        VirtualAudio::waitForNotifications();
    }

    // Members are destroyed in reverse order, so the queue and the buffer pool outlive the mixers,
    // and the dark theme outlives the object that installs it.
    OVLookAndFeel dark;
    test::DefaultTheme theme { dark };
    OCGuiCallQueue gui;
    ReferenceCountedObjectPtr<BufferPoolHolder> pool { new BufferPoolHolder() };
    ReferenceCountedObjectPtr<AudioMixerImpl> real;
    ReferenceCountedObjectPtr<CountingMixer> mixer;
    std::unique_ptr<TestHost> host;
    ChangeCounter changes;
    AudioObjectID added = 0;
    std::unique_ptr<VolumeComponent> component;
};

TEST_F(VolumeComponentTest, StartsAtTheStoredVolumeWithoutTellingTheMixer)
{
    VolumeComponent& volume = make(true);
    EXPECT_DOUBLE_EQ(volume.getSlider().getValue(), 0.75);
    EXPECT_FLOAT_EQ(volume.getMasterVolume(), 0.75f);
    // Gives a late slider notification time to arrive; without this the empty call list below
    // would prove little.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    gui.flush();
    EXPECT_TRUE(mixer->volumeCalls.empty());
    EXPECT_EQ(mixer->otherCalls, 0);
    EXPECT_FLOAT_EQ(Options::Volume(), 0.75f);

    EXPECT_EQ(volume.getVolumeButton().getName(), "Volume");
    EXPECT_EQ(volume.getVolumeButton().getWidth(), 15);
    EXPECT_EQ(volume.getVolumeButton().getHeight(), 15);
    EXPECT_EQ(volume.getRoutingButton().getName(), "Airplay");
    EXPECT_FALSE(volume.getRoutingButton().isVisible());
    EXPECT_EQ(volume.getSlider().getTooltip(), "Change Volume");
    EXPECT_EQ(volume.getSlider().getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_TRUE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerIcon, dark));
    EXPECT_FALSE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerMutedIcon, dark));
    EXPECT_TRUE(showsIcon(volume.getRoutingButton(), &OVIcons::createAirplayIcon, dark));

    volume.resized();
    // The icon is centred in the height of 30: (30 - 15) / 2 = 7 in whole pixels. With the routing
    // button hidden the slider takes the rest of the width, 200 - 15 = 185, and keeps 4 pixels
    // free above and below, 30 - 8 = 22.
    EXPECT_EQ(volume.getVolumeButton().getBounds(), juce::Rectangle<int>(0, 7, 15, 15));
    EXPECT_EQ(volume.getSlider().getBounds(), juce::Rectangle<int>(15, 4, 185, 22));
}

TEST_F(VolumeComponentTest, TwoClicksMuteAndUnmuteAndTheIconFollowsOnlyTheMixer)
{
    VolumeComponent& volume = make(false);
    test::ShownWindow window(volume, 200, 30);

    volume.buttonClicked(&volume.getVolumeButton());
    ASSERT_EQ(mixer->volumeCalls.size(), 1u);
    // Muting sends the unchanged volume with the flag set, not a volume of zero, so the level is
    // still known when the mute is lifted.
    EXPECT_EQ(mixer->volumeCalls.back(), std::make_pair(0.75f, true));
    // The message loop has not run since the click, so the mixer's report is still to come and the
    // old icon must stay.
    EXPECT_FALSE(volume.isShowingMuted());
    EXPECT_TRUE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerIcon, dark));
    ASSERT_TRUE(waitUntil([&] { return volume.isShowingMuted(); }));
    EXPECT_TRUE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerMutedIcon, dark));

    // triggerClick() posts the click, unlike the direct buttonClicked() call above, so the second
    // mixer call has to be waited for.
    volume.getVolumeButton().triggerClick();
    ASSERT_TRUE(waitUntil([&] { return mixer->volumeCalls.size() == 2; }));
    EXPECT_EQ(mixer->volumeCalls.back(), std::make_pair(0.75f, false));
    ASSERT_TRUE(waitUntil([&] { return !volume.isShowingMuted(); }));
    EXPECT_TRUE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerIcon, dark));
    EXPECT_FLOAT_EQ(Options::Volume(), 0.75f);
}

TEST_F(VolumeComponentTest, MovingTheSliderWhileMutedKeepsTheMute)
{
    VolumeComponent& volume = make(false);
    volume.buttonClicked(&volume.getVolumeButton());
    ASSERT_TRUE(waitUntil([&] { return volume.isShowingMuted(); }));

    // With a synchronous notification the slider's listeners run inside setValue(), so the call is
    // recorded by the next line. It is the second one, after the mute.
    volume.getSlider().setValue(0.3, juce::sendNotificationSync);
    ASSERT_EQ(mixer->volumeCalls.size(), 2u);
    // 0.3 has no exact binary form and goes from double to float on the way, hence the tolerant
    // comparison. 0.5 and 0.75 are exact and can be compared as whole pairs.
    EXPECT_FLOAT_EQ(mixer->volumeCalls.back().first, 0.3f);
    EXPECT_TRUE(mixer->volumeCalls.back().second);
    EXPECT_FLOAT_EQ(Options::Volume(), 0.3f);
    // Leaves time for the mixer's report on the new volume, which must not clear the mute.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    gui.flush();
    EXPECT_TRUE(volume.isShowingMuted());
    EXPECT_NEAR(volume.getMasterVolume(), 0.3f, 1e-6);

    // A volume set from outside reaches the mixer and the setting too, after the notification.
    volume.setMasterVolume(0.5f);
    ASSERT_TRUE(waitUntil([&] { return mixer->volumeCalls.size() == 3; }));
    EXPECT_EQ(mixer->volumeCalls.back(), std::make_pair(0.5f, true));
    EXPECT_FLOAT_EQ(Options::Volume(), 0.5f);
}

TEST_F(VolumeComponentTest, TheMixersReportsMoveTheSliderWithoutCallingBack)
{
    VolumeComponent& volume = make(false);
    // Goes to the real mixer past the recorder, so an entry in volumeCalls could come only from
    // the component answering the report.
    real->SetVolume(0.2f, false);
    ASSERT_TRUE(waitUntil([&] { return std::abs(volume.getMasterVolume() - 0.2f) < 1e-6f; }));
    EXPECT_TRUE(mixer->volumeCalls.empty());
    // A report moves the slider but leaves the stored setting at 0.75; only the user's or the
    // caller's own changes are saved.
    EXPECT_FLOAT_EQ(Options::Volume(), 0.75f);
}

TEST_F(VolumeComponentTest, AnAddedUsbDeviceShowsTheRoutingButtonAndRemovingItHidesIt)
{
    VolumeComponent& volume = make(true);
    // The starting point: the built-in output alone does not bring up the button.
    volume.updateAirplayButtonVisibility();
    EXPECT_FALSE(volume.getRoutingButton().isVisible());

    addUsbDevice();
    ASSERT_TRUE(waitUntil([&] { return volume.getRoutingButton().isVisible(); }));
    // The button ends at 163 + 32 = 195, 5 pixels short of the right edge. The slider gives up the
    // button's width, 185 - 32 = 153, and gets it back when the button hides.
    EXPECT_EQ(volume.getRoutingButton().getBounds(), juce::Rectangle<int>(163, 4, 32, 22));
    EXPECT_EQ(volume.getSlider().getBounds(), juce::Rectangle<int>(15, 4, 153, 22));

    removeUsbDevice();
    ASSERT_TRUE(waitUntil([&] { return !volume.getRoutingButton().isVisible(); }));
    EXPECT_EQ(volume.getSlider().getBounds(), juce::Rectangle<int>(15, 4, 185, 22));
}

// Each case adds one device next to the built-in output, checks the button and removes the device
// again. An unknown transport is treated like a built-in one and does not bring up the button.
TEST_F(VolumeComponentTest, EveryTransportButTheBuiltInOnesCountsAsAnotherOutput)
{
    struct Case
    {
        uint32_t transport;
        bool shows;
    };
    const Case cases[] = { { kAudioDeviceTransportTypeBuiltIn, false },  { kAudioDeviceTransportTypeUnknown, false },
                           { kAudioDeviceTransportTypeBluetooth, true }, { kAudioDeviceTransportTypeAirPlay, true },
                           { kAudioDeviceTransportTypeHDMI, true },      { kAudioDeviceTransportTypeVirtual, true } };
    VolumeComponent& volume = make(true);
    for (const Case& c : cases)
    {
        AudioDeviceDescription description = usbDevice();
        description.transportType = c.transport;
        const AudioObjectID device = VirtualAudio::addDevice(description);
        VirtualAudio::waitForNotifications();
        // Two names are the built-in output and the new device; before both are listed the check
        // would judge an outdated list.
        ASSERT_TRUE(waitUntil(
            [&]
            {
                const auto names = real->getDeviceManager()->getCurrentDeviceTypeObject()->getDeviceNames(false);
                return names.size() == 2;
            }));
        // Run directly, the check is finished when the next line reads its result. Waiting could
        // not tell a button that stays hidden from one not yet checked.
        volume.updateAirplayButtonVisibility();
        EXPECT_EQ(volume.getRoutingButton().isVisible(), c.shows) << c.transport;
        VirtualAudio::removeDevice(device);
        VirtualAudio::waitForNotifications();
        // The next case must start from the built-in output alone, or this device could decide its
        // result.
        ASSERT_TRUE(waitUntil(
            [&] { return real->getDeviceManager()->getCurrentDeviceTypeObject()->getDeviceNames(false).size() == 1; }));
    }
}

TEST_F(VolumeComponentTest, WithoutShowRoutingTheButtonNeverShows)
{
    VolumeComponent& volume = make(false);
    // Read before the device is added, so that the wait below can only end on a change that came
    // afterwards.
    const int before = changes.changes;
    addUsbDevice();
    ASSERT_TRUE(waitForVisibilityCheck(before));
    EXPECT_FALSE(volume.getRoutingButton().isVisible());
    volume.updateAirplayButtonVisibility();
    EXPECT_FALSE(volume.getRoutingButton().isVisible());
}

TEST_F(VolumeComponentTest, TheRoutingButtonOpensTheChooserInACallOut)
{
    VolumeComponent& volume = make(true);
    test::ShownWindow window(volume, 200, 30);
    addUsbDevice();
    ASSERT_TRUE(waitUntil([&] { return volume.getRoutingButton().isVisible(); }));
    volume.buttonClicked(&volume.getRoutingButton());
    // The panel is made during the click itself, while the box that holds it is looked for on the
    // desktop with a wait.
    ASSERT_EQ(host->panelsMade, 1);
    juce::CallOutBox* box = nullptr;
    ASSERT_TRUE(waitUntil(
        [&]
        {
            for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
                if (auto* found = dynamic_cast<juce::CallOutBox*>(juce::Desktop::getInstance().getComponent(i)))
                    box = found;
            return box != nullptr;
        }));
    EXPECT_EQ(host->lastPanel->getParentComponent(), box);
    // TestHost makes the panel without a size, so 400 by 120 must have been set on the component's
    // side.
    EXPECT_EQ(host->lastPanel->getWidth(), 400);
    EXPECT_EQ(host->lastPanel->getHeight(), 120);
    box->dismiss();
    // The window that shows the control may stay on the desktop, hence one component is allowed.
    ASSERT_TRUE(waitUntil([&] { return juce::Desktop::getInstance().getNumComponents() <= 1; }));
}

TEST_F(VolumeComponentTest, AThemeChangeWhileMutedKeepsTheMutedIcon)
{
    VolumeComponent& volume = make(false);
    volume.buttonClicked(&volume.getVolumeButton());
    ASSERT_TRUE(waitUntil([&] { return volume.isShowingMuted(); }));
    OVLookAndFeelLight light;
    // The theme change is handled within the call, so the icons can be compared at once. The
    // pointer is cleared again below, before the local light theme is destroyed.
    volume.setLookAndFeel(&light);
    EXPECT_TRUE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerMutedIcon, light));
    EXPECT_FALSE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerIcon, light));
    EXPECT_TRUE(showsIcon(volume.getRoutingButton(), &OVIcons::createAirplayIcon, light));
    volume.setLookAndFeel(nullptr);
    // Without a theme of its own the component falls back to the dark default, and the muted icon
    // has to be redrawn in that colour.
    EXPECT_TRUE(showsIcon(volume.getVolumeButton(), &OVIcons::createLoudspeakerMutedIcon, dark));
}

// After the deletion a device change and a volume change are sent through the queue and the
// message loop. The test passes if they are delivered without reaching the deleted component.
TEST_F(VolumeComponentTest, ADeletedComponentHearsNoMoreDeviceChangesOrChecks)
{
    make(true);
    // A check already posted when the component goes finds nothing to run on.
    component->timerCallback();
    component.reset();
    gui.flush();

    const int before = changes.changes;
    addUsbDevice();
    // The fixture's own counter shows that the change really went out, so the silence of the
    // component means something.
    ASSERT_TRUE(waitUntil([&] { return changes.changes > before; }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    gui.flush();
    real->SetVolume(0.4f, true);
    real->waitForManagerThread();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    gui.flush();
}

} // namespace
} // namespace oc
