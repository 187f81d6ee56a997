#pragma once

#include "coreaudio/oc_CoreAudioTypes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace oc
{

// Everything a device of the layer answers about itself; ALSA devices fill it from the driver, tests set it
// for virtual devices.
struct AudioDeviceDescription
{
    struct DataSource
    {
        uint32_t id = 0;
        std::string name;
    };

    std::string name;
    // Channels per stream; the I/O procedure gets one interleaved buffer per stream.
    std::vector<uint32_t> outputStreams { 2 };
    std::vector<uint32_t> inputStreams;
    // By channel number from 0 (the 'lchn' property of element number + 1); empty or missing: no name.
    std::vector<std::string> outputChannelNames;
    std::vector<std::string> inputChannelNames;
    std::vector<AudioValueRange> frameSizeRanges { { 16.0, 4096.0 } };
    std::vector<AudioValueRange> sampleRateRanges { { 44100.0, 44100.0 }, { 48000.0, 48000.0 } };
    double nominalSampleRate = 44100.0;
    uint32_t frameSize = 512;
    uint32_t transportType = kAudioDeviceTransportTypeVirtual;
    uint32_t inputLatency = 0;
    uint32_t outputLatency = 0;
    uint32_t bitsPerChannel = 32;
    std::vector<DataSource> outputDataSources; // none: the data-source properties are missing
    std::vector<DataSource> inputDataSources;
    std::vector<uint32_t> selectedOutputDataSources;
    std::optional<float> virtualMasterVolume; // 'vmvc' when set
    std::map<uint32_t, float> volumeScalars;  // 'volm' by element: 0 the master, 1.. the channels
    // Setters that fail with 'nope', as a device that does not take the value.
    bool refusesSampleRate = false;
    bool refusesFrameSize = false;
};

} // namespace oc
