#pragma once

#include "coreaudio/oc_AudioDeviceDescription.h"
#include "coreaudio/oc_CoreAudioTypes.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace oc::coreaudio
{
class VirtualDevice;
}

// The test interface of the virtual backend: devices are added and removed, defaults and properties changed
// (listeners hear of every change), and what the I/O procedures wrote is read back.
namespace oc::VirtualAudio
{

// The always-present two-channel output device "Virtual Output".
AudioObjectID outputDevice();

// A new virtual device; listeners of 'dev#' are told.
AudioObjectID addDevice(const AudioDeviceDescription& description);
// Stops its I/O and removes it ('livn' on the device, 'dev#', and 'dOut'/'dIn ' when it was a default).
// The virtual output device cannot be removed.
bool removeDevice(AudioObjectID device);
// Removes every added virtual device, makes the virtual output the default output again, restores its
// description, switches its manual mode off, clears its capture and stops
// its capture file.
void reset();

void setDefaultOutputDevice(AudioObjectID device);
void setDefaultInputDevice(AudioObjectID device);

// Sets a device property as the hardware would change it by itself: refusals do not apply, listeners hear.
OSStatus changeProperty(AudioObjectID device, const AudioObjectPropertyAddress& address, uint32_t size,
                        const void* data);
OSStatus setNominalSampleRate(AudioObjectID device, double rate);
OSStatus setFrameSize(AudioObjectID device, uint32_t frames);
// Tells the device's listeners that a property changed without changing anything.
void touchProperty(AudioObjectID device, const AudioObjectPropertyAddress& address);

AudioDeviceDescription description(AudioObjectID device);

// Manual mode: started I/O procedures run only when render() is called, on the caller's thread.
void setManualMode(AudioObjectID device, bool manual);
// Renders `buffers` cycles of every started procedure; returns the cycles made (0 when none is started).
int render(AudioObjectID device, int buffers);

// render() for one device found once: a render is then only the device's own cycles, which take no lock and
// allocate nothing while the device neither captures nor has an input signal or a capture file.
class Renderer
{
public:
    explicit Renderer(AudioObjectID device); // an unknown device renders nothing
    int render(int buffers) const;

private:
    std::shared_ptr<coreaudio::VirtualDevice> device;
};

// What the device's I/O procedures wrote, per output stream, interleaved.
std::vector<std::vector<float>> captured(AudioObjectID device);
void clearCapture(AudioObjectID device);
void setCapturing(AudioObjectID device, bool capture);
// Appends what the device writes to its first output stream to the file as it runs (float32 interleaved,
// native order, no header), flushed every cycle; an empty path stops it. False when the file cannot be opened.
bool setCaptureFile(AudioObjectID device, const std::string& path);
bool waitForCapturedFrames(AudioObjectID device, size_t frames, int timeoutMs);
// Interleaved samples per input stream, repeated; none reads zeros.
void setInputSignal(AudioObjectID device, std::vector<std::vector<float>> signal);

// Returns once every property change so far has reached its listeners.
void waitForNotifications();

// Shows or hides the ALSA devices.
void setAlsaHidden(bool hidden);

} // namespace oc::VirtualAudio
