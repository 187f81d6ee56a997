#pragma once

#include "coreaudio/oc_CoreAudioTypes.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace oc::coreaudio
{

class AudioHardware;
class IOThread;

// The ALSA devices: the default PCM and one device per playback card, kept up to date by watching /dev/snd.
class AlsaBackend
{
public:
    static AlsaBackend& instance();

    // Adds the devices (the default PCM becomes the default output) and starts watching for card changes.
    void show(AudioHardware& hardware);
    // Stops watching and removes the devices.
    void hide(AudioHardware& hardware);

private:
    AlsaBackend() = default;

    // Adds the PCMs that appeared, removes those that went; the default PCM becomes the default output
    // when it appears (listeners of 'dOut' hear of it).
    void rescan(AudioHardware& hardware);
    // Sleeps until the sound folder changes or `wake` is written (the stop).
    void watchLoop(AudioHardware& hardware, int wake, const std::atomic<bool>& stop);

    std::mutex lock;
    bool shown = false;
    // The PCM name ("default", "hw:N") of every device added, by its id.
    std::map<std::string, AudioObjectID> devicesByPCM;
    std::unique_ptr<IOThread> watcher;
    int watcherWake = -1; // an eventfd, with the watcher
};

} // namespace oc::coreaudio
