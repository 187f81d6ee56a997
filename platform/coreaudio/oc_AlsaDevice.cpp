/*
 * Plays audio through one ALSA PCM and reads or sets its card's master volume. probe opens a PCM
 * briefly and has describe turn its limits into a device description. startRunner opens the PCM
 * again, configures it from that description and hands it to a Runner, whose thread fills a cycle
 * from the client's procedure and writes it until stopped. From then on that thread alone uses the
 * handle, and closes it on its way out. Volume changes take another path: applyVolume opens the
 * mixer for the one call and closes it again.
 */
#include "coreaudio/oc_AlsaDevice.h"

#include "coreaudio/oc_IOIdleGate.h"
#include "coreaudio/oc_IOThread.h"
#include "coreaudio/oc_PropertyNotifier.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cmath>

namespace oc::coreaudio
{

namespace
{

// The largest frame size offered, in frames, even where a card allows longer periods.
constexpr uint32_t largestFrameSize = 8192;

// The "Master" playback element of a control device; null when it has none. The mixer stays open in `out`.
snd_mixer_elem_t* openMasterElement(const std::string& mixerName, snd_mixer_t*& out)
{
    // The caller must close the mixer when an element is returned, because the element belongs to
    // it. On each failure the mixer is already closed and `out` is null.
    out = nullptr;
    if (mixerName.empty() || snd_mixer_open(&out, 0) < 0)
        return nullptr;
    if (snd_mixer_attach(out, mixerName.c_str()) < 0 || snd_mixer_selem_register(out, nullptr, nullptr) < 0 ||
        snd_mixer_load(out) < 0)
    {
        snd_mixer_close(out);
        out = nullptr;
        return nullptr;
    }
    snd_mixer_selem_id_t* id = nullptr;
    snd_mixer_selem_id_alloca(&id);
    snd_mixer_selem_id_set_name(id, "Master");
    snd_mixer_elem_t* element = snd_mixer_find_selem(out, id);
    if (element == nullptr || !snd_mixer_selem_has_playback_volume(element))
    {
        snd_mixer_close(out);
        out = nullptr;
        return nullptr;
    }
    return element;
}

bool readMasterVolume(const std::string& mixerName, float& volume)
{
    snd_mixer_t* mixer = nullptr;
    snd_mixer_elem_t* element = openMasterElement(mixerName, mixer);
    if (element == nullptr)
        return false;
    long low = 0, high = 0, value = 0;
    snd_mixer_selem_get_playback_volume_range(element, &low, &high);
    // The front left channel stands for all of them.
    const bool ok = snd_mixer_selem_get_playback_volume(element, SND_MIXER_SCHN_FRONT_LEFT, &value) == 0;
    // Raw mixer steps become 0 to 1: step 43 of a range 0 to 86 gives 0.5. A range without width
    // gives 0 instead of dividing by zero.
    volume = high > low ? static_cast<float>(value - low) / static_cast<float>(high - low) : 0.0f;
    snd_mixer_close(mixer);
    return ok;
}

int configure(snd_pcm_t* pcm, unsigned channels, unsigned rate, snd_pcm_uframes_t period)
{
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    // Each call narrows the choices left by the ones before it. The first error skips the rest and
    // is what the caller gets.
    int err = snd_pcm_hw_params_any(pcm, params);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_resample(pcm, params, 1);
    // Interleaved access and float samples must match Runner::write, which passes the cycle's
    // float buffer to snd_pcm_writei.
    if (err >= 0)
        err = snd_pcm_hw_params_set_access(pcm, params, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (err >= 0)
        err = snd_pcm_hw_params_set_format(pcm, params, SND_PCM_FORMAT_FLOAT);
    if (err >= 0)
        err = snd_pcm_hw_params_set_channels(pcm, params, channels);
    if (err >= 0)
        err = snd_pcm_hw_params_set_rate_near(pcm, params, &rate, nullptr);
    if (err >= 0)
        err = snd_pcm_hw_params_set_period_size_near(pcm, params, &period, nullptr);
    // The call above has put the period really chosen into `period`, so the buffer holds four of
    // those: a period of 512 frames asks for 2048.
    snd_pcm_uframes_t buffer = period * 4;
    if (err >= 0)
        err = snd_pcm_hw_params_set_buffer_size_near(pcm, params, &buffer);
    if (err >= 0)
        err = snd_pcm_hw_params(pcm, params);
    return err;
}

} // namespace

// Opens the PCM when started (so a failure is the start's), then writes one cycle after the other; the
// blocking write paces the procedure. While idle, the card plays out what it was given and the thread sleeps.
class AlsaDevice::Runner : public IORunner
{
public:
    // The thread's function holds the device and the gate by shared pointer, so both outlive its
    // last cycle even if the runner's other owners let go.
    Runner(std::shared_ptr<AlsaDevice> device, snd_pcm_t* pcm, AudioDeviceIOProc proc, void* clientData, bool idle)
        : gate(std::make_shared<IOIdleGate>(idle)),
          thread("ALSA Audio IO", [device, pcm, proc, clientData, gate = gate](const std::atomic<bool>& stop)
                 { run(*device, pcm, proc, clientData, *gate, stop); })
    {
    }

