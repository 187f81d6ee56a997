#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_CallbackGate.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODeviceType.h"
#include "oc_basics/containers/oc_BigInteger.h"
#include "oc_basics/containers/oc_OwnedArray.h"
#include "oc_basics/events/oc_ChangeBroadcaster.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace juce
{
template <typename Type> class AudioBuffer;
class MidiInput;
class MidiInputCallback;
class MidiMessage;
} // namespace juce

namespace oc
{

// The one way to an audio output device: keeps the device types, the current setup and the open device,
// dispatches the device's callbacks to the registered ones and keeps the "DEVICESETUP" state text of the
// user's choice. Sends a change message when the setup, a device list or the device's running state changes.
//
// Every setup and device operation holds the setup lock (getAudioSetupLock()); other threads use the objects
// that getCurrentAudioDevice() and getCurrentDeviceTypeObject() return only while holding it. The I/O dispatch
// never takes it, nor any other lock: it reads the callbacks through a callback gate, and adding or removing
// one waits (outside the audio callback lock) until a dispatch that may still call the old set has ended.
// Lock order: setup lock, device lock, callback notification lock, the device's callback lock, audio callback
// lock.
class AudioDeviceManager : public ChangeBroadcaster
{
public:
    struct AudioDeviceSetup
    {
        std::string outputDeviceName;
        std::string inputDeviceName;
        double sampleRate = 0;
        int bufferSize = 0;
        BigInteger inputChannels;
        bool useDefaultInputChannels = true;
        BigInteger outputChannels;
        bool useDefaultOutputChannels = true;

        bool operator==(const AudioDeviceSetup& other) const;
        bool operator!=(const AudioDeviceSetup& other) const { return !(*this == other); }
    };

    struct MidiCallbackInfo
    {
        std::string deviceName; // empty: any device
        juce::MidiInputCallback* callback = nullptr;
    };

    class CallbackHandler;

    AudioDeviceManager();
    ~AudioDeviceManager() override;

    AudioDeviceManager(const AudioDeviceManager&) = delete;
    AudioDeviceManager& operator=(const AudioDeviceManager&) = delete;

    // Errors are returned as texts, empty meaning success.
    std::string initialise(int numInputChannelsNeeded, int numOutputChannelsNeeded, const std::string& stateXml,
                           bool selectDefaultDeviceOnFailure, const std::string& preferredDefaultDeviceName = {},
                           const AudioDeviceSetup* preferredSetupOptions = nullptr);
    std::string initialiseWithDefaultDevices(int numInputChannelsNeeded, int numOutputChannelsNeeded);

    void getAudioDeviceSetup(AudioDeviceSetup& result) const;
    std::string setAudioDeviceSetup(const AudioDeviceSetup& newSetup, bool treatAsChosenDevice);

    AudioIODevice* getCurrentAudioDevice() const;
    const OwnedArray<AudioIODeviceType>& getAvailableDeviceTypes();
    AudioIODeviceType* getCurrentDeviceTypeObject() const;
    std::string getCurrentAudioDeviceType() const;
    void setCurrentAudioDeviceType(const std::string& type, bool treatAsChosenDevice);

    // The saved state text; empty until a setup was applied as the user's choice.
    std::string createStateXml() const;

    void addAudioCallback(AudioIODeviceCallback* callback);
    void removeAudioCallback(AudioIODeviceCallback* callback);

    // Keeps the current setup.
    void closeAudioDevice();
    void restartLastAudioDevice();
    void stopDevice();

    double getCpuUsage() const;
    void playTestSound();
    void enableInputLevelMeasurement(bool enableMeasurement);
    double getCurrentInputLevel() const;

    void addMidiInputCallback(const std::string& midiInputDeviceName, juce::MidiInputCallback* callback);
    void removeMidiInputCallback(const std::string& midiInputDeviceName, juce::MidiInputCallback* callback);
    bool isMidiInputEnabled(const std::string& midiInputDeviceName) const;
    // No MIDI device is ever enabled: these do nothing.
    void setMidiInputEnabled(const std::string& midiInputDeviceName, bool enabled);
    void setDefaultMidiOutput(const std::string& deviceName);

    RecursiveMutex& getAudioSetupLock() const noexcept { return setupLock; }

