/*
 * Gives devices without routing, gain or panel support neutral answers: zero, false, empty text,
 * or no action, so a concrete device overrides just what its hardware offers.
 */
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"

#include <utility>

namespace oc
{

AudioIODevice::AudioIODevice(std::string deviceName, std::string deviceTypeName)
    : name(std::move(deviceName)), typeName(std::move(deviceTypeName))
{
}

AudioIODevice::~AudioIODevice() = default;

uint32_t AudioIODevice::getTransportType()
{
    return 0;
}

void AudioIODevice::getDataSourceIDs(bool, Array<uint32_t>&, std::vector<std::string>&) {}

void AudioIODevice::selectDataSourcesForOutput(const Array<uint32_t>&) {}

bool AudioIODevice::isDataSourceActive(uint32_t)
{
    return false;
}

std::string AudioIODevice::getTransportTypeName()
{
    return {};
}

float AudioIODevice::getGain()
{
    return 0.0f;
}

// Accepts the request without storing it, so this class's getGain() still gives 0 afterwards.
bool AudioIODevice::setGain(float)
{
    return true;
}

bool AudioIODevice::hasControlPanel() const
{
    return false;
}

bool AudioIODevice::showControlPanel()
{
    return false;
}

void AudioIODevice::setIdle(bool) {}

bool AudioIODevice::setAudioPreprocessingEnabled(bool)
{
    return false;
}

} // namespace oc
