// The output-routing pop-up on a real device manager over virtual output devices of several transports:
// the rows, the device in use, switching, a refused switch and the gain slider.
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_juceui/dialogs/oc_RoutingPanel.h"
#include "oc_juceui/dialogs/oc_RoutingPanelEntry.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeel.h"
#include "oc_juceui/general/oc_ShellScreens.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/providers/oc_VoteProvider.h"
#include "support/oc_FakeAudioMixer.h"
#include "support/oc_FakeOVCore.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// A fake mixer that hands out whatever device manager the fixture puts in. It does not own the
// manager, so the pointer must be cleared before the manager is destroyed. While it is null the
// panel has no devices to list.
class DeviceManagerMixer : public FakeAudioMixer
{
public:
    AudioDeviceManager* getDeviceManager() override { return manager; }
    AudioDeviceManager* manager = nullptr;
};

// Both accessors return the same mixer, so a manager set through the fixture is seen whichever of
// them the panel's code uses.
class RoutingCore : public FakeOVCore
{
public:
    IAudioMixer* getIMixer() override { return mixer.get(); }
    ReferenceCountedObjectPtr<IAudioMixer> getIMixerPtr() override { return ReferenceCountedObjectPtr<IAudioMixer>(mixer.get()); }
    ReferenceCountedObjectPtr<DeviceManagerMixer> mixer { new DeviceManagerMixer() };
};

// The volume is what the row's slider shows once the device is in use: a device made with 0.5 is
// expected to show 0.5 after the switch.
AudioDeviceDescription routingOutputDevice(const std::string& name, uint32_t transport, float volume)
{
    AudioDeviceDescription description;
    description.name = name;
    description.transportType = transport;
    description.virtualMasterVolume = volume;
    return description;
}

// The message boxes on the screen.
std::vector<juce::AlertWindow*> routingAlerts()
{
    // Collected anew on each call. The pointers should not be kept while the message loop runs, as
    // a box may be deleted then.
    std::vector<juce::AlertWindow*> alerts;
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::Desktop::getInstance().getComponent(i)))
            alerts.push_back(alert);
    return alerts;
}

// Sets up a core view over fake parts and a real device manager over virtual devices. A test calls
// devices first and open second, because the panel finds the manager through the mixer; skipping
// devices gives a panel without a manager.
class RoutingPanelTest : public ::testing::Test
{
protected:
    RoutingPanelTest()
    {
        // The virtual devices are shared by the whole process, so they are reset before and after
        // each test to keep one test's devices out of the next.
        VirtualAudio::reset();
        juce::LookAndFeel::setDefaultLookAndFeel(&theme);
        // The factory ignores the parts it is offered and returns the fixture's own core, so tests
        // can reach the mixer behind the view.
        coreView = std::make_unique<CoreView>(
            nullptr, [this](OCGuiCallQueue&, ReferenceCountedObjectPtr<BufferPoolHolder>, ReferenceCountedObjectPtr<LogProvider>,
                            ReferenceCountedObjectPtr<VoteProvider>, ReferenceCountedObjectPtr<IAudioMixer>)
            { return ReferenceCountedObjectPtr<IOVCore>(core.get()); });
    }

    ~RoutingPanelTest() override
    {
        // Open boxes are ended first and then waited for, since a box leaves the screen only once
        // the message loop has run.
        for (auto* alert : routingAlerts())
            alert->exitModalState(0);
        pumpUntil([] { return routingAlerts().empty(); });
        // The panel goes before the manager, because its rows work on the manager's current
        // device.
        if (panel != nullptr)
            panel->removeFromDesktop();
        panel.reset();
        // The mixer holds a plain pointer, so it is cleared before the manager it points to is
        // destroyed.
        core->mixer->manager = nullptr;
        if (manager != nullptr)
            manager->closeAudioDevice();
        manager.reset();
        // Calls still queued are delivered while the core view exists, and only then is it
        // destroyed.
        coreView->flush();
        coreView.reset();
        // The default look is a pointer to the theme member, which dies right after this
        // destructor body.
        juce::LookAndFeel::setDefaultLookAndFeel(nullptr);
        VirtualAudio::reset();
    }

