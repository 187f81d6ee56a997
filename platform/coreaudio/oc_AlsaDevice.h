#pragma once

#include "coreaudio/oc_AudioDevice.h"

#include <string>

namespace oc::coreaudio
{

// What enumeration found out about one ALSA playback PCM.
struct AlsaPCMInfo
{
    std::string pcmName;   // opened for I/O, e.g. "default" or "plughw:0,0"
    std::string mixerName; // the control device of its "Master" element, empty when none
    AudioDeviceDescription description;
};

// An ALSA playback device: one output stream in float, at the nominal rate and frame size of the moment its
// I/O starts. Underruns are recovered; the 'volm' master volume is written to the mixer.
class AlsaDevice : public AudioDevice
{
public:
    AlsaDevice(AudioObjectID id, AlsaPCMInfo info);

    // The PCM's description from its hardware parameters, or false when it cannot be opened.
    static bool probe(const std::string& pcmName, const std::string& mixerName, AlsaPCMInfo& info);

    const std::string& pcmName() const noexcept { return pcm; }

protected:
    std::shared_ptr<IORunner> startRunner(AudioDeviceIOProcID procID, const IOProcSlot& slot) override;
    OSStatus applyVolume(AudioObjectPropertySelector selector, uint32_t element, float value) override;

private:
    class Runner;

    static void describe(AudioDeviceDescription& d, const std::string& mixerName, unsigned rateMin, unsigned rateMax,
                         unsigned channelsMin, unsigned channelsMax, unsigned long periodMin, unsigned long periodMax);

    std::string pcm;
    std::string mixer;
};

} // namespace oc::coreaudio
