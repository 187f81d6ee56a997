/*
 * Drives the virtual audio devices through free functions that look a device up by ID in the
 * shared AudioHardware instance and pass the call on. The one piece of state kept here is the set
 * of IDs made by addDevice, guarded by its own mutex, from which reset learns what to remove. A
 * failed lookup generally ends in a false, empty or zero result, or in no action. touchProperty
 * and waitForNotifications go straight to PropertyNotifier.
 */
#include "coreaudio/oc_VirtualAudio.h"

#include "coreaudio/oc_AudioHardware.h"
#include "coreaudio/oc_PropertyNotifier.h"
#include "coreaudio/oc_VirtualDevice.h"

#include <mutex>
#include <set>

namespace oc::VirtualAudio
{

using coreaudio::AudioHardware;
using coreaudio::VirtualDevice;

namespace
{
std::mutex addedLock;
std::set<AudioObjectID>& added()
{
    static std::set<AudioObjectID> ids;
    return ids;
}

std::shared_ptr<VirtualDevice> find(AudioObjectID device)
{
    return AudioHardware::instance().findVirtualDevice(device);
}
} // namespace

AudioObjectID outputDevice()
{
    return AudioHardware::instance().virtualOutputDevice();
}

AudioObjectID addDevice(const AudioDeviceDescription& description)
{
    // The hardware picks the ID and hands it to the factory, because a device needs its ID at
    // construction.
    const AudioObjectID id = AudioHardware::instance().addDevice(
        [&](AudioObjectID newID) { return std::make_shared<VirtualDevice>(newID, description); });
    // Taken only once the device exists, so the lock is not held during the hardware call.
    std::lock_guard<std::mutex> guard(addedLock);
    added().insert(id);
    return id;
}

bool removeDevice(AudioObjectID device)
{
    // Turns unknown IDs away before the set is touched. An ID that addDevice did not make is
    // absent from the set, and erasing it changes nothing.
    if (!find(device))
        return false;
    {
        std::lock_guard<std::mutex> guard(addedLock);
        added().erase(device);
    }
    return AudioHardware::instance().removeDevice(device);
}

void reset()
{
    std::set<AudioObjectID> ids;
    {
        std::lock_guard<std::mutex> guard(addedLock);
        // Swapping empties the set in one step under the lock; the devices are then removed with
        // the lock released.
        ids.swap(added());
    }
    for (const AudioObjectID id : ids)
        AudioHardware::instance().removeDevice(id);
    auto& hardware = AudioHardware::instance();
    // Used unchecked below: the virtual output device is always present.
    const auto out = find(hardware.virtualOutputDevice());
    // The mode is read when a procedure starts, so one that is already started keeps the runner it
    // has.
    out->setManualMode(false);
    out->clearCapture();
    out->setCapturing(true);
    out->setCaptureFile({});
    out->setInputSignal({});
    double rate = 44100.0;
    uint32_t frames = 512;
    out->forcePropertyData({ kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal, 0 }, sizeof(rate),
                           &rate);
    out->forcePropertyData({ kAudioDevicePropertyBufferFrameSize, kAudioObjectPropertyScopeGlobal, 0 }, sizeof(frames),
                           &frames);
    float volume = 1.0f;
    out->forcePropertyData({ kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeOutput, 0 }, sizeof(volume),
                           &volume);
    uint32_t transport = kAudioDeviceTransportTypeVirtual;
    out->forcePropertyData({ kAudioDevicePropertyTransportType, kAudioObjectPropertyScopeGlobal, 0 }, sizeof(transport),
                           &transport);
    // The first argument selects the input side. Output goes back to the virtual device, and
    // device 0 leaves no default input.
    hardware.setDefaultDevice(false, hardware.virtualOutputDevice());
    hardware.setDefaultDevice(true, 0);
    // Keeps notifications of the changes above from spilling into what the caller does next.
    waitForNotifications();
}

void setDefaultOutputDevice(AudioObjectID device)
{
    AudioHardware::instance().setDefaultDevice(false, device);
}

void setDefaultInputDevice(AudioObjectID device)
{
    AudioHardware::instance().setDefaultDevice(true, device);
}

OSStatus changeProperty(AudioObjectID device, const AudioObjectPropertyAddress& address, uint32_t size,
                        const void* data)
{
    // Uses findDevice, not find, so the lookup is not limited to virtual devices.
    const auto d = AudioHardware::instance().findDevice(device);
    return d ? d->forcePropertyData(address, size, data) : kAudioHardwareBadDeviceError;
}

OSStatus setNominalSampleRate(AudioObjectID device, double rate)
{
    return changeProperty(device, { kAudioDevicePropertyNominalSampleRate, kAudioObjectPropertyScopeGlobal, 0 },
                          sizeof(rate), &rate);
}

OSStatus setFrameSize(AudioObjectID device, uint32_t frames)
{
    return changeProperty(device, { kAudioDevicePropertyBufferFrameSize, kAudioObjectPropertyScopeGlobal, 0 },
                          sizeof(frames), &frames);
}

void touchProperty(AudioObjectID device, const AudioObjectPropertyAddress& address)
{
    coreaudio::PropertyNotifier::instance().notify(device, address);
}

AudioDeviceDescription description(AudioObjectID device)
{
    const auto d = AudioHardware::instance().findDevice(device);
    return d ? d->description() : AudioDeviceDescription {};
}

void setManualMode(AudioObjectID device, bool manual)
{
    if (const auto d = find(device))
        d->setManualMode(manual);
}

int render(AudioObjectID device, int buffers)
{
    const auto d = find(device);
    return d ? d->render(buffers) : 0;
}

// The shared pointer keeps the device object alive as long as the Renderer, even if the device is
// removed meanwhile.
Renderer::Renderer(AudioObjectID id) : device(find(id))
{
}

int Renderer::render(int buffers) const
{
    return device ? device->render(buffers) : 0;
}

std::vector<std::vector<float>> captured(AudioObjectID device)
{
    const auto d = find(device);
    return d ? d->captured() : std::vector<std::vector<float>> {};
}

void clearCapture(AudioObjectID device)
{
    if (const auto d = find(device))
        d->clearCapture();
}

void setCapturing(AudioObjectID device, bool capture)
{
    if (const auto d = find(device))
        d->setCapturing(capture);
}

bool setCaptureFile(AudioObjectID device, const std::string& path)
{
    const auto d = find(device);
    return d != nullptr && d->setCaptureFile(path);
}

bool waitForCapturedFrames(AudioObjectID device, size_t frames, int timeoutMs)
{
    // False stands for an unknown device as well as for a timeout; the caller cannot tell them
    // apart.
    const auto d = find(device);
    return d && d->waitForCapturedFrames(frames, timeoutMs);
}

void setInputSignal(AudioObjectID device, std::vector<std::vector<float>> signal)
{
    if (const auto d = find(device))
        d->setInputSignal(std::move(signal));
}

void waitForNotifications()
{
    coreaudio::PropertyNotifier::instance().waitUntilDelivered();
}

void setAlsaHidden(bool hidden)
{
    AudioHardware::instance().setAlsaHidden(hidden);
}

} // namespace oc::VirtualAudio