    // The machine's own output becomes a built-in one, then the other devices come.
    void devices(const std::vector<AudioDeviceDescription>& others)
    {
        const uint32_t builtIn = kAudioDeviceTransportTypeBuiltIn;
        // A failed ASSERT in this helper leaves only the helper, not the test that called it.
        ASSERT_EQ(VirtualAudio::changeProperty(VirtualAudio::outputDevice(),
                                               { kAudioDevicePropertyTransportType, kAudioObjectPropertyScopeGlobal, 0 },
                                               sizeof(builtIn), &builtIn),
                  noErr);
        // The IDs keep the order of the descriptions, so the first ID belongs to the first device
        // passed in.
        for (const auto& description : others)
            added.push_back(VirtualAudio::addDevice(description));
        // The notices about the new devices are let through before the manager is created, so that
        // it starts with the complete set.
        VirtualAudio::waitForNotifications();
        manager = std::make_unique<AudioDeviceManager>();
        // No inputs and two output channels are asked for; an empty text means success, any other
        // is the error.
        ASSERT_EQ(manager->initialiseWithDefaultDevices(0, 2), "");
        ASSERT_NE(manager->getCurrentAudioDevice(), nullptr);
        // The value 0.25 differs from the volumes the tests give to added devices (0.4 to 0.7), so
        // a slider's value tells which device it was read from.
        manager->getCurrentAudioDevice()->setGain(0.25f);
        core->mixer->manager = manager.get();
    }

    RoutingPanel& open()
    {
        panel = std::make_unique<RoutingPanel>(*coreView);
        panel->setBounds(100, 100, 400, 120);
        panel->addToDesktop(juce::ComponentPeer::windowIsTemporary);
        panel->setVisible(true);
        // Row components appear only once the message loop has run, so this waits for the first
        // one. Without rows there is nothing to wait for and it returns at once.
        pumpUntil([&] { return panel->getNumRows() == 0 || entry(0) != nullptr; });
        return *panel;
    }

    // Gives null when the list has no component for the row, for instance for -1, so callers check
    // it or know that the row is there.
    RoutingPanelEntry* entry(int row)
    {
        return dynamic_cast<RoutingPanelEntry*>(panel->getList().getComponentForRowNumber(row));
    }

    std::string currentDevice()
    {
        AudioIODevice* device = manager->getCurrentAudioDevice();
        // The placeholder turns a device that is not open into a readable mismatch instead of a
        // crash.
        return device != nullptr ? device->getName() : std::string("<none>");
    }

    // What the rows show: name, toggle, slider visibility.
    std::vector<std::string> rowsShown()
    {
        std::vector<std::string> rows;
        for (int row = 0; row < panel->getNumRows(); ++row)
        {
            RoutingPanelEntry* shown = entry(row);
            if (shown == nullptr)
            {
                rows.push_back("<no row>");
                continue;
            }
            // A row in use reads like "Computer on slider", any other like "Headphones off".
            rows.push_back(shown->getToggle().getButtonText().toStdString() + (shown->getToggle().getToggleState() ? " on" : " off") +
                           (shown->getSlider().isVisible() ? " slider" : ""));
        }
        return rows;
    }

    void click(int row)
    {
        RoutingPanelEntry* shown = entry(row);
        ASSERT_NE(shown, nullptr);
        const bool before = shown->getToggle().getToggleState();
        shown->getToggle().triggerClick();
        // Ends when the toggle has changed or a box is up. A panel that sets the toggle back at
        // once may show neither, so the wait is short and running out of time is no failure.
        pumpUntil([&] { return shown->getToggle().getToggleState() != before || !routingAlerts().empty(); },
                  std::chrono::seconds(2));
        // The toggle can change before the switch and the refresh of the rows are through, so the
        // loop runs a little longer.
        pumpBriefly();
    }

    // Flushes the core view's queue, then tests the condition, then looks at the clock. The
    // condition is thus tested at least once, and one that becomes true during the last 5 ms slice
    // still counts.
    bool pumpUntil(const std::function<bool()>& holds, std::chrono::seconds timeout = std::chrono::seconds(20))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;)
        {
            coreView->flush();
            if (holds())
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
        }
    }

    void pumpBriefly()
    {
        // Runs the loop for about 10 x 5 = 50 ms. Unlike pumpUntil it does not flush the core
        // view's queue itself.
        for (int i = 0; i < 10; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }

    const std::string computer = Resources::Translate("Computer");
    OVLookAndFeel theme;
    ReferenceCountedObjectPtr<RoutingCore> core { new RoutingCore() };
    std::unique_ptr<CoreView> coreView;
    std::unique_ptr<AudioDeviceManager> manager;
    std::unique_ptr<RoutingPanel> panel;
    std::vector<AudioObjectID> added;
};

