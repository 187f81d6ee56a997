/*
 * Keeps the listeners of a device family and tells them when its list changes, with stand-by
 * answers for types that lack transport names or belong to other platforms. Adding, removing and
 * calling share one lock, held while the listeners run.
 */
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODeviceType.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace oc
{

AudioIODeviceType::AudioIODeviceType(std::string name) : typeName(std::move(name)) {}

AudioIODeviceType::~AudioIODeviceType() = default;

void AudioIODeviceType::addListener(Listener* listener)
{
    std::lock_guard<RecursiveMutex> guard(listenerLock);
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void AudioIODeviceType::removeListener(Listener* listener)
{
    std::lock_guard<RecursiveMutex> guard(listenerLock);
    const auto found = std::find(listeners.begin(), listeners.end(), listener);
    if (found != listeners.end())
        listeners.erase(found);
}

void AudioIODeviceType::callDeviceChangeListeners()
{
    std::lock_guard<RecursiveMutex> guard(listenerLock);
    // Counting down keeps the remaining indexes valid: if the third of three removes itself, the
    // second is still at index 1. The size check covers a listener that removes several.
    for (auto i = listeners.size(); i > 0; --i)
        if (i <= listeners.size()) // a listener may remove itself
            listeners[i - 1]->audioDeviceListChanged();
}

std::vector<std::string> AudioIODeviceType::getTransportTypeNames(bool wantInputNames) const
{
    // One empty name per listed device, so indexes still match getDeviceNames().
    return std::vector<std::string>(getDeviceNames(wantInputNames).size());
}

AudioIODeviceType* AudioIODeviceType::createAudioIODeviceType_WASAPI(bool)
{
    return nullptr;
}

AudioIODeviceType* AudioIODeviceType::createAudioIODeviceType_iOSAudio()
{
    return nullptr;
}

AudioIODeviceType* AudioIODeviceType::createAudioIODeviceType_OpenSLES()
{
    return nullptr;
}

AudioIODeviceType* AudioIODeviceType::createAudioIODeviceType_Android()
{
    return nullptr;
}

} // namespace oc