    void stop() override
    {
        // The request goes through the gate first, because an idle thread sleeps there and is not
        // looking at the stop flag.
        gate->requestStop(thread);
        thread.stop();
    }
    void setIdle(bool idle) override { gate->setIdle(idle); }

private:
    static void run(AlsaDevice& device, snd_pcm_t* pcm, AudioDeviceIOProc proc, void* clientData, IOIdleGate& gate,
                    const std::atomic<bool>& stop)
    {
        IOCycle cycle;
        const std::vector<uint32_t> noInputs;
        try
        {
            while (!stop.load())
            {
                if (gate.isIdle())
                {
                    // Draining plays out the queued frames and leaves the PCM stopped, so it has
                    // to be prepared before the next write. The loop then starts over, since the
                    // wait may have ended for a stop and not for new work.
                    snd_pcm_drain(pcm);
                    gate.waitWhileIdle(stop);
                    snd_pcm_prepare(pcm);
                    continue;
                }
                // Layout and frame size are asked for on each cycle, not kept from the start.
                // There are no inputs, as the PCM is opened for playback only.
                cycle.prepare(noInputs, device.outputLayout(), device.currentFrameSize());
                cycle.call(device.getID(), proc, clientData);
                write(pcm, cycle, stop);
            }
        }
        catch (...)
        {
        }
        snd_pcm_drain(pcm);
        snd_pcm_close(pcm);
    }

    static void write(snd_pcm_t* pcm, IOCycle& cycle, const std::atomic<bool>& stop)
    {
        AudioBufferList& list = cycle.outputList();
        if (list.mNumberBuffers == 0)
            return;
        // Only the first buffer is written, which fits the single output stream that describe sets
        // up.
        const auto* data = static_cast<const float*>(list.mBuffers[0].mData);
        const unsigned channels = std::max<uint32_t>(1, list.mBuffers[0].mNumberChannels);
        snd_pcm_uframes_t left = cycle.frames();
        while (left > 0 && !stop.load())
        {
            // ALSA may take fewer frames than offered. If it takes 200 of 512 stereo frames, the
            // pointer moves on by 400 floats and 312 frames are left for the next round.
            const snd_pcm_sframes_t written = snd_pcm_writei(pcm, data, left);
            if (written < 0)
            {
                // Underruns and suspends are recovered; anything else ends this cycle's write.
                if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                    return;
                // After a recovery nothing has been consumed, so the same frames are offered
                // again.
                continue;
            }
            data += static_cast<size_t>(written) * channels;
            left -= static_cast<snd_pcm_uframes_t>(written);
        }
    }