TEST_F(RoutingPanelTest, ListsEachOfferedDeviceInTheTypesOrderWithOnlyTheDeviceInUseOnAndWithItsGain)
{
    devices({ routingOutputDevice("USB Speakers", kAudioDeviceTransportTypeUSB, 0.5f),
              routingOutputDevice("Headphones", kAudioDeviceTransportTypeBluetooth, 0.6f),
              routingOutputDevice("Living Room", kAudioDeviceTransportTypeAirPlay, 0.7f) });
    ASSERT_EQ(currentDevice(), "Virtual Output");
    RoutingPanel& routing = open();
    // The expected order comes from the manager's own list and not from the order of adding, so
    // the test holds however the device type sorts its names.
    const auto names = manager->getCurrentDeviceTypeObject()->getDeviceNames(false);
    std::vector<std::string> expectedDevices;
    for (const auto& name : names)
        if (name != "Living Room")
            expectedDevices.push_back(name);
    ASSERT_EQ(routing.getOutputs().size(), expectedDevices.size()) << "no AirPlay row";
    for (size_t i = 0; i < expectedDevices.size(); ++i)
    {
        const auto& output = routing.getOutputs()[i];
        EXPECT_EQ(output.deviceName, expectedDevices[i]);
        // Only the label is replaced for the built-in output. deviceName keeps the real name,
        // which the tests use to find a device's row.
        EXPECT_EQ(output.name, output.deviceName == "Virtual Output" ? computer : output.deviceName);
        EXPECT_EQ(output.selected, output.deviceName == "Virtual Output") << output.deviceName;
    }
    int onRows = 0;
    for (int row = 0; row < routing.getNumRows(); ++row)
    {
        RoutingPanelEntry* shown = entry(row);
        ASSERT_NE(shown, nullptr);
        const bool inUse = routing.getOutputs()[static_cast<size_t>(row)].deviceName == "Virtual Output";
        EXPECT_EQ(shown->getToggle().getToggleState(), inUse);
        EXPECT_EQ(shown->getSlider().isVisible(), inUse);
        EXPECT_EQ(static_cast<int>(shown->getToggle().getProperties()["rowNumber"]), row);
        onRows += shown->getToggle().getToggleState() ? 1 : 0;
        if (inUse)
            EXPECT_NEAR(shown->getSlider().getValue(), 0.25, 0.001);
        // Toggle and slider share the row half and half: in a row 400 wide the toggle covers 4 to
        // 196 and the slider 204 to 396. A height of 22 with 4 above and below fills the row
        // height of 30.
        EXPECT_EQ(shown->getToggle().getBounds(), juce::Rectangle<int>(4, 4, shown->getWidth() / 2 - 8, 22));
        EXPECT_EQ(shown->getSlider().getBounds(),
                  juce::Rectangle<int>(shown->getWidth() / 2 + 4, 4, shown->getWidth() / 2 - 8, 22));
    }
    EXPECT_EQ(onRows, 1);
    EXPECT_EQ(routing.getList().getRowHeight(), 30);
}

TEST_F(RoutingPanelTest, SwitchingOnAndOffMovesTheManagerAndTheActiveBuiltInRowSwitchesNothing)
{
    devices({ routingOutputDevice("USB Speakers", kAudioDeviceTransportTypeUSB, 0.5f) });
    RoutingPanel& routing = open();
    // Searches by the real device name on each use, so it stays right if the rows are rebuilt in
    // between. The result -1 makes click fail on its null check.
    const auto rowOf = [&](const std::string& device)
    {
        for (size_t i = 0; i < routing.getOutputs().size(); ++i)
            if (routing.getOutputs()[i].deviceName == device)
                return static_cast<int>(i);
        return -1;
    };
    click(rowOf("USB Speakers"));
    EXPECT_EQ(currentDevice(), "USB Speakers");
    EXPECT_TRUE(routing.getOutputs()[static_cast<size_t>(rowOf("USB Speakers"))].selected);
    EXPECT_TRUE(entry(rowOf("USB Speakers"))->getSlider().isVisible());
    // The slider has to follow the new device's own 0.5 and not keep the 0.25 set on the first
    // one.
    EXPECT_NEAR(entry(rowOf("USB Speakers"))->getSlider().getValue(), 0.5, 0.001);
    EXPECT_FALSE(entry(rowOf("Virtual Output"))->getToggle().getToggleState());

    // Off again: back to the built-in output.
    click(rowOf("USB Speakers"));
    EXPECT_EQ(currentDevice(), "Virtual Output");
    EXPECT_TRUE(entry(rowOf("Virtual Output"))->getToggle().getToggleState());
    EXPECT_FALSE(entry(rowOf("USB Speakers"))->getToggle().getToggleState());

    // The active built-in row switched off stays the one in use, on.
    AudioIODevice* before = manager->getCurrentAudioDevice();
    click(rowOf("Virtual Output"));
    // The click itself turns the toggle off, so the test waits for the panel to turn it on again.
    pumpUntil([&] { return entry(rowOf("Virtual Output"))->getToggle().getToggleState(); }, std::chrono::seconds(5));
    EXPECT_EQ(manager->getCurrentAudioDevice(), before) << "the device was not reopened";
    EXPECT_TRUE(entry(rowOf("Virtual Output"))->getToggle().getToggleState());
    EXPECT_TRUE(routingAlerts().empty());
}

