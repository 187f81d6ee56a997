/*
 * Keeps the registry of devices by id and answers the system object's properties from it. The
 * first call of instance() builds the registry, whose constructor adds the built-in output device,
 * and then shows the ALSA devices unless the environment hides them. Lookups and changes take one
 * recursive lock, while change notifications and calls into the ALSA backend come after the method
 * has released its own guard. SystemObject holds no state of its own: it reads and sets the
 * defaults through the registry's public methods.
 */
#include "coreaudio/oc_AudioHardware.h"

#include "coreaudio/oc_AlsaBackend.h"
#include "coreaudio/oc_PropertyNotifier.h"
#include "coreaudio/oc_VirtualDevice.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace oc::coreaudio
{

// 'dev#', 'dOut' and 'dIn ' of the system object, answered from the registry.
class AudioHardware::SystemObject : public AudioObject
{
public:
    explicit SystemObject(AudioHardware& hardware) : hardware(hardware) {}

    // Only the selector counts; scope and element are ignored here and in the other property calls
    // of this class.
    bool hasProperty(const AudioObjectPropertyAddress& address) override { return isKnown(address.mSelector); }

    // The list's size is a snapshot: three devices give 12 bytes, but a device may come or go
    // before the data is read.
    OSStatus getPropertyDataSize(const AudioObjectPropertyAddress& address, uint32_t, const void*,
                                 uint32_t* outSize) override
    {
        if (outSize == nullptr)
            return kAudioHardwareIllegalOperationError;
        if (!isKnown(address.mSelector))
            return kAudioHardwareUnknownPropertyError;
        *outSize = address.mSelector == kAudioHardwarePropertyDevices
                       ? static_cast<uint32_t>(hardware.deviceIDs().size() * sizeof(AudioObjectID))
                       : static_cast<uint32_t>(sizeof(AudioObjectID));
        return noErr;
    }

    OSStatus getPropertyData(const AudioObjectPropertyAddress& address, uint32_t, const void*, uint32_t* ioSize,
                             void* out) override
    {
        if (ioSize == nullptr || out == nullptr)
            return kAudioHardwareIllegalOperationError;
        if (address.mSelector == kAudioHardwarePropertyDevices)
        {
            // A short buffer truncates the list instead of failing: with 10 bytes and three
            // devices, 10 / 4 gives n = 2, so two ids are copied and *ioSize becomes 8.
            const auto ids = hardware.deviceIDs();
            const auto n = std::min<size_t>(*ioSize / sizeof(AudioObjectID), ids.size());
            std::memcpy(out, ids.data(), n * sizeof(AudioObjectID));
            *ioSize = static_cast<uint32_t>(n * sizeof(AudioObjectID));
            return noErr;
        }
        if (!isKnown(address.mSelector))
            return kAudioHardwareUnknownPropertyError;
        if (*ioSize < sizeof(AudioObjectID))
            return kAudioHardwareBadPropertySizeError;
        // Only the two default selectors get this far, so anything but the input one means output.
        // With no default input the answer is id 0 together with noErr.
        const AudioObjectID id = hardware.defaultDevice(address.mSelector == kAudioHardwarePropertyDefaultInputDevice);
        std::memcpy(out, &id, sizeof(id));
        *ioSize = sizeof(id);
        return noErr;
    }

    // The device list is known but read-only, so it is refused differently from an unknown
    // selector. A default needs exactly one id as data.
    OSStatus setPropertyData(const AudioObjectPropertyAddress& address, uint32_t, const void*, uint32_t size,
                             const void* data) override
    {
        if (address.mSelector != kAudioHardwarePropertyDefaultOutputDevice &&
            address.mSelector != kAudioHardwarePropertyDefaultInputDevice)
            return isKnown(address.mSelector) ? kAudioHardwareIllegalOperationError
                                              : kAudioHardwareUnknownPropertyError;
        if (size != sizeof(AudioObjectID) || data == nullptr)
            return kAudioHardwareBadPropertySizeError;
        AudioObjectID id = 0;
        std::memcpy(&id, data, sizeof(id));
        // setDefaultDevice() stores whatever id it gets, so the check has to happen here. It also
        // turns down 0, as device ids start at 2.
        if (!hardware.findDevice(id))
            return kAudioHardwareBadDeviceError;
        hardware.setDefaultDevice(address.mSelector == kAudioHardwarePropertyDefaultInputDevice, id);
        return noErr;
    }

private:
    static bool isKnown(AudioObjectPropertySelector selector)
    {
        return selector == kAudioHardwarePropertyDevices || selector == kAudioHardwarePropertyDefaultOutputDevice ||
               selector == kAudioHardwarePropertyDefaultInputDevice;
    }

    AudioHardware& hardware;
};

namespace
{
// Fields not set here keep the description's defaults, among them one stereo output stream and no
// input streams. Volume element 0 is the master.
AudioDeviceDescription virtualOutputDescription()
{
    AudioDeviceDescription d;
    d.name = "Virtual Output";
    d.outputChannelNames = { "Left", "Right" };
    d.volumeScalars = { { 0, 1.0f } };
    return d;
}
} // namespace

AudioHardware& AudioHardware::instance()
{
    // Never destroyed: I/O and notification threads may still run while statics are destroyed at exit.
    static AudioHardware* hardware = []
    {
        auto* h = new AudioHardware();
        // alsaHidden starts as true, so hiding needs no call. The backend gets the registry by
        // reference; calling instance() again on this thread before the initialiser returns would
        // be undefined.
        const char* hide = std::getenv("OC_COREAUDIO_HIDE_ALSA");
        if (hide == nullptr || std::string(hide) != "1")
            h->setAlsaHidden(false);
        return h;
    }();
    return *hardware;
}

// The system object only stores the reference, which is why it can be made before the rest of the
// registry is ready.
AudioHardware::AudioHardware() : systemObject(std::make_shared<SystemObject>(*this))
{
    builtInID = addDevice(
        [](AudioObjectID id)
        {
            auto device = std::make_shared<VirtualDevice>(id, virtualOutputDescription());
            // A program playing on it never reads what it writes: only the test interface's reset starts
            // the capture, which would otherwise grow by every buffer for as long as the program runs.
            device->setCapturing(false);
            // A program run by an end-to-end test writes its sound where that test can read it.
            if (const char* file = std::getenv("OC_COREAUDIO_CAPTURE_FILE"); file != nullptr && *file != '\0')
                device->setCaptureFile(file);
            return device;
        });
    defaultOutput = builtInID;
}

// Needs no lock for the system object, which is set once in the constructor and never replaced.
std::shared_ptr<AudioObject> AudioHardware::findObject(AudioObjectID id)
{
    if (id == kAudioObjectSystemObject)
        return systemObject;
    return findDevice(id);
}

std::shared_ptr<AudioDevice> AudioHardware::findDevice(AudioObjectID id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    const auto found = devices.find(id);
    return found != devices.end() ? found->second : nullptr;
}

// Null both for an unknown id and for a device of another kind.
std::shared_ptr<VirtualDevice> AudioHardware::findVirtualDevice(AudioObjectID id)
{
    return std::dynamic_pointer_cast<VirtualDevice>(findDevice(id));
}

// The factory runs under the lock, which is recursive so that it may call back into the registry
// on the same thread. The first device gets id 2, since 1 is the system object.
AudioObjectID AudioHardware::addDevice(const DeviceFactory& factory)
{
    AudioObjectID id = 0;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        id = nextID++;
        devices[id] = factory(id);
    }
    notifySystem(kAudioHardwarePropertyDevices);
    return id;
}

