#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODeviceType.h"
#include "oc_basics/containers/oc_Array.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"

#include "coreaudio/oc_CoreAudioTypes.h"

#include <string>
#include <vector>

namespace oc::CoreAudioClasses
{

// The devices Core Audio reports, listed separately for input and output (one device may be in both lists,
// and names are not made unique: a lookup by name finds the first). Follows devices coming and going.
class CoreAudioIODeviceType : public AudioIODeviceType
{
public:
    CoreAudioIODeviceType();
    ~CoreAudioIODeviceType() override;

    void scanForDevices() override;
    std::vector<std::string> getDeviceNames(bool wantInputNames) const override;
    // From each listed device's transport-type property; opening a device object would open its PCM.
    std::vector<std::string> getTransportTypeNames(bool wantInputNames) const override;
    // 0 when the default device cannot be read or is not listed.
    int getDefaultDeviceIndex(bool forInput) const override;
    int getIndexOfDevice(AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override { return true; }
    // Exact names; an input and a different output device give a combined device.
    AudioIODevice* createDevice(const std::string& outputDeviceName, const std::string& inputDeviceName) override;

private:
    struct DeviceLists
    {
        std::vector<std::string> inputDeviceNames, outputDeviceNames;
        Array<AudioObjectID> inputIds, outputIds;
    };

    static DeviceLists readDeviceLists();
    static OSStatus hardwareListenerProc(AudioObjectID object, uint32_t numAddresses,
                                         const AudioObjectPropertyAddress* addresses, void* clientData);

    // The lists are rebuilt on the notification thread while other threads read them: a scan builds new
    // lists aside and swaps them in under this lock.
    mutable RecursiveMutex listLock;
    DeviceLists lists;
};

} // namespace oc::CoreAudioClasses