    // Appends every platform's type that exists here; only the Core Audio type does.
    virtual void createAudioDeviceTypes(OwnedArray<AudioIODeviceType>& list);

private:
    friend class CallbackHandler;

    void createDeviceTypesOnce();
    void scanDevicesIfNeeded();
    bool addAudioDeviceType(AudioIODeviceType* newDeviceType);
    std::string initialiseFromXML(const std::string& text, bool selectDefaultDeviceOnFailure,
                                  const std::string& preferredDefaultDeviceName,
                                  const AudioDeviceSetup* preferredSetupOptions);
    std::string initialiseDefault(const std::string& preferredDefaultDeviceName,
                                  const AudioDeviceSetup* preferredSetupOptions);
    void insertDefaultDeviceNames(AudioDeviceSetup& setup) const;
    AudioIODeviceType* findType(const std::string& inputName, const std::string& outputName) const;
    double chooseBestSampleRate(double rate) const;
    int chooseBestBufferSize(int bufferSize) const;
    void deleteCurrentDevice();
    void readBackSetupFromDevice();
    void updateDeviceIdle();
    void updateXml();

    void audioDeviceIOCallbackInt(const float** inputChannelData, int numInputChannels, float** outputChannelData,
                                  int numOutputChannels, int numSamples);
    void audioDeviceAboutToStartInt(AudioIODevice* device);
    void audioDeviceStoppedInt();
    void audioDeviceErrorInt(const std::string& message);
    void handleIncomingMidiMessageInt(juce::MidiInput* source, const juce::MidiMessage& message);
    void audioDeviceListChanged();
    void measureInputLevel(const float** inputChannelData, int numInputChannels, int numSamples);
    struct LiveCallbacks;
    void mixFurtherCallbacks(LiveCallbacks& live, const float** inputChannelData, int numInputChannels,
                             float** outputChannelData, int numOutputChannels, int numSamples);
    void addTestSound(float** outputChannelData, int numOutputChannels, int numSamples);
    void publishCallbacks();
    void clearTestSound();

    // Serialises every setup and device operation between the mixer's thread, the message thread and the
    // device-list notifications.
    mutable RecursiveMutex setupLock;

    // The types are made at the first use, before the setup lock is taken: registering the handler with a type
    // takes the type's listener lock, which a device-list notification holds while it waits for the setup lock.
    std::once_flag deviceTypesCreated;
    OwnedArray<AudioIODeviceType> availableDeviceTypes;
    OwnedArray<AudioDeviceSetup> lastDeviceTypeConfigs;
    AudioDeviceSetup currentSetup;
    std::unique_ptr<AudioIODevice> currentAudioDevice;
    std::vector<AudioIODeviceCallback*> callbacks; // under audioCallbackLock; what the dispatch uses is below
    int numInputChansNeeded = 0, numOutputChansNeeded = 2;
    std::string currentDeviceType;
    BigInteger inputChannels, outputChannels;
    std::string lastExplicitSettings;
    bool listNeedsScanning = true;
    std::atomic<int> inputLevelMeasurementEnabledCount { 0 };
    std::atomic<double> inputLevel { 0 };
    // The test sound the dispatch plays, and its owner: the dispatch lets go of it when done, the writers
    // (under the setup lock) free it once no dispatch can still be reading it.
    std::atomic<juce::AudioBuffer<float>*> liveTestSound{ nullptr };
    std::unique_ptr<juce::AudioBuffer<float>> testSound;
    int testSoundPosition = 0; // on the dispatch, while liveTestSound is set
    // The size of the mixing buffer of the second and later callbacks, from the device that starts.
    int mixingChannels = 2, mixingSamples = 512; // under audioCallbackLock
    OwnedArray<juce::MidiInput> enabledMidiInputs;
    std::vector<MidiCallbackInfo> midiCallbacks; // under midiCallbackLock
    mutable RecursiveMutex audioCallbackLock, midiCallbackLock;
    // Held while the callbacks hear of a start or stop, and while one is added or removed; not on the I/O path.
    RecursiveMutex callbackNotifyLock;
    std::atomic<double> cpuUsageMs{ 0 };
    std::atomic<double> timeToCpuScale{ 0 };
    std::unique_ptr<CallbackHandler> callbackHandler;
    CallbackGate dispatchGate;
    GatedState<LiveCallbacks> liveCallbacks; // replaced under the notification lock
};

} // namespace oc
