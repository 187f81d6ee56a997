/*
 * Declares a device made of other devices, which can be used wherever a single one is expected.
 * The combiner owns its wrappers, and each wrapper owns one member device and acts as that
 * member's callback. Wrappers hold just the FIFO positions; the samples lie in one buffer of the
 * combiner, where every wrapper has its own range of channels. Members are added first, then
 * open(), start(), stop() and close() are passed on to all of them.
 */
#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"
#include "oc_basics/containers/oc_AbstractFifo.h"
#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/containers/oc_OwnedArray.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_basics/threads/oc_Thread.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <string>
#include <vector>

namespace oc::CoreAudioClasses
{

// An input device and a different output device run as one: each member's I/O thread exchanges blocks with
// the combiner's own thread through FIFOs, and that thread calls the callback.
class AudioIODeviceCombiner : public AudioIODevice, private Thread
{
public:
    // One member device and its FIFOs; its I/O thread calls it.
    class DeviceWrapper : public AudioIODeviceCallback
    {
    public:
        DeviceWrapper(AudioIODeviceCombiner& owner, AudioIODevice* device, bool useInputs, bool useOutputs);
        ~DeviceWrapper() override;

        std::string open(const BigInteger& inputChannels, const BigInteger& outputChannels, double sampleRate,
                         int bufferSize, int channelIndex, int fifoSize);
        void close() { device->close(); }
        // The wrapper registers itself, so the member's blocks arrive in its
        // audioDeviceIOCallback() and not at the user's callback.
        void start() { device->start(this); }
        void reset();
        void stop() { device->stop(); }

        std::vector<std::string> getOutputChannelNames() const;
        std::vector<std::string> getInputChannelNames() const;
        AudioIODevice* getDevice() const noexcept { return device.get(); }
        bool usesOutputs() const noexcept { return useOutputs; }
        bool usesInputs() const noexcept { return useInputs; }
        // Active channels as counted by the last open(); zero before that.
        int getInputChannels() const noexcept { return numInputChans; }
        int getOutputChannels() const noexcept { return numOutputChans; }
        // First channel of this member in the combiner's FIFO storage and work buffer, not a
        // channel number of the device.
        int getInputIndex() const noexcept { return inputIndex; }
        int getOutputIndex() const noexcept { return outputIndex; }

        // On the combiner's thread: true once a whole block moved.
        bool readInput(juce::AudioBuffer<float>& destination, int numSamples);
        bool pushOutputData(juce::AudioBuffer<float>& source, int numSamples);

        void audioDeviceIOCallback(const float** inputChannelData, int numInputChannels, float** outputChannelData,
                                   int numOutputChannels, int numSamples) override;
        void audioDeviceAboutToStart(AudioIODevice*) override {}
        void audioDeviceStopped() override {}
        void audioDeviceError(const std::string& message) override;

        bool done = false; // per read or push pass

    private:
        AudioIODeviceCombiner& owner;
        std::unique_ptr<AudioIODevice> device;
        int inputIndex = 0, numInputChans = 0, outputIndex = 0, numOutputChans = 0;
        const bool useInputs, useOutputs;
        // Read and write positions only. The initial size is replaced in open() by the combiner's
        // fifoSize.
        AbstractFifo inputFifo { 32 }, outputFifo { 32 };
    };

    explicit AudioIODeviceCombiner(const std::string& deviceName);
    ~AudioIODeviceCombiner() override;

    // Takes ownership of the device.
    void addDevice(AudioIODevice* device, bool useInputs, bool useOutputs);
    // The devices stay owned by their wrappers, so the pointers must not be deleted by the caller.
    Array<AudioIODevice*> getDevices() const;
    const OwnedArray<DeviceWrapper>& getMembers() const noexcept { return devices; }

    std::vector<std::string> getOutputChannelNames() override;
    std::vector<std::string> getInputChannelNames() override;
    Array<double> getAvailableSampleRates() override;
    Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;
    std::string open(const BigInteger& inputChannels, const BigInteger& outputChannels, double sampleRate,
                     int bufferSizeSamples) override;
    void close() override;
    // True from open() until close(), whether or not a callback is running; isPlaying() tells
    // that.
    bool isOpen() override { return active; }
    void start(AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    // The text of the member that made the last open() fail. The next open() clears it.
    std::string getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return currentBufferSize; }
    double getCurrentSampleRate() override { return currentSampleRate; }
    int getCurrentBitDepth() override;
    BigInteger getActiveOutputChannels() const override;
    BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;

private:
    void run() override;
    void readInput(juce::AudioBuffer<float>& buffer, int numSamples, int waitMs);
    void pushOutputData(juce::AudioBuffer<float>& buffer, int numSamples, int waitMs);
    void reset();
    void forwardError(const std::string& message);
    void clearFifos();

    // Held by run() while the user's callback works, so whoever takes it on another thread waits
    // for the current block to finish.
    RecursiveMutex callbackLock;
    AudioIODeviceCallback* currentCallback = nullptr; // under callbackLock
    // Zero until a member or open() supplies a value, which is how addDevice() knows that none is
    // set yet.
    double currentSampleRate = 0;
    int currentBufferSize = 0;
    bool active = false;
    std::string lastError;
    juce::AudioBuffer<float> fifos;
    // The channels of `fifos`, taken once at open: its own accessors track a cleared flag that several threads
    // would write.
    std::vector<float*> fifoChannels;
    // Samples per FIFO channel, the same for all members.
    int fifoSize = 0;
    // The order of adding decides the order of channel names, mask bits and FIFO channels.
    OwnedArray<DeviceWrapper> devices;
};

} // namespace oc::CoreAudioClasses
