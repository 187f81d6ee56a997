/*
 * Tests the parts of the audio device interfaces that need no hardware: what the device base class
 * answers when a subclass fills in only the required functions, how a device type keeps and calls
 * its listeners, and which platform factories give null. The stub classes return fixed values, so
 * what the tests check comes from the base classes. Listeners append a number to a vector owned by
 * the test, so one comparison shows both who was called and in what order.
 */
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODeviceType.h"

#include <gtest/gtest.h>

#include <memory>

namespace oc
{
namespace
{

// Overrides only what the interface leaves pure.
class BareDevice : public AudioIODevice
{
public:
    BareDevice() : AudioIODevice("Bare", "Test") {}
    std::vector<std::string> getOutputChannelNames() override { return {}; }
    std::vector<std::string> getInputChannelNames() override { return {}; }
    Array<double> getAvailableSampleRates() override { return {}; }
    Array<int> getAvailableBufferSizes() override { return {}; }
    int getDefaultBufferSize() override { return 0; }
    std::string open(const BigInteger&, const BigInteger&, double, int) override { return {}; }
    void close() override {}
    bool isOpen() override { return false; }
    void start(AudioIODeviceCallback*) override {}
    void stop() override {}
    bool isPlaying() override { return false; }
    std::string getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return 0; }
    double getCurrentSampleRate() override { return 0; }
    int getCurrentBitDepth() override { return 0; }
    BigInteger getActiveOutputChannels() const override { return {}; }
    BigInteger getActiveInputChannels() const override { return {}; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }
};

// Leaves adding, removing and calling listeners to the base class, which is what the listener
// tests exercise.
class EmptyType : public AudioIODeviceType
{
public:
    EmptyType() : AudioIODeviceType("Test") {}
    void scanForDevices() override {}
    std::vector<std::string> getDeviceNames(bool) const override { return {}; }
    int getDefaultDeviceIndex(bool) const override { return 0; }
    int getIndexOfDevice(AudioIODevice*, bool) const override { return -1; }
    bool hasSeparateInputsAndOutputs() const override { return true; }
    AudioIODevice* createDevice(const std::string&, const std::string&) override { return nullptr; }
};

// Holds only a reference to the vector, so the vector must outlive the listener.
class OrderListener : public AudioIODeviceType::Listener
{
public:
    OrderListener(std::vector<int>& calls, int id) : calls(calls), id(id) {}
    void audioDeviceListChanged() override { calls.push_back(id); }

private:
    std::vector<int>& calls;
    int id;
};

TEST(AudioIODevice, BareDeviceAnswersTheBaseDefaults)
{
    BareDevice device;
    EXPECT_EQ(device.getName(), "Bare");
    EXPECT_EQ(device.getTypeName(), "Test");
    EXPECT_EQ(device.getTransportType(), 0u);
    Array<uint32_t> ids;
    std::vector<std::string> names;
    device.getDataSourceIDs(false, ids, names);
    device.getDataSourceIDs(true, ids, names);
    EXPECT_TRUE(ids.isEmpty());
    EXPECT_TRUE(names.empty());
    device.selectDataSourcesForOutput({ 1, 2 });
    EXPECT_FALSE(device.isDataSourceActive(1));
    EXPECT_EQ(device.getTransportTypeName(), "");
    EXPECT_EQ(device.getGain(), 0.0f);
    // The base class accepts a gain without keeping it: setGain answers true, yet getGain still
    // gives 0 afterwards.
    EXPECT_TRUE(device.setGain(0.5f));
    EXPECT_EQ(device.getGain(), 0.0f);
    EXPECT_FALSE(device.hasControlPanel());
    EXPECT_FALSE(device.showControlPanel());
    EXPECT_FALSE(device.setAudioPreprocessingEnabled(true));
}

TEST(AudioIODeviceType, ListenerAddedTwiceIsCalledOnceAndTheLastAddedFirst)
{
    std::vector<int> calls;
    OrderListener a(calls, 1), b(calls, 2), c(calls, 3);
    EmptyType type;
    type.addListener(&a);
    type.addListener(&b);
    // The repeated add neither makes a second entry nor moves the first. Had it moved a behind b,
    // the calls would come as 3, 1, 2 instead of 3, 2, 1.
    type.addListener(&a);
    type.addListener(nullptr);
    type.addListener(&c);
    type.callDeviceChangeListeners();
    EXPECT_EQ(calls, (std::vector<int> { 3, 2, 1 }));
    calls.clear();
    type.removeListener(&b);
    // Removing a listener that is no longer in the list must leave the others registered.
    type.removeListener(&b);
    type.callDeviceChangeListeners();
    EXPECT_EQ(calls, (std::vector<int> { 3, 1 }));
}

TEST(AudioIODeviceType, ListenerRemovingItselfDoesNotDisturbTheOthers)
{
    std::vector<int> calls;
    EmptyType type;
    struct SelfRemoving : AudioIODeviceType::Listener
    {
        EmptyType* type = nullptr;
        std::vector<int>* calls = nullptr;
        void audioDeviceListChanged() override
        {
            calls->push_back(9);
            type->removeListener(this);
        }
    } self;
    // Both pointers must be set before the first change call, as the callback uses them without a
    // null check.
    self.type = &type;
    self.calls = &calls;
    OrderListener first(calls, 1);
    type.addListener(&first);
    // Added last, so called first: it removes itself while the other listener is still waiting for
    // its call. The first round gives 9, 1 and the second only 1.
    type.addListener(&self);
    type.callDeviceChangeListeners();
    type.callDeviceChangeListeners();
    EXPECT_EQ(calls, (std::vector<int> { 9, 1, 1 }));
}

TEST(AudioIODeviceType, OtherPlatformsTypesDoNotExist)
{
    // Callers have to expect null from these factories; for WASAPI that holds with either value of
    // the flag.
    EXPECT_EQ(AudioIODeviceType::createAudioIODeviceType_WASAPI(false), nullptr);
    EXPECT_EQ(AudioIODeviceType::createAudioIODeviceType_WASAPI(true), nullptr);
    EXPECT_EQ(AudioIODeviceType::createAudioIODeviceType_iOSAudio(), nullptr);
    EXPECT_EQ(AudioIODeviceType::createAudioIODeviceType_OpenSLES(), nullptr);
    EXPECT_EQ(AudioIODeviceType::createAudioIODeviceType_Android(), nullptr);
}

} // namespace
} // namespace oc
