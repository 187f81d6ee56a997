/*
 * Keeps the hardware's list of ALSA output devices in step with the sound cards present. show does
 * a first rescan and then starts a watcher thread, whose watchLoop waits for folder changes and
 * calls rescan again once they settle. rescan compares a fresh enumeration with devicesByPCM and
 * applies only the difference, so a device that stays keeps its id. The lock guards the members
 * and is not held while devices are added or removed. hide ends the watcher first and removes the
 * devices after.
 */
#include "coreaudio/oc_AlsaBackend.h"

#include "coreaudio/oc_AlsaDevice.h"
#include "coreaudio/oc_AudioHardware.h"
#include "coreaudio/oc_IOThread.h"

#include <alsa/asoundlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstring>
#include <utility>
#include <vector>

namespace oc::coreaudio
{

namespace
{

constexpr const char* defaultPCM = "default";
constexpr const char* soundFolder = "/dev/snd";

// The transport type a card's driver stands for.
uint32_t transportForDriver(const std::string& driver, const std::string& cardName)
{
    const auto has = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
    if (has(driver, "USB") || has(driver, "usb"))
        return kAudioDeviceTransportTypeUSB;
    // Tested before the HDA drivers, because an HDMI output can sit behind one: driver "HDA-Intel"
    // with a card named "HDA ATI HDMI" is HDMI, not built in.
    if (has(cardName, "HDMI") || has(driver, "HDMI"))
        return kAudioDeviceTransportTypeHDMI;
    if (has(driver, "Blue") || has(driver, "blue"))
        return kAudioDeviceTransportTypeBluetooth;
    if (has(driver, "FireWire") || has(driver, "Dice") || has(driver, "Fireworks") || has(driver, "BeBoB"))
        return kAudioDeviceTransportTypeFireWire;
    if (has(driver, "HDA") || has(driver, "hda") || has(driver, "ICH") || has(driver, "AC97"))
        return kAudioDeviceTransportTypeBuiltIn;
    return kAudioDeviceTransportTypePCI;
}

// The first playback PCM of a card, -1 when it has none.
int firstPlaybackDevice(snd_ctl_t* ctl, int card)
{
    snd_pcm_info_t* info = nullptr;
    snd_pcm_info_alloca(&info);
    // ALSA's iteration starts from -1 and sets the number back to -1 after the last device. A
    // device without a playback stream fails the info call and is passed over.
    int device = -1;
    while (snd_ctl_pcm_next_device(ctl, &device) >= 0 && device >= 0)
    {
        snd_pcm_info_set_device(info, static_cast<unsigned>(device));
        snd_pcm_info_set_subdevice(info, 0);
        snd_pcm_info_set_stream(info, SND_PCM_STREAM_PLAYBACK);
        if (snd_ctl_pcm_info(ctl, info) >= 0)
            return device;
    }
    return -1;
}

// Every PCM that should be a device now: the default first, then one per playback card.
std::vector<AlsaPCMInfo> enumerate()
{
    std::vector<AlsaPCMInfo> found;
    AlsaPCMInfo defaults;
    defaults.description.name = "Default";
    defaults.description.transportType = kAudioDeviceTransportTypeVirtual;
    if (AlsaDevice::probe(defaultPCM, defaultPCM, defaults))
        found.push_back(defaults);

    int card = -1;
    while (snd_card_next(&card) >= 0 && card >= 0)
    {
        // The plain "hw:N" name serves for the control and the mixer, while the PCM is opened as
        // "plughw:N,D" so that ALSA converts formats the card lacks.
        const std::string hw = "hw:" + std::to_string(card);
        snd_ctl_t* ctl = nullptr;
        if (snd_ctl_open(&ctl, hw.c_str(), 0) < 0)
            continue;
        snd_ctl_card_info_t* cardInfo = nullptr;
        snd_ctl_card_info_alloca(&cardInfo);
        const bool haveInfo = snd_ctl_card_info(ctl, cardInfo) >= 0;
        const int device = firstPlaybackDevice(ctl, card);
        const std::string name = haveInfo ? snd_ctl_card_info_get_name(cardInfo) : hw;
        const std::string driver = haveInfo ? snd_ctl_card_info_get_driver(cardInfo) : "";
        snd_ctl_close(ctl);
        if (device < 0)
            continue;
        AlsaPCMInfo info;
        info.description.name = name;
        info.description.transportType = transportForDriver(driver, name);
        if (AlsaDevice::probe("plughw:" + std::to_string(card) + "," + std::to_string(device), hw, info))
            found.push_back(info);
    }
    return found;
}

// ALSA's own complaints (a missing control device, a busy card) would only clutter standard error: every
// failure is answered through the calls' results.
void quietErrors(const char*, int, const char*, int, const char*, ...) {}

} // namespace

AlsaBackend& AlsaBackend::instance()
{
    // Allocated once and not deleted, so no destructor runs at exit while a watcher thread may
    // still be using the object.
    static AlsaBackend* backend = new AlsaBackend();
    return *backend;
}

void AlsaBackend::show(AudioHardware& hardware)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        if (shown)
            return;
        shown = true;
    }
    // The handler is global to the process. It is set before the first rescan, whose probes may
    // already fail.
    snd_lib_error_set_handler(&quietErrors);
    rescan(hardware);
    std::lock_guard<std::mutex> guard(lock);
    // If this fails, watcherWake is -1 and watchLoop falls back to looking at the stop flag every
    // 100 ms.
    watcherWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    watcher = std::make_unique<IOThread>("ALSA Watcher", [this, &hardware, wake = watcherWake](
                                                             const std::atomic<bool>& stop)
                                         { watchLoop(hardware, wake, stop); });
}