bool AudioHardware::removeDevice(AudioObjectID id)
{
    std::shared_ptr<AudioDevice> device;
    bool wasDefaultOutput = false;
    bool wasDefaultInput = false;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        const auto found = devices.find(id);
        // The built-in device can't be removed, which keeps it valid as the fallback for the
        // default output.
        if (found == devices.end() || id == builtInID)
            return false;
        device = found->second;
        devices.erase(found);
        // Recorded before the listeners are told, so one that asks about the id already finds it
        // in wasRemoved().
        removed.insert(id);
        wasDefaultOutput = defaultOutput == id;
        wasDefaultInput = defaultInput == id;
        if (wasDefaultOutput)
            defaultOutput = builtInID;
        // There is no built-in input to fall back to, so 0 stands for none.
        if (wasDefaultInput)
            defaultInput = 0;
    }
    // Done outside the lock: stopping waits until the procedures are no longer called, and one of
    // them that was itself waiting for the registry would deadlock with it.
    device->shutDown();
    PropertyNotifier::instance().notify(
        id, { kAudioDevicePropertyDeviceIsAlive, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMaster });
    notifySystem(kAudioHardwarePropertyDevices);
    if (wasDefaultOutput)
        notifySystem(kAudioHardwarePropertyDefaultOutputDevice);
    if (wasDefaultInput)
        notifySystem(kAudioHardwarePropertyDefaultInputDevice);
    return true;
}

// False for an id that was never given out, so it tells a removed device from an unknown one.
bool AudioHardware::wasRemoved(AudioObjectID id)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return removed.count(id) > 0;
}

// The ids come in ascending order, which is also the order of their creation.
std::vector<AudioObjectID> AudioHardware::deviceIDs()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::vector<AudioObjectID> ids;
    for (const auto& d : devices)
        ids.push_back(d.first);
    return ids;
}

AudioObjectID AudioHardware::defaultDevice(bool forInput)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return forInput ? defaultInput : defaultOutput;
}

void AudioHardware::setDefaultDevice(bool forInput, AudioObjectID id)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        AudioObjectID& current = forInput ? defaultInput : defaultOutput;
        // Setting the current default again is silent; announceDefaultChange() is the way to
        // notify while the id stays the same.
        if (current == id)
            return;
        current = id;
    }
    notifySystem(forInput ? kAudioHardwarePropertyDefaultInputDevice : kAudioHardwarePropertyDefaultOutputDevice);
}

void AudioHardware::announceDefaultChange(bool forInput)
{
    notifySystem(forInput ? kAudioHardwarePropertyDefaultInputDevice : kAudioHardwarePropertyDefaultOutputDevice);
}

void AudioHardware::setAlsaHidden(bool hidden)
{
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The backend is called only when the flag really changes, so repeated calls don't show or
        // hide the devices twice.
        if (alsaHidden == hidden)
            return;
        alsaHidden = hidden;
    }
    if (hidden)
        AlsaBackend::instance().hide(*this);
    else
        AlsaBackend::instance().show(*this);
}

bool AudioHardware::isAlsaHidden()
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    return alsaHidden;
}

void AudioHardware::notifySystem(AudioObjectPropertySelector selector)
{
    PropertyNotifier::instance().notify(
        kAudioObjectSystemObject, { selector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMaster });
}

} // namespace oc::coreaudio
