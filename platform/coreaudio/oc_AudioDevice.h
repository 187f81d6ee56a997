#pragma once

#include "coreaudio/oc_AudioDeviceDescription.h"
#include "coreaudio/oc_AudioObject.h"
#include "coreaudio/oc_IOCycle.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace oc::coreaudio
{

// A running I/O procedure; the backend decides what drives it.
class IORunner
{
public:
    virtual ~IORunner() = default;
    // Returns once the procedure is no longer called (at once on the runner's own thread).
    virtual void stop() = 0;
    // The owner's hint that the procedure would render only silence; a runner may stop calling it meanwhile
    // and calls it again at once when the hint is withdrawn. Runners driven by their caller ignore it.
    virtual void setIdle(bool) {}
};

// A device object: its properties come from its description, its I/O from the backend (startRunner).
class AudioDevice : public AudioObject, public std::enable_shared_from_this<AudioDevice>
{
public:
    AudioDevice(AudioObjectID id, AudioDeviceDescription description);
    ~AudioDevice() override;

    AudioObjectID getID() const noexcept { return objectID; }
    AudioDeviceDescription description() const;

    bool hasProperty(const AudioObjectPropertyAddress& address) override;
    OSStatus getPropertyDataSize(const AudioObjectPropertyAddress& address, uint32_t qualifierSize,
                                 const void* qualifier, uint32_t* outSize) override;
    OSStatus getPropertyData(const AudioObjectPropertyAddress& address, uint32_t qualifierSize, const void* qualifier,
                             uint32_t* ioSize, void* out) override;
    OSStatus setPropertyData(const AudioObjectPropertyAddress& address, uint32_t qualifierSize, const void* qualifier,
                             uint32_t size, const void* data) override;

    // The test interface's setter: refusals do not apply; listeners hear of a change.
    OSStatus forcePropertyData(const AudioObjectPropertyAddress& address, uint32_t size, const void* data);

    OSStatus createIOProc(AudioDeviceIOProc proc, void* clientData, AudioDeviceIOProcID* outID);
    OSStatus destroyIOProc(AudioDeviceIOProcID procID);
    OSStatus start(AudioDeviceIOProcID procID);
    OSStatus stop(AudioDeviceIOProcID procID);
    // Kept by the procedure across stops and starts.
    OSStatus setIdle(AudioDeviceIOProcID procID, bool idle);
    bool isRunning() const;

    // The device goes away: every procedure is stopped.
    void shutDown();

protected:
    struct IOProcSlot
    {
        AudioDeviceIOProc proc = nullptr;
        void* clientData = nullptr;
        std::shared_ptr<IORunner> runner; // set while started
        bool idle = false;                 // the hint a runner starts with
    };

    virtual std::shared_ptr<IORunner> startRunner(AudioDeviceIOProcID procID, const IOProcSlot& slot) = 0;
    // Backends with real hardware apply a volume here; a failure keeps the old value.
    virtual OSStatus applyVolume(AudioObjectPropertySelector selector, uint32_t element, float value);

    // What the next cycle uses, read without a lock: the stream layouts never change, the frame size and rate
    // follow the description.
    const std::vector<uint32_t>& inputLayout() const noexcept { return ioInputStreams; }
    const std::vector<uint32_t>& outputLayout() const noexcept { return ioOutputStreams; }
    uint32_t currentFrameSize() const noexcept { return ioFrameSize.load(std::memory_order_acquire); }
    double currentSampleRate() const noexcept { return ioSampleRate.load(std::memory_order_acquire); }

    mutable std::mutex stateLock; // guards desc
    AudioDeviceDescription desc;

private:
    OSStatus setProperty(const AudioObjectPropertyAddress& address, uint32_t size, const void* data, bool force);
    OSStatus readProperty(const AudioObjectPropertyAddress& address, std::vector<uint8_t>& bytes,
                          uint32_t qualifierSize, const void* qualifier) const;
    const std::vector<AudioDeviceDescription::DataSource>* dataSourcesFor(AudioObjectPropertyScope scope) const;
    void notifyChange(AudioObjectPropertySelector selector, AudioObjectPropertyScope scope, uint32_t element) const;

    const AudioObjectID objectID;
    const std::vector<uint32_t> ioInputStreams, ioOutputStreams;
    std::atomic<uint32_t> ioFrameSize; // written with desc, under stateLock
    std::atomic<double> ioSampleRate;
    mutable std::mutex procLock; // guards procs and nextProcID
    std::map<AudioDeviceIOProcID, IOProcSlot> procs;
    AudioDeviceIOProcID nextProcID = 1;
    bool gone = false;
    std::atomic<int> runningProcs { 0 }; // changed under procLock, read without it
};

} // namespace oc::coreaudio
