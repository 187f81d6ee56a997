#pragma once

#include "oc_basics/threads/oc_RecursiveMutex.h"

#include <string>
#include <vector>

namespace oc
{

class AudioIODevice;

// A family of devices that can be listed and created by name.
class AudioIODeviceType
{
public:
    // Told when the type's device list changes.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void audioDeviceListChanged() = 0;
    };

    explicit AudioIODeviceType(std::string typeName);
    virtual ~AudioIODeviceType();

    AudioIODeviceType(const AudioIODeviceType&) = delete;
    AudioIODeviceType& operator=(const AudioIODeviceType&) = delete;

    const std::string& getTypeName() const noexcept { return typeName; }

    virtual void scanForDevices() = 0;
    virtual std::vector<std::string> getDeviceNames(bool wantInputNames) const = 0;
    virtual int getDefaultDeviceIndex(bool forInput) const = 0;
    // -1 when the device is not one of this type's.
    virtual int getIndexOfDevice(AudioIODevice* device, bool asInput) const = 0;
    virtual bool hasSeparateInputsAndOutputs() const = 0;
    // A new device owned by the caller, or null.
    virtual AudioIODevice* createDevice(const std::string& outputDeviceName, const std::string& inputDeviceName) = 0;
    // The transport of each listed device as AudioIODevice::getTransportTypeName() gives it, in the order of
    // getDeviceNames(), read without creating or opening a device. Types that cannot tell give empty names.
    virtual std::vector<std::string> getTransportTypeNames(bool wantInputNames) const;

    // Adds a listener once; null is ignored.
    void addListener(Listener* listener);
    // Removes its first occurrence.
    void removeListener(Listener* listener);

    // The Core Audio type, owned by the caller (defined with that type).
    static AudioIODeviceType* createAudioIODeviceType_CoreAudio();
    // The other platforms' types do not exist here: null.
    static AudioIODeviceType* createAudioIODeviceType_WASAPI(bool exclusiveMode);
    static AudioIODeviceType* createAudioIODeviceType_iOSAudio();
    static AudioIODeviceType* createAudioIODeviceType_OpenSLES();
    static AudioIODeviceType* createAudioIODeviceType_Android();

    // Calls every listener, the last added first, under the list's lock (a listener may remove itself).
    void callDeviceChangeListeners();

private:
    std::string typeName;
    // Devices come and go on the hardware's notification thread while owners add and remove listeners.
    RecursiveMutex listenerLock;
    std::vector<Listener*> listeners;
};

} // namespace oc
