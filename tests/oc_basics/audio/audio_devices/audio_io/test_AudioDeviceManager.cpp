/*
 * Runs the device manager against a virtual audio layer whose devices the tests describe, add and
 * remove. A test opens a device through initialise or setAudioDeviceSetup and then compares the
 * device, the setup read back, the state text or the samples the layer captured. Where the number
 * of audio cycles matters, the device is put in manual mode and the test renders them itself.
 * Change notifications need the message loop to run, so tests that count them dispatch messages
 * first. The fixture takes the manager down before the virtual devices it uses.
 */
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"

#include "oc_basics/audio/audio_devices/native/oc_DeviceTestHelpers.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

namespace oc
{
namespace
{

using DeviceSetup = AudioDeviceManager::AudioDeviceSetup;
using test::channels;
using test::pumpMessagesUntil;
using test::RampCallback;

// The whole text is compared, so a change of wording in the manager has to be repeated here.
const std::string cantOpen =
    "Can't open the audio device!\n\nThis may be because another application is currently using the same device - "
    "if so, you should close any other applications and try again!";

// Describes a device with separate rates: 44100 becomes the range 44100 to 44100, so nothing
// between two listed rates is offered. The nominal rate is the one the device runs at before a
// manager opens it, and it is not added to the list by itself.
AudioDeviceDescription studio(std::vector<double> rates, double nominal, const std::string& name = "Studio")
{
    AudioDeviceDescription d;
    d.name = name;
    // Drops any ranges a new description starts with, so that the listed rates are the only ones.
    d.sampleRateRanges.clear();
    for (const double rate : rates)
        d.sampleRateRanges.push_back({ rate, rate });
    d.nominalSampleRate = nominal;
    return d;
}

// Tests compare the count before and after a step instead of expecting an exact number, since
// opening a device may already have caused notifications.
class ChangeCounter : public ChangeListener
{
public:
    void changeListenerCallback(ChangeBroadcaster*) override { ++changes; }
    int changes = 0; // on the message thread
};

// Writes the same value into every output sample.
class ConstantCallback : public AudioIODeviceCallback
{
public:
    explicit ConstantCallback(float v) : value(v) {}
    void audioDeviceIOCallback(const float**, int, float** outputs, int numOutputs, int numSamples) override
    {
        for (int c = 0; c < numOutputs; ++c)
            std::fill(outputs[c], outputs[c] + numSamples, value);
    }
    void audioDeviceAboutToStart(AudioIODevice*) override { ++calls; }
    void audioDeviceStopped() override { ++calls; }
    void audioDeviceError(const std::string&) override { ++calls; }
    const float value;
    // Start, stop and error share one counter, so 0 proves that the manager told a callback
    // nothing at all. Audio cycles are not counted.
    std::atomic<int> calls { 0 };
};

class AudioDeviceManagerTest : public ::testing::Test
{
protected:
    // The order matters: the manager still holds a device of the virtual layer, so it goes first,
    // then the layer is reset. The short run of the message loop at the end delivers what is still
    // queued, so that it does not reach the next test.
    void TearDown() override
    {
        manager.reset();
        VirtualAudio::reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    // The default output device offers 44100 and 48000 Hz and runs at 48000.
    AudioObjectID addDefaultStudio()
    {
        // The layer already lists a "Virtual Output" of its own, so the added device has to be
        // made the default explicitly.
        const AudioObjectID id = VirtualAudio::addDevice(studio({ 44100, 48000 }, 48000));
        VirtualAudio::setDefaultOutputDevice(id);
        return id;
    }

    // Returns a copy, so a test can alter one field and apply the rest unchanged.
    DeviceSetup currentSetup() const
    {
        DeviceSetup setup;
        manager->getAudioDeviceSetup(setup);
        return setup;
    }

    std::unique_ptr<AudioDeviceManager> manager = std::make_unique<AudioDeviceManager>();
};

// With no state text, no name and no wanted setup, the manager has to take everything from the
// system: the default output device, the rate it runs at and the device's own buffer size.
TEST_F(AudioDeviceManagerTest, StartsOnTheDefaultOutputAtItsCurrentRate)
{
    addDefaultStudio();
    // Asks for no input and two output channels. An empty result means success, any other text is
    // the error.
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    AudioIODevice* device = manager->getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getName(), "Studio");
    EXPECT_TRUE(device->isPlaying());
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(device->getCurrentBufferSizeSamples(), device->getDefaultBufferSize());
    EXPECT_EQ(device->getActiveOutputChannels(), channels({ 0, 1 }));
    EXPECT_TRUE(device->getActiveInputChannels().isZero());
    // Opening the default device is not a choice by the user, so there is no state to store.
    EXPECT_EQ(manager->createStateXml(), "");
    EXPECT_EQ(manager->getCurrentDeviceTypeObject()->getTypeName(), "CoreAudio");
    EXPECT_EQ(manager->getAvailableDeviceTypes().size(), 1);