    // Must stay declared before the thread: members are initialised in this order, and the
    // thread's function copies the gate.
    std::shared_ptr<IOIdleGate> gate;
    IOThread thread;
};

AlsaDevice::AlsaDevice(AudioObjectID id, AlsaPCMInfo info)
    : AudioDevice(id, std::move(info.description)), pcm(std::move(info.pcmName)), mixer(std::move(info.mixerName))
{
}

bool AlsaDevice::probe(const std::string& pcmName, const std::string& mixerName, AlsaPCMInfo& info)
{
    info.pcmName = pcmName;
    info.mixerName = mixerName;
    snd_pcm_t* handle = nullptr;
    // Opening without blocking makes a card in use answer -EBUSY at once, where a blocking open
    // could wait for it.
    const int opened = snd_pcm_open(&handle, pcmName.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (opened == -EBUSY)
    {
        // Another program holds the card: it is listed with common values, and its start fails while it is busy.
        describe(info.description, mixerName, 8000, 192000, 2, 2, 16, largestFrameSize);
        return true;
    }
    if (opened < 0)
        return false;
    snd_pcm_hw_params_t* params = nullptr;
    snd_pcm_hw_params_alloca(&params);
    unsigned rateMin = 0, rateMax = 0, channelsMin = 0, channelsMax = 0;
    snd_pcm_uframes_t periodMin = 0, periodMax = 0;
    // Nothing is set on the PCM. The unrestricted parameter space is enough to read the limits
    // from.
    const bool ok = snd_pcm_hw_params_any(handle, params) >= 0 &&
                    snd_pcm_hw_params_get_rate_min(params, &rateMin, nullptr) >= 0 &&
                    snd_pcm_hw_params_get_rate_max(params, &rateMax, nullptr) >= 0 &&
                    snd_pcm_hw_params_get_channels_min(params, &channelsMin) >= 0 &&
                    snd_pcm_hw_params_get_channels_max(params, &channelsMax) >= 0 &&
                    snd_pcm_hw_params_get_period_size_min(params, &periodMin, nullptr) >= 0 &&
                    snd_pcm_hw_params_get_period_size_max(params, &periodMax, nullptr) >= 0;
    snd_pcm_close(handle);
    if (!ok)
        return false;
    describe(info.description, mixerName, rateMin, rateMax, channelsMin, channelsMax, periodMin, periodMax);
    return true;
}

void AlsaDevice::describe(AudioDeviceDescription& d, const std::string& mixerName, unsigned rateMin, unsigned rateMax,
                          unsigned channelsMin, unsigned channelsMax, unsigned long periodMin, unsigned long periodMax)
{
    // Stereo is chosen wherever the PCM allows it, otherwise its smallest count: 1 to 8 channels
    // give 2, 4 to 8 give 4, and mono gives 1.
    const unsigned channels = (channelsMin <= 2 && 2 <= channelsMax) ? 2 : std::max(1u, channelsMin);
    d.outputStreams = { channels };
    d.outputChannelNames.clear();
    d.inputStreams.clear();
    d.sampleRateRanges = { { static_cast<double>(rateMin), static_cast<double>(rateMax) } };
    // The first candidate in range wins: 8000 to 192000 gives 48000, 32000 to 44100 gives 44100,
    // and 8000 to 32000 falls through to its minimum, 8000.
    for (const double preferred : { 48000.0, 44100.0, static_cast<double>(rateMin) })
        if (rateMin <= preferred && preferred <= rateMax)
        {
            d.nominalSampleRate = preferred;
            break;
        }
    // Periods of 32 to 65536 frames become a range of 32 to 8192 with 512 as the starting size. A
    // minimum of 1024 raises that size to 1024, and periods of 1 to 8 collapse to 16 throughout.
    const auto smallest = static_cast<double>(std::max<unsigned long>(periodMin, 16));
    const auto largest = static_cast<double>(std::clamp<unsigned long>(periodMax, periodMin, largestFrameSize));
    d.frameSizeRanges = { { smallest, std::max(smallest, largest) } };
    d.frameSize = static_cast<uint32_t>(std::clamp(512.0, smallest, std::max(smallest, largest)));
    d.bitsPerChannel = 32;
    d.volumeScalars.clear();
    // The entry for element 0, the master, exists only when the mixer has a usable element.
    // Without it the base class refuses the volume property and applyVolume is not reached.
    float volume = 0;
    if (readMasterVolume(mixerName, volume))
        d.volumeScalars[0] = volume;
}

// Opened without blocking, so a busy device fails the start at once; the writes then block. Null when the PCM
// cannot be opened or does not take the parameters.
static snd_pcm_t* openConfigured(const std::string& name, unsigned channels, unsigned rate, snd_pcm_uframes_t period)
{
    snd_pcm_t* handle = nullptr;
    if (snd_pcm_open(&handle, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    snd_pcm_nonblock(handle, 0);
    if (configure(handle, channels, rate, period) < 0)
    {
        snd_pcm_close(handle);
        return nullptr;
    }
    return handle;
}

// Called by AudioDevice::start with procLock held, so it must not call back into methods that take
// that lock. A null result becomes the start's error.
std::shared_ptr<IORunner> AlsaDevice::startRunner(AudioDeviceIOProcID, const IOProcSlot& slot)
{
    // A copy taken under stateLock, so rate, channels and frame size belong together even if a
    // property is set meanwhile.
    const AudioDeviceDescription d = description();
    const auto rate = static_cast<unsigned>(std::lround(d.nominalSampleRate));
    const unsigned channels = d.outputStreams.empty() ? 2 : d.outputStreams.front();
    snd_pcm_t* handle = openConfigured(pcm, channels, rate, d.frameSize);
    // A PCM that does not take float itself gets it through the plug layer.
    if (handle == nullptr && pcm.rfind("plug", 0) != 0)
        handle = openConfigured("plug:" + pcm, channels, rate, d.frameSize);
    if (handle == nullptr)
        return nullptr;
    // The cast relies on the device being owned by a shared pointer, as rescan creates it;
    // shared_from_this would throw otherwise.
    return std::make_shared<Runner>(std::static_pointer_cast<AlsaDevice>(shared_from_this()), handle, slot.proc,
                                    slot.clientData, slot.idle);
}

OSStatus AlsaDevice::applyVolume(AudioObjectPropertySelector selector, uint32_t element, float value)
{
    // Only the master volume has a mixer element behind it, so channel volumes and the virtual
    // master are refused.
    if (selector != kAudioDevicePropertyVolumeScalar || element != kAudioObjectPropertyElementMaster)
        return kAudioHardwareUnknownPropertyError;
    snd_mixer_t* handle = nullptr;
    snd_mixer_elem_t* master = openMasterElement(mixer, handle);
    if (master == nullptr)
        return kAudioHardwareUnspecifiedError;
    long low = 0, high = 0;
    snd_mixer_selem_get_playback_volume_range(master, &low, &high);
    // The inverse of readMasterVolume: 0.5 in a range of 0 to 87 is 43.5 and is rounded to step
    // 44. The base class has already limited the value to 0 to 1.
    const long target = low + std::lround(static_cast<double>(high - low) * value);
    const int err = snd_mixer_selem_set_playback_volume_all(master, target);
    snd_mixer_close(handle);
    return err < 0 ? kAudioHardwareUnspecifiedError : noErr;
}

} // namespace oc::coreaudio
