#pragma once

#include "coreaudio/oc_AudioDevice.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace oc::coreaudio
{

class VirtualDevice;

// The objects of the layer: the system object (id 1) and the devices of both backends, by id. Ids are never
// reused. The always-present virtual output device is created with the registry.
class AudioHardware
{
public:
    static AudioHardware& instance();

    std::shared_ptr<AudioObject> findObject(AudioObjectID id);
    std::shared_ptr<AudioDevice> findDevice(AudioObjectID id);
    std::shared_ptr<VirtualDevice> findVirtualDevice(AudioObjectID id);

    using DeviceFactory = std::function<std::shared_ptr<AudioDevice>(AudioObjectID id)>;
    // Adds a device made with a fresh id; listeners of 'dev#' hear of it.
    AudioObjectID addDevice(const DeviceFactory& factory);
    // Removes the device and stops its I/O; a removed default falls back to the virtual output device.
    bool removeDevice(AudioObjectID id);

    std::vector<AudioObjectID> deviceIDs();
    // A removed device's id still answers 'livn' with 0.
    bool wasRemoved(AudioObjectID id);
    AudioObjectID defaultDevice(bool forInput);
    void setDefaultDevice(bool forInput, AudioObjectID id);
    // Tells the listeners of 'dOut' or 'dIn ' that what the default stands for changed.
    void announceDefaultChange(bool forInput);
    AudioObjectID virtualOutputDevice() const noexcept { return builtInID; }

    // Shows or hides the ALSA devices (the test main hides them through OC_COREAUDIO_HIDE_ALSA=1).
    void setAlsaHidden(bool hidden);
    bool isAlsaHidden();

private:
    AudioHardware();

    class SystemObject;
    static void notifySystem(AudioObjectPropertySelector selector);

    std::recursive_mutex lock;
    std::map<AudioObjectID, std::shared_ptr<AudioDevice>> devices;
    std::shared_ptr<AudioObject> systemObject;
    std::set<AudioObjectID> removed;
    AudioObjectID nextID = 2;
    AudioObjectID builtInID = 0;
    AudioObjectID defaultOutput = 0;
    AudioObjectID defaultInput = 0;
    bool alsaHidden = true;
};

} // namespace oc::coreaudio
