#pragma once

#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/containers/oc_BigInteger.h"

#include <cstdint>
#include <string>
#include <vector>

namespace oc
{

class AudioIODevice;

// What a device calls for every block, on its I/O thread.
class AudioIODeviceCallback
{
public:
    virtual ~AudioIODeviceCallback() = default;

    // The callee fills every output channel.
    virtual void audioDeviceIOCallback(const float** inputChannelData, int numInputChannels, float** outputChannelData,
                                       int numOutputChannels, int numSamples) = 0;
    // Before the first block, and whenever the device is about to be restarted.
    virtual void audioDeviceAboutToStart(AudioIODevice* device) = 0;
    virtual void audioDeviceStopped() = 0;
    virtual void audioDeviceError(const std::string& message) {}
};

// One audio device that can be opened with a channel set, a rate and a buffer size, and started with a
// callback. Failures are returned as texts, empty meaning success.
class AudioIODevice
{
public:
    AudioIODevice(std::string deviceName, std::string typeName);
    virtual ~AudioIODevice();

    AudioIODevice(const AudioIODevice&) = delete;
    AudioIODevice& operator=(const AudioIODevice&) = delete;

    const std::string& getName() const noexcept { return name; }
    const std::string& getTypeName() const noexcept { return typeName; }

    virtual std::vector<std::string> getOutputChannelNames() = 0;
    virtual std::vector<std::string> getInputChannelNames() = 0;

    // Transport type, data sources and gain: what the routing dialog and the trim editor ask of a device.
    virtual uint32_t getTransportType();
    // Appends the ids of that direction's data sources and their names.
    virtual void getDataSourceIDs(bool isInput, Array<uint32_t>& ids, std::vector<std::string>& names);
    virtual void selectDataSourcesForOutput(const Array<uint32_t>& ids);
    virtual bool isDataSourceActive(uint32_t id);
    virtual std::string getTransportTypeName();
    virtual float getGain();
    virtual bool setGain(float gain);

    virtual Array<double> getAvailableSampleRates() = 0;
    virtual Array<int> getAvailableBufferSizes() = 0;
    virtual int getDefaultBufferSize() = 0;

    virtual std::string open(const BigInteger& inputChannels, const BigInteger& outputChannels, double sampleRate,
                             int bufferSizeSamples) = 0;
    virtual void close() = 0;
    virtual bool isOpen() = 0;
    virtual void start(AudioIODeviceCallback* callback) = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() = 0;
    virtual std::string getLastError() = 0;
    // The owner's hint that its callback would only write silence now. A started device may then stop its
    // I/O (it stays started and keeps its callback) and must run it again, before the next buffer is due, once
    // the hint is withdrawn. Devices without such I/O ignore it.
    virtual void setIdle(bool idle);

    virtual int getCurrentBufferSizeSamples() = 0;
    virtual double getCurrentSampleRate() = 0;
    virtual int getCurrentBitDepth() = 0;
    virtual BigInteger getActiveOutputChannels() const = 0;
    virtual BigInteger getActiveInputChannels() const = 0;
    virtual int getOutputLatencyInSamples() = 0;
    virtual int getInputLatencyInSamples() = 0;

    virtual bool hasControlPanel() const;
    virtual bool showControlPanel();
    virtual bool setAudioPreprocessingEnabled(bool shouldBeEnabled);

protected:
    std::string name;
    std::string typeName;
};

} // namespace oc