void AlsaBackend::hide(AudioHardware& hardware)
{
    // Everything is moved out under the lock and dealt with after it is released. A rescan on the
    // watcher thread takes the same lock, so waiting for that thread while holding it could
    // deadlock.
    std::unique_ptr<IOThread> oldWatcher;
    int oldWake = -1;
    std::map<std::string, AudioObjectID> devices;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!shown)
            return;
        shown = false;
        oldWatcher = std::move(watcher);
        oldWake = std::exchange(watcherWake, -1);
        devices.swap(devicesByPCM);
    }
    // The flag is raised before the wake is written: the loop answers a wake by testing the flag,
    // and would otherwise go round with nothing to end it.
    if (oldWatcher != nullptr)
        oldWatcher->requestStop();
    if (oldWake >= 0)
    {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(oldWake, &one, sizeof one);
    }
    // The watcher goes before its descriptor is closed, since the loop polls that descriptor.
    oldWatcher.reset();
    if (oldWake >= 0)
        ::close(oldWake);
    for (const auto& d : devices)
        hardware.removeDevice(d.second);
}

void AlsaBackend::rescan(AudioHardware& hardware)
{
    const std::vector<AlsaPCMInfo> present = enumerate();
    std::map<std::string, AudioObjectID> before;
    {
        std::lock_guard<std::mutex> guard(lock);
        before = devicesByPCM;
    }
    // Asked before the loop, which erases known names from the map and would make an old default
    // look new.
    const bool defaultIsNew = before.count(defaultPCM) == 0;
    bool changed = false;
    std::map<std::string, AudioObjectID> after;
    for (const auto& info : present)
    {
        const auto known = before.find(info.pcmName);
        // A PCM still present keeps its id only while the hardware knows the device; otherwise it
        // is added again under a new id, and the old id stays in the map for removal below.
        if (known != before.end() && hardware.findDevice(known->second))
        {
            after[info.pcmName] = known->second;
            before.erase(known);
            continue;
        }
        after[info.pcmName] =
            hardware.addDevice([&](AudioObjectID id) { return std::make_shared<AlsaDevice>(id, info); });
        changed = true;
    }
    // What is left here was not matched by the enumeration: going from "default" and "plughw:1,0"
    // to "default" alone removes the card's device.
    for (const auto& gone : before)
    {
        hardware.removeDevice(gone.second);
        changed = true;
    }
    const auto defaults = after.find(defaultPCM);
    if (defaults != after.end())
    {
        const AudioObjectID current = hardware.defaultDevice(false);
        // A default chosen by someone else stays. ALSA's takes over only from the virtual output
        // or from a device that no longer exists.
        if (defaultIsNew && (current == hardware.virtualOutputDevice() || !hardware.findDevice(current)))
            hardware.setDefaultDevice(false, defaults->second);
        else if (changed && current == defaults->second)
            hardware.announceDefaultChange(false); // the cards behind the default PCM changed
    }
    std::lock_guard<std::mutex> guard(lock);
    devicesByPCM = after;
}

// Watches /dev/snd (or /dev until it appears) and rescans a moment after the last change.
void AlsaBackend::watchLoop(AudioHardware& hardware, int wake, const std::atomic<bool>& stop)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return;
    int soundWatch = inotify_add_watch(fd, soundFolder, IN_CREATE | IN_DELETE);
    int devWatch = soundWatch < 0 ? inotify_add_watch(fd, "/dev", IN_CREATE) : -1;
    bool pending = false;
    int quietPolls = 0;
    while (!stop.load())
    {
        // A change is taken up once the folder has been quiet for three polls; otherwise the thread sleeps.
        pollfd p[2] { { fd, POLLIN, 0 }, { wake, POLLIN, 0 } };
        // With a change pending, or without a wake descriptor, the wait is cut to 100 ms;
        // otherwise it has no limit. Three quiet waits put the rescan about 300 ms after the last
        // event.
        const int ready = ::poll(p, wake >= 0 ? 2 : 1, pending || wake < 0 ? 100 : -1);
        if (ready > 0 && (p[1].revents & POLLIN) != 0)
            continue; // the stop
        if (ready > 0)
        {
            alignas(inotify_event) char buffer[4096];
            // The events' contents do not matter, but they must be read or poll would report the
            // descriptor ready again at once. The descriptor does not block, so the loop ends when
            // it is empty.
            while (::read(fd, buffer, sizeof(buffer)) > 0)
            {
            }
            // Something was created in /dev, so the sound folder is tried again. Once it can be
            // watched, the /dev watch is dropped, as unrelated device nodes would keep waking the
            // thread.
            if (soundWatch < 0)
            {
                soundWatch = inotify_add_watch(fd, soundFolder, IN_CREATE | IN_DELETE);
                if (soundWatch >= 0 && devWatch >= 0)
                {
                    inotify_rm_watch(fd, devWatch);
                    devWatch = -1;
                }
            }
            pending = soundWatch >= 0;
            // Each new event starts the count again, so a card that creates several nodes in a row
            // leads to one rescan.
            quietPolls = 0;
            continue;
        }
        if (pending && ++quietPolls >= 3)
        {
            pending = false;
            rescan(hardware);
        }
    }
    ::close(fd);
}

} // namespace oc::coreaudio