    const DeviceSetup setup = currentSetup();
    EXPECT_EQ(setup.outputDeviceName, "Studio");
    EXPECT_EQ(setup.sampleRate, 48000.0);
    EXPECT_EQ(setup.bufferSize, device->getDefaultBufferSize());
    EXPECT_EQ(setup.outputChannels, channels({ 0, 1 }));
}

// Applying a setup equal to the current one must not interrupt playback: no stop, no notification
// and the same device object. A setup that differs in one field must do the opposite.
TEST_F(AudioDeviceManagerTest, ApplyingTheCurrentSetupAgainLeavesTheDeviceRunning)
{
    addDefaultStudio();
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    ChangeCounter counter;
    manager->addChangeListener(&counter);
    RampCallback ramp;
    manager->addAudioCallback(&ramp);
    // The device already runs when the callback is added, so the callback is told about the start
    // at once.
    EXPECT_EQ(ramp.aboutToStart.load(), 1);
    // Delivers the notifications left from opening the device, so that they are not counted
    // against the steps below.
    manager->dispatchPendingMessages();
    const int changes = counter.changes;
    AudioIODevice* device = manager->getCurrentAudioDevice();

    EXPECT_EQ(manager->setAudioDeviceSetup(currentSetup(), true), "");
    manager->dispatchPendingMessages();
    EXPECT_EQ(counter.changes, changes);
    EXPECT_EQ(ramp.stopped.load(), 0);
    EXPECT_EQ(manager->getCurrentAudioDevice(), device);
    EXPECT_TRUE(device->isPlaying());

    // A changed setup is a change.
    DeviceSetup other = currentSetup();
    // This has to differ from the default buffer size, otherwise the setup would be unchanged and
    // nothing would be rebuilt.
    other.bufferSize = 256;
    EXPECT_EQ(manager->setAudioDeviceSetup(other, false), "");
    manager->dispatchPendingMessages();
    EXPECT_GT(counter.changes, changes);
    EXPECT_EQ(ramp.stopped.load(), 1);
    EXPECT_EQ(manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples(), 256);
    manager->removeAudioCallback(&ramp);
    manager->removeChangeListener(&counter);
}

// A failed change does not fall back to the device that was open before: it leaves no device, and
// both names in the setup become empty. An unlisted name and a name in the wrong case or with
// extra spaces fail with different messages.
TEST_F(AudioDeviceManagerTest, NamesThatAreNotListedOrNotExactOpenNoDevice)
{
    addDefaultStudio();
    const struct
    {
        std::string name, expected;
    } cases[] = {
        { "Nowhere", "No such device: Nowhere" },
        { "studio", cantOpen },   // passes the listing check, but the type finds exact names only
        { " Studio ", cantOpen }, // likewise
        { "STUDIO", cantOpen },
    };
    for (const auto& c : cases)
    {
        // The case before left no device, so each round opens the default again and starts from a
        // valid setup.
        ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
        DeviceSetup setup = currentSetup();
        setup.outputDeviceName = c.name;
        EXPECT_EQ(manager->setAudioDeviceSetup(setup, false), c.expected) << c.name;
        EXPECT_EQ(manager->getCurrentAudioDevice(), nullptr) << c.name;
        EXPECT_EQ(currentSetup().outputDeviceName, "") << c.name;
        EXPECT_EQ(currentSetup().inputDeviceName, "") << c.name;
    }
}

// The wanted rate of 22050 is not offered in either case. At a nominal 96000, a standard rate, the
// device stays there. At a nominal 32000, which the hardware offers but the manager does not
// accept as standard, it goes to 44100, the lowest standard rate offered.
TEST_F(AudioDeviceManagerTest, AnUnofferedRateFallsBackToTheCurrentOrTheLowestStandardRate)
{
    const struct
    {
        double nominal, expected;
    } cases[] = { { 96000, 96000 }, { 32000, 44100 } };
    for (const auto& c : cases)
    {
        AudioDeviceDescription d = studio({ 44100, 48000, 96000 }, c.nominal, "Wide");
        d.sampleRateRanges.push_back({ c.nominal, c.nominal }); // offered by the hardware, not a standard rate
        VirtualAudio::setDefaultOutputDevice(VirtualAudio::addDevice(d));
        manager = std::make_unique<AudioDeviceManager>();
        DeviceSetup wanted;
        wanted.outputDeviceName = "Wide";
        wanted.sampleRate = 22050;
        EXPECT_EQ(manager->initialise(0, 2, "", false, "", &wanted), "");
        ASSERT_NE(manager->getCurrentAudioDevice(), nullptr);
        EXPECT_EQ(manager->getCurrentAudioDevice()->getCurrentSampleRate(), c.expected) << c.nominal;
        EXPECT_EQ(currentSetup().sampleRate, c.expected);
        // The manager goes before the devices, as in TearDown, and the next round makes a new one.
        manager.reset();
        VirtualAudio::reset();
    }
}

// The text grows with the choices: first empty, then with the rate alone, then with buffer size
// and channels as well. A buffer size left at the device's default is not written.
TEST_F(AudioDeviceManagerTest, TheStateTextOfAChosenDeviceHoldsOnlyWhatDiffersFromTheDefaults)
{
    addDefaultStudio();
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    ASSERT_EQ(manager->setAudioDeviceSetup(currentSetup(), true), ""); // unchanged: nothing rebuilt
    EXPECT_EQ(manager->createStateXml(), "");

    DeviceSetup setup = currentSetup();
    setup.sampleRate = 44100;
    ASSERT_EQ(manager->setAudioDeviceSetup(setup, true), "");
    EXPECT_EQ(manager->createStateXml(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<DEVICESETUP deviceType=\"CoreAudio\" audioOutputDeviceName=\"Studio\" audioInputDeviceName=\"\" "
              "audioDeviceRate=\"44100\"/>\n\n");

    setup = currentSetup();
    setup.bufferSize = 256;
    setup.useDefaultOutputChannels = false;
    // Channel 1 alone is bit 1 of the mask, which has the value 2, hence audioDeviceOutChans="2"
    // in the text below.
    setup.outputChannels = channels({ 1 });
    ASSERT_EQ(manager->setAudioDeviceSetup(setup, true), "");
    EXPECT_EQ(manager->createStateXml(),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<DEVICESETUP deviceType=\"CoreAudio\" audioOutputDeviceName=\"Studio\" audioInputDeviceName=\"\" "
              "audioDeviceRate=\"44100\" audioDeviceBufferSize=\"256\" audioDeviceOutChans=\"2\"/>\n\n");

    manager->closeAudioDevice(); // keeps the text
    EXPECT_EQ(manager->getCurrentAudioDevice(), nullptr);
    EXPECT_NE(manager->createStateXml(), "");
    // Channel 1 alone shows that the last setup was restored, since opening with defaults would
    // give channels 0 and 1.
    manager->restartLastAudioDevice();
    ASSERT_NE(manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(manager->getCurrentAudioDevice()->getActiveOutputChannels(), channels({ 1 }));
}

// The name holds a double quote, an apostrophe, an ampersand and angle brackets, so it survives
// only if it is escaped on writing and unescaped on reading.
TEST_F(AudioDeviceManagerTest, AStateTextReopensTheSameDeviceInANewManager)
{
    const std::string name = "Q\"uote's & <Angle>";
    // The device is not made the default, so the second manager can find it only through the state
    // text.
    VirtualAudio::addDevice(studio({ 44100, 48000 }, 44100, name));
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    DeviceSetup setup = currentSetup();
    setup.outputDeviceName = name;
    setup.sampleRate = 48000;
    setup.bufferSize = 128;
    setup.useDefaultOutputChannels = false;
    setup.outputChannels = channels({ 0 });
    ASSERT_EQ(manager->setAudioDeviceSetup(setup, true), "");
    const std::string state = manager->createStateXml();
    manager->closeAudioDevice();

    AudioDeviceManager second;
    // Falling back to the default is switched off, so that a text that fails to open its device
    // shows up as an error.
    ASSERT_EQ(second.initialise(0, 2, state, false, "", nullptr), "");
    AudioIODevice* device = second.getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getName(), name);
    EXPECT_EQ(device->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ(device->getCurrentBufferSizeSamples(), 128);
    EXPECT_EQ(device->getActiveOutputChannels(), channels({ 0 }));
    // Reading and writing again gives the same text, so repeated saving does not alter it.
    EXPECT_EQ(second.createStateXml(), state);
}

// When both name attributes are present, audioDeviceName wins over audioOutputDeviceName. An
// unknown device type does not prevent opening, and neither do malformed numbers.
TEST_F(AudioDeviceManagerTest, TheOldSingleDeviceNameIsRead)
{
    addDefaultStudio();
    VirtualAudio::addDevice(studio({ 44100 }, 44100, "Other"));
    const std::string state = "<DEVICESETUP deviceType=\"Unknown\" audioOutputDeviceName=\"Studio\" "
                              "audioDeviceName=\"Other\" audioDeviceRate=\"44100x\" audioDeviceOutChans=\"junk\"/>";
    ASSERT_EQ(manager->initialise(0, 2, state, false, "", nullptr), "");
    ASSERT_NE(manager->getCurrentAudioDevice(), nullptr);
    EXPECT_EQ(manager->getCurrentAudioDevice()->getName(), "Other");
    EXPECT_EQ(manager->getCurrentAudioDeviceType(), "CoreAudio"); // the type that lists the name
    EXPECT_EQ(manager->getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);
    EXPECT_TRUE(manager->getCurrentAudioDevice()->getActiveOutputChannels().isZero()); // "junk" reads as 0
}

// One text is no XML at all, the other breaks off inside an attribute. With the fallback allowed,
// the error is dropped and the default opens; without it, the error is returned and no device
// opens.
TEST_F(AudioDeviceManagerTest, AStateTextThatIsNoXmlOpensTheDefaultOnlyWhenAskedTo)
{
    addDefaultStudio();
    for (const std::string state : { "not xml at all", "<DEVICESETUP audioDeviceRate=\"1" })
    {
        manager = std::make_unique<AudioDeviceManager>();
        EXPECT_EQ(manager->initialise(0, 2, state, true, "", nullptr), "") << state;
        ASSERT_NE(manager->getCurrentAudioDevice(), nullptr) << state;
        EXPECT_EQ(manager->getCurrentAudioDevice()->getName(), "Studio");

        // A new manager, so that the device opened by the call above cannot be mistaken for a
        // result of this one.
        manager = std::make_unique<AudioDeviceManager>();
        EXPECT_NE(manager->initialise(0, 2, state, false, "", nullptr), "") << state;
        EXPECT_EQ(manager->getCurrentAudioDevice(), nullptr) << state;
    }
    EXPECT_EQ(manager->initialise(0, 2, "no", false, "", nullptr), "expected <");
}

// Well-formed XML with another root element is not an error, so the result is empty. It does not
// lead to the default device either, although the fallback is allowed here, unlike with text that
// cannot be parsed.
TEST_F(AudioDeviceManagerTest, AStateTextWithoutTheElementOpensNoDevice)
{
    addDefaultStudio();
    EXPECT_EQ(
        manager->initialise(0, 2, "<?xml version=\"1.0\"?>\n<OTHER audioDeviceName=\"Studio\"/>", true, "", nullptr),
        "");
    EXPECT_EQ(manager->getCurrentAudioDevice(), nullptr);
}

// The ramp counts up by one per sample and the constant adds 1000 to each, so any callback that is
// left out, doubled or run out of step shows in the captured values.
TEST_F(AudioDeviceManagerTest, TwoCallbacksAreSummedAndRemovingOneNeverAddedCallsNothing)
{
    const AudioObjectID id = addDefaultStudio();
    // In manual mode cycles run only when render is called, so the number of samples is known
    // exactly.
    VirtualAudio::setManualMode(id, true);
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    RampCallback ramp;
    ConstantCallback constant(1000.0f), stranger(0.0f);
    manager->addAudioCallback(&ramp);
    manager->addAudioCallback(&constant);
    manager->addAudioCallback(&constant); // once only
    EXPECT_EQ(constant.calls.load(), 1);  // about to start
    manager->removeAudioCallback(&stranger);
    manager->removeAudioCallback(nullptr);
    EXPECT_EQ(stranger.calls.load(), 0);

    ASSERT_EQ(VirtualAudio::render(id, 2), 2);
    const auto captured = VirtualAudio::captured(id);
    ASSERT_EQ(captured.size(), 1u);
    // Two cycles of one buffer each. The capture interleaves two channels, so it holds twice as
    // many samples as frames.
    const size_t frames = static_cast<size_t>(manager->getCurrentAudioDevice()->getCurrentBufferSizeSamples()) * 2;
    ASSERT_EQ(captured[0].size(), frames * 2);
    // The first sample is 1 + 1000 = 1001, the second 1002. With the constant added twice, the
    // first would be 2001.
    for (size_t i = 0; i < frames * 2; ++i)
        ASSERT_EQ(captured[0][i], static_cast<float>(i + 1) + 1000.0f) << i;

    manager->removeAudioCallback(&constant);
    EXPECT_EQ(constant.calls.load(), 2); // stopped
    VirtualAudio::clearCapture(id);
    VirtualAudio::render(id, 1);
    // The ramp goes on where it stopped: with a buffer of 512 frames, two cycles used up the
    // values 1 to 2048, so the next is 2049.
    EXPECT_EQ(VirtualAudio::captured(id)[0][0], static_cast<float>(frames * 2 + 1));

    manager->removeAudioCallback(&ramp);
    VirtualAudio::clearCapture(id);
    VirtualAudio::render(id, 1); // no callback: silence
    const auto silence = VirtualAudio::captured(id);
    for (const float s : silence[0])
        ASSERT_EQ(s, 0.0f);
}

// The checks that nothing plays wait a while: a fixed time, but only a wrong result can fail them.
TEST_F(AudioDeviceManagerTest, WithoutACallbackTheDeviceSleepsAndTheFirstBufferAfterwardsIsTheCallbacks)
{
    // Manual mode stays off here, because the test is about whether the device runs cycles by
    // itself.
    const AudioObjectID id = addDefaultStudio();
    // Clears the capture after a first wait and then listens for a second one. An empty capture
    // means that no cycle ran at all; a device playing silence would still leave samples.
    const auto nothingPlays = [&]
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // a cycle under way at the hint ends
        VirtualAudio::clearCapture(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto captured = VirtualAudio::captured(id);
        return captured.empty() || captured[0].empty();
    };
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    AudioIODevice* device = manager->getCurrentAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(nothingPlays());
    EXPECT_TRUE(device->isPlaying()) << "an idle device is still started";

    RampCallback ramp;
    manager->addAudioCallback(&ramp);
    ASSERT_TRUE(VirtualAudio::waitForCapturedFrames(id, 2048, 20000));
    const auto played = VirtualAudio::captured(id)[0];
    // The ramp has to start at 1 in the very first captured sample, so not even one silent buffer
    // may come before it. The 2048 frames are 4096 samples in stereo.
    for (size_t i = 0; i < 2048 * 2; ++i)
        ASSERT_EQ(played[i], static_cast<float>(i + 1)) << i;

    manager->removeAudioCallback(&ramp);
    EXPECT_TRUE(nothingPlays());
    // The test sound needs no callback.
    manager->playTestSound();
    // At 48000 Hz these 9600 frames are 0.2 seconds. The capture was empty just before, so a
    // sample above zero can come only from the test sound.
    ASSERT_TRUE(VirtualAudio::waitForCapturedFrames(id, 9600, 20000));
    const auto tone = VirtualAudio::captured(id)[0];
    EXPECT_GT(*std::max_element(tone.begin(), tone.end()), 0.0f);
}

// The device runs at 44100 and 48000 is wanted, so opening it needs the rate change that it
// refuses. The error reaches the caller, the names are emptied, but the wanted rate and buffer
// size stay in the setup.
TEST_F(AudioDeviceManagerTest, ADeviceThatRefusesTheRateLeavesNoDeviceAndEmptyNames)
{
    AudioDeviceDescription d = studio({ 44100, 48000 }, 44100);
    d.refusesSampleRate = true;
    VirtualAudio::setDefaultOutputDevice(VirtualAudio::addDevice(d));
    DeviceSetup wanted;
    wanted.outputDeviceName = "Studio";
    wanted.sampleRate = 48000;
    wanted.bufferSize = 256;
    EXPECT_EQ(manager->initialise(0, 2, "", false, "", &wanted), "Couldn't change sample rate");
    EXPECT_EQ(manager->getCurrentAudioDevice(), nullptr);
    const DeviceSetup after = currentSetup();
    EXPECT_EQ(after.outputDeviceName, "");
    EXPECT_EQ(after.sampleRate, 48000.0);
    EXPECT_EQ(after.bufferSize, 256);
}

// A device added or removed elsewhere in the system has to reach the listeners and the list of
// names, while the device in use stays open.
TEST_F(AudioDeviceManagerTest, DeviceListChangesReachTheChangeListeners)
{
    addDefaultStudio();
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    ChangeCounter counter;
    manager->addChangeListener(&counter);
    manager->dispatchPendingMessages();
    const int changes = counter.changes;
    const AudioObjectID added = VirtualAudio::addDevice(studio({ 44100 }, 44100, "Headphones"));
    VirtualAudio::waitForNotifications();
    // The layer's notification only leads to a queued message; the counter moves once the message
    // loop has run.
    EXPECT_TRUE(pumpMessagesUntil([&] { return counter.changes > changes; }));
    EXPECT_EQ(manager->getCurrentDeviceTypeObject()->getDeviceNames(false),
              (std::vector<std::string> { "Virtual Output", "Studio", "Headphones" }));
    VirtualAudio::removeDevice(added);
    VirtualAudio::waitForNotifications();
    // No messages are pumped after the removal, so the list of names has to be up to date without
    // the message loop.
    EXPECT_EQ(manager->getCurrentDeviceTypeObject()->getDeviceNames(false).size(), 2u);
    EXPECT_EQ(manager->getCurrentAudioDevice()->getName(), "Studio");
    manager->removeChangeListener(&counter);
}

TEST_F(AudioDeviceManagerTest, TestSoundIsAddedAndLoadIsMeasured)
{
    const AudioObjectID id = addDefaultStudio();
    VirtualAudio::setManualMode(id, true);
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    manager->playTestSound();
    VirtualAudio::render(id, 200); // longer than the one-second tone
    const auto captured = VirtualAudio::captured(id)[0];
    // At 48000 Hz in stereo, one second is 96000 samples. The capture has to be longer, or the
    // check for silence after the tone would test nothing.
    ASSERT_GT(captured.size(), 2u * 48000u);
    float peak = 0;
    for (size_t i = 0; i < 2u * 48000u; ++i)
        peak = std::max(peak, std::abs(captured[i]));
    // The two limits fix the loudness: the peak lies above 0.4 and does not exceed 0.5.
    EXPECT_GT(peak, 0.4f);
    EXPECT_LE(peak, 0.5f);
    // After exactly one second the output has to be exactly zero, with no remainder of the tone.
    for (size_t i = 2u * 48000u; i < captured.size(); ++i)
        ASSERT_EQ(captured[i], 0.0f);
    EXPECT_GE(manager->getCpuUsage(), 0.0);
    EXPECT_LE(manager->getCpuUsage(), 1.0);
    // The device was opened without input channels, so there is no level to measure.
    EXPECT_EQ(manager->getCurrentInputLevel(), 0.0);
}

// One thread applies setups while another reads the setup, the names and the device, and the layer adds and
// removes devices; the message thread meanwhile runs the devices' restarts.
TEST_F(AudioDeviceManagerTest, SetupsReadsAndDeviceChangesMayOverlap)
{
    addDefaultStudio();
    ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    RampCallback ramp;
    manager->addAudioCallback(&ramp);
    std::atomic<bool> done { false };
    std::thread applier(
        [&]
        {
            for (int i = 0; i < 40; ++i)
            {
                DeviceSetup setup = currentSetup();
                // The three remainders vary independently: round 0 takes "Virtual Output" with 256
                // samples as a chosen device, round 1 "Studio" with 512, round 3 "Virtual Output"
                // with 512.
                setup.outputDeviceName = i % 3 == 0 ? "Virtual Output" : "Studio";
                setup.bufferSize = i % 2 == 0 ? 256 : 512;
                manager->setAudioDeviceSetup(setup, i % 4 == 0);
            }
            done = true;
        });
    std::thread reader(
        [&]
        {
            while (!done.load())
            {
                DeviceSetup setup;
                manager->getAudioDeviceSetup(setup);
                // The lock is held while the type and device pointers are used, because the
                // applier may replace the device at any moment and leave them dangling.
                std::lock_guard<RecursiveMutex> guard(manager->getAudioSetupLock());
                if (AudioIODeviceType* type = manager->getCurrentDeviceTypeObject())
                    type->getDeviceNames(false);
                if (AudioIODevice* device = manager->getCurrentAudioDevice())
                    device->getCurrentSampleRate();
                manager->createStateXml();
            }
        });
    // Runs on the test's own thread, which has to keep the message loop going while the setups
    // change. The limit of 200 rounds ends the adding and removing even if the applier takes
    // longer.
    for (int i = 0; !done.load() && i < 200; ++i)
    {
        const AudioObjectID flicker = VirtualAudio::addDevice(studio({ 44100 }, 44100, "Flicker"));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
        VirtualAudio::removeDevice(flicker);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(2);
    }
    applier.join();
    // The reader ends only after the applier has set done, which it does after its last round.
    reader.join();
    VirtualAudio::waitForNotifications();
    manager->removeAudioCallback(&ramp);
    // The last round, 39, is divisible by 3 and so asks for "Virtual Output", which the test never
    // removes; a device therefore has to be open at the end.
    EXPECT_NE(manager->getCurrentAudioDevice(), nullptr);
}

} // namespace
} // namespace oc
