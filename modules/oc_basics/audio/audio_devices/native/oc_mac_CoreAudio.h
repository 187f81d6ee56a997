#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_CallbackGate.h"
#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/containers/oc_BigInteger.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include "coreaudio/oc_CoreAudioTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oc::CoreAudioClasses
{

class CoreAudioIODevice;

// Everything read from one Core Audio device, and its I/O: converts between the device's interleaved streams
// and one block per channel, outputs silence while no callback is installed, and restarts its owner when the
// rate or buffer size changed under it.
class CoreAudioInternal
{
public:
    struct CallbackDetailsForChannel
    {
        int streamNum = 0;
        int dataOffsetSamples = 0;
        int dataStrideSamples = 0; // 0 marks an unusable entry

        bool operator==(const CallbackDetailsForChannel&) const = default;
    };

    CoreAudioInternal(CoreAudioIODevice& owner, AudioObjectID deviceID);
    ~CoreAudioInternal();

    CoreAudioInternal(const CoreAudioInternal&) = delete;
    CoreAudioInternal& operator=(const CoreAudioInternal&) = delete;

    void updateDetailsFromDevice();
    std::string reopen(const BigInteger& inputChannels, const BigInteger& outputChannels, double newSampleRate,
                       int bufferSizeSamples);
    bool start();
    void setCallback(AudioIODeviceCallback* callback);
    void stop(bool leaveInterruptRunning);
    AudioIODeviceCallback* getCallback();
    // Kept across restarts of the I/O procedure; under the owner's device lock.
    void setIdle(bool idle);

    // Ends the change handling before destruction: the listeners are removed and a restart in progress has
    // ended when this returns. Not under the owner's device lock.
    void shutDownChangeHandling();

    // Starts the change timer (100 ms) unless callbacks are barred; from the property listeners.
    void deviceDetailsChanged();

    uint32_t getTransportType();
    std::string getTransportTypeName();
    // "Unknown" for 0, "Builtin", "Airplay", "Bluetooth", "USB", "Firewire", else "To be defined".
    static std::string transportTypeName(uint32_t transport);
    void getDataSourceIDs(bool isInput, Array<uint32_t>& ids);
    std::string getDataSourceName(bool isInput, uint32_t id);
    void selectDataSourcesForOutput(const Array<uint32_t>& ids);
    Array<uint32_t> getSelectedOutputDataSources();
    float getGain();
    bool setGain(float gain);

    // True on noErr; otherwise the installed callback hears "CoreAudio error: " and the status in hex.
    bool OK(OSStatus status);

    AudioObjectID getDeviceID() const noexcept { return deviceID; }
    // Guards the details below and the callback's changes; the owner's getters read under it, so that they
    // may also be called from within a callback. The I/O itself takes no lock: it reads the callback and its
    // layout through the I/O gate, and a change waits (outside this lock) until a cycle in progress ended.
    RecursiveMutex& getCallbackLock() noexcept { return callbackLock; }

    // Written under the callback lock (and the owner's device lock).
    int inputLatency = 0, outputLatency = 0;
    int bitDepth = 32;
    BigInteger activeInputChans, activeOutputChans;
    std::vector<std::string> inChanNames, outChanNames;
    Array<double> sampleRates;
    Array<int> bufferSizes;
    double sampleRate = 0;
    int bufferSize = 0;
    Array<CallbackDetailsForChannel> inputChannelInfo, outputChannelInfo;

    static std::string errorText(OSStatus status);

private:
    class ChangeTimer;
    // What a cycle needs of the details, with the per-channel blocks it converts through.
    struct IOLayout
    {
        int bufferSize = 0;
        int numInputChans = 0, numOutputChans = 0;
        std::vector<CallbackDetailsForChannel> inputChannelInfo, outputChannelInfo;
        std::vector<float> audioBuffer;
        std::vector<float*> tempInputBuffers, tempOutputBuffers; // count + 2 entries each
    };

    static OSStatus audioIOProc(AudioObjectID device, const AudioTimeStamp* now, const AudioBufferList* inputData,
                                const AudioTimeStamp* inputTime, AudioBufferList* outputData,
                                const AudioTimeStamp* outputTime, void* clientData);
    static OSStatus deviceListenerProc(AudioObjectID object, uint32_t numAddresses,
                                       const AudioObjectPropertyAddress* addresses, void* clientData);

    void audioCallback(const AudioBufferList* inputData, AudioBufferList* outputData);
    void callCallbackSafely(AudioIODeviceCallback& target, IOLayout& layout, int numSamples);
    // Under the callback lock and the owner's device lock; returns after a cycle that may use the old layout.
    void publishLayout();
    void changeCallback(AudioIODeviceCallback* newCallback);
    void handleChangeTimer();
    void allocateTempBuffers();
    Array<int> readBufferSizes(int currentSize);
    Array<double> readSampleRates();
    void readChannelInfo(bool input, std::vector<std::string>& names, Array<CallbackDetailsForChannel>& info);
    int readBitsPerChannel(bool input);
    bool hasOutputProperty(AudioObjectPropertySelector selector, uint32_t element, bool throughHardwareService);
    bool readOutputFloat(AudioObjectPropertySelector selector, uint32_t element, float& value);
    OSStatus writeOutputFloat(AudioObjectPropertySelector selector, uint32_t element, float value);

    CoreAudioIODevice& owner;
    std::atomic<AudioIODeviceCallback*> callback{ nullptr }; // changed under callbackLock
    AudioDeviceIOProcID audioProcID = 0;
    RecursiveMutex callbackLock;
    CallbackGate ioGate;
    GatedState<IOLayout> ioLayout{ ioGate }; // replaced under the owner's device lock
    const AudioObjectID deviceID;
    bool started = false;
    bool idle = false; // under the owner's device lock
    int numInputChans = 0, numOutputChans = 0;
    std::atomic<bool> callbacksAllowed { true };
    std::atomic<bool> callbackErrorReported { false }; // until the next start
    ChangeTimer* changeTimer = nullptr;                      // deleted on the message thread, where timers are called
    bool listening = false;
};

// The device for one Core Audio device id; the type creates it by name.
class CoreAudioIODevice : public AudioIODevice
{
public:
    CoreAudioIODevice(const std::string& deviceName, AudioObjectID inputDeviceId, int inputIndex,
                      AudioObjectID outputDeviceId, int outputIndex);
    ~CoreAudioIODevice() override;

    std::vector<std::string> getOutputChannelNames() override;
    std::vector<std::string> getInputChannelNames() override;
    uint32_t getTransportType() override;
    void getDataSourceIDs(bool isInput, Array<uint32_t>& ids, std::vector<std::string>& names) override;
    void selectDataSourcesForOutput(const Array<uint32_t>& ids) override;
    bool isDataSourceActive(uint32_t id) override;
    std::string getTransportTypeName() override;
    float getGain() override;
    bool setGain(float gain) override;
    Array<double> getAvailableSampleRates() override;
    Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    std::string open(const BigInteger& inputChannels, const BigInteger& outputChannels, double sampleRate,
                     int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start(AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    void setIdle(bool idle) override;
    std::string getLastError() override;
    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    BigInteger getActiveOutputChannels() const override;
    BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

    int inputIndex = -1, outputIndex = -1;

    // Serialises open, close, start, stop, the restart after a change and destruction; never taken on the
    // I/O thread.
    RecursiveMutex& getDeviceLock() const noexcept { return deviceLock; }
    CoreAudioInternal& getInternal() const noexcept { return *internal; }

private:
    static OSStatus hardwareListenerProc(AudioObjectID object, uint32_t numAddresses,
                                         const AudioObjectPropertyAddress* addresses, void* clientData);

    mutable RecursiveMutex deviceLock;
    std::unique_ptr<CoreAudioInternal> internal;
    bool isOpen_ = false;
    bool isStarted = false;
    std::string lastError;
};

} // namespace oc::CoreAudioClasses