TEST_F(RoutingPanelTest, ARefusedSwitchShowsTheManagersErrorAndKeepsTheOldDeviceOn)
{
    devices({ routingOutputDevice("USB Speakers", kAudioDeviceTransportTypeUSB, 0.5f) });
    RoutingPanel& routing = open();
    int usbRow = -1;
    for (size_t i = 0; i < routing.getOutputs().size(); ++i)
        if (routing.getOutputs()[i].deviceName == "USB Speakers")
            usbRow = static_cast<int>(i);
    ASSERT_GE(usbRow, 0);
    // Unplugged after the pop-up opened: the manager cannot open it.
    VirtualAudio::removeDevice(added.front());
    added.clear();
    VirtualAudio::waitForNotifications();
    pumpBriefly();
    // Uses the row found before the device was removed, so the pop-up must still list it. The
    // helper click could return as soon as the toggle changes, so here the box alone is awaited.
    entry(usbRow)->getToggle().triggerClick();
    ASSERT_TRUE(pumpUntil([] { return !routingAlerts().empty(); })) << "an error box";
    juce::AlertWindow* alert = routingAlerts().front();
    // Its description is the title, then the manager's text.
    EXPECT_TRUE(alert->getDescription().startsWith(Resources::JuceTranslate("Error"))) << alert->getDescription();
    // A length above the title plus 2 means real text follows: with the title "Error" the
    // description needs at least 8 characters.
    EXPECT_GT(alert->getDescription().length(), Resources::JuceTranslate("Error").length() + 2);
    pumpBriefly();
    // After the refusal each row's flag must agree with the manager, so the refused device may not
    // stay marked.
    for (const auto& output : routing.getOutputs())
        EXPECT_EQ(output.selected, output.deviceName == currentDevice()) << output.deviceName;
    EXPECT_EQ(currentDevice(), "Virtual Output");
}

TEST_F(RoutingPanelTest, TheSliderSetsTheGainOfTheDeviceInUse)
{
    devices({});
    RoutingPanel& routing = open();
    ASSERT_EQ(rowsShown(), (std::vector<std::string> { computer + " on slider" })) << "only the built-in output";
    // The synchronous notification changes the gain within this call, so the next line can check
    // it without running the message loop.
    entry(0)->getSlider().setValue(0.8, juce::sendNotificationSync);
    EXPECT_NEAR(manager->getCurrentAudioDevice()->getGain(), 0.8f, 0.001f);
    // The outputs are a snapshot taken when the rows were read, so they still hold 0.25 until
    // refreshUI reads the device again.
    EXPECT_NEAR(routing.getOutputs()[0].volume, 0.25f, 0.001f) << "the rows keep what they read";
    routing.refreshUI();
    pumpBriefly();
    EXPECT_NEAR(entry(0)->getSlider().getValue(), 0.8, 0.001);
}

TEST_F(RoutingPanelTest, WithTwoBuiltInOutputsOnlyTheOneInUseIsOnAndTheOtherCanBeChosen)
{
    devices({ routingOutputDevice("HDMI Audio", kAudioDeviceTransportTypeBuiltIn, 0.4f) });
    RoutingPanel& routing = open();
    ASSERT_EQ(routing.getOutputs().size(), 2u);
    int other = -1;
    for (size_t i = 0; i < routing.getOutputs().size(); ++i)
    {
        // Both rows carry the same label, so only deviceName can tell them apart.
        EXPECT_EQ(routing.getOutputs()[i].name, computer);
        if (routing.getOutputs()[i].deviceName == "HDMI Audio")
            other = static_cast<int>(i);
    }
    ASSERT_GE(other, 0);
    EXPECT_FALSE(entry(other)->getToggle().getToggleState());
    // With exactly two rows, 1 - other is the remaining one: 0 gives 1 and 1 gives 0.
    EXPECT_TRUE(entry(1 - other)->getToggle().getToggleState());

    click(other);
    EXPECT_EQ(currentDevice(), "HDMI Audio");
    EXPECT_TRUE(entry(other)->getToggle().getToggleState());
    EXPECT_FALSE(entry(1 - other)->getToggle().getToggleState());
    EXPECT_NEAR(entry(other)->getSlider().getValue(), 0.4, 0.001);
}

TEST_F(RoutingPanelTest, WithoutADeviceManagerTheListStaysEmptyAndTheShellBuildsThePanel)
{
    // devices was not called, so the mixer hands out a null manager and the panel has to cope with
    // that.
    RoutingPanel& routing = open();
    EXPECT_EQ(routing.getNumRows(), 0);
    auto made = ShellScreens::get().createRoutingPanel(*coreView);
    // The cast proves that the shell returns this very panel type behind the pointer it hands out.
    EXPECT_NE(dynamic_cast<RoutingPanel*>(made.get()), nullptr);
}

} // namespace
} // namespace oc::test
