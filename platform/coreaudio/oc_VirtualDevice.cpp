/*
 * Runs audio I/O procedures without hardware, feeding them a repeating signal and recording what
 * they write. startRunner gives a procedure either a ClockRunner, with a thread of its own, or a
 * ManualRunner, called from render; both go through runCycle. Render reads an atomically replaced
 * list of runners without a mutex, and an odd renderCount tells startRunner and a stopping runner
 * that a render is in progress. Captured samples, capture file and input signal share captureLock,
 * and atomic flags let a cycle skip that lock when none is in use.
 */
#include "coreaudio/oc_VirtualDevice.h"

#include "coreaudio/oc_IOIdleGate.h"
#include "coreaudio/oc_IOThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace oc::coreaudio
{

namespace
{
// The device whose render runs on this thread: a stop or a render from within a procedure does not wait for it.
thread_local const VirtualDevice* virtualDeviceRenderingHere = nullptr;

// Yields for the first 200 rounds so that a short wait ends quickly, then sleeps so that a long
// one does not keep a core busy.
void virtualDevicePause(int spins)
{
    if (spins < 200)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}
} // namespace

// The thread's function holds shared pointers to the device and the gate, so both stay alive while
// the loop uses them.
class VirtualDevice::ClockRunner : public IORunner
{
public:
    ClockRunner(std::shared_ptr<VirtualDevice> device, AudioDeviceIOProc proc, void* clientData, bool idle)
        : gate(std::make_shared<IOIdleGate>(idle)),
          thread("Virtual Audio IO", [device, proc, clientData, gate = gate](const std::atomic<bool>& stop)
                 { run(*device, proc, clientData, *gate, stop); })
    {
    }

    void stop() override
    {
        // The gate is told first because the thread may be waiting inside it, where the loop's own
        // stop check is not reached.
        gate->requestStop(thread);
        thread.stop();
    }
    void setIdle(bool idle) override { gate->setIdle(idle); }

private:
    // Renders one buffer, then waits for the clock to reach its end, so the procedure is called as often as a
    // sound card would at the nominal rate. While idle the thread sleeps; the clock starts again on waking.
    static void run(VirtualDevice& device, AudioDeviceIOProc proc, void* clientData, IOIdleGate& gate,
                    const std::atomic<bool>& stop)
    {
        using Clock = std::chrono::steady_clock;
        IOCycle cycle;
        // Makes the buffers before the clock starts, so that their allocation does not count
        // against the first deadline.
        device.prepareCycle(cycle);
        auto deadline = Clock::now();
        while (!stop.load())
        {
            if (gate.waitWhileIdle(stop))
            {
                // Time spent idle must not count as lateness. The continue checks stop again
                // before the procedure is called.
                deadline = Clock::now();
                continue;
            }
            device.runCycle(cycle, proc, clientData);
            const double nominal = device.currentSampleRate();
            const double rate = nominal > 0 ? nominal : 44100.0;
            // Advances from the previous deadline, not from now, so the time the procedure takes
            // does not stretch the period: 512 frames at 44100 Hz give about 11.6 ms. The rate is
            // read every cycle, so a change counts from the next deadline on.
            deadline +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(cycle.frames() / rate));
            const auto now = Clock::now();
            // With a smaller delay the deadline stays in the past and sleep_until returns at once,
            // so missed buffers are made up: 100 ms late at 11.6 ms a buffer is about eight cycles
            // back to back.
            if (deadline < now - std::chrono::milliseconds(200))
                deadline = now; // a stalled machine does not make the clock race to catch up
            std::this_thread::sleep_until(deadline);
        }
    }

    // Must stay declared before the thread: members are initialised in this order, and the
    // thread's function copies this pointer.
    std::shared_ptr<IOIdleGate> gate;
    IOThread thread;
};

// The device keeps only weak pointers to its manual runners, so whoever holds the result of
// startRunner owns them. The device is held by plain reference and must outlive the runner.
class VirtualDevice::ManualRunner : public IORunner
{
public:
    // The buffers are made here, at the start, rather than in the first render.
    ManualRunner(VirtualDevice& device, AudioDeviceIOProc proc, void* clientData)
        : device(device), proc(proc), clientData(clientData)
    {
        device.prepareCycle(cycle);
    }

    // Within the device's render.
    void cycleOnce()
    {
        // Checked again here because a stop may arrive after render has looked at isStopped.
        if (!stopped.load())
            device.runCycle(cycle, proc, clientData);
    }
    bool isStopped() const { return stopped.load(); }

    void stop() override
    {
        // The flag must be set before the wait. A render either has already raised renderCount,
        // and is waited for, or raises it later and then sees the flag.
        stopped.store(true);
        device.waitForRenderInProgress();
    }

private:
    VirtualDevice& device;
    AudioDeviceIOProc proc;
    void* clientData;
    IOCycle cycle;
    std::atomic<bool> stopped{ false };
};

VirtualDevice::VirtualDevice(AudioObjectID id, AudioDeviceDescription description)
    : AudioDevice(id, std::move(description))
{
}

VirtualDevice::~VirtualDevice()
{
    setCaptureFile({});
    delete manualRunners.load();
}

void VirtualDevice::setManualMode(bool manual)
{
    std::lock_guard<std::mutex> guard(manualLock);
    // Read only by startRunner, so runners that exist already are not converted.
    manualMode = manual;
}

// Manual runners are published by copying the list, adding to the copy and exchanging the pointer,
// so render never sees a list being changed. Expired entries are dropped on the way. The clock
// branch uses shared_from_this, so the device must be owned by a shared pointer.
std::shared_ptr<IORunner> VirtualDevice::startRunner(AudioDeviceIOProcID, const IOProcSlot& slot)
{
    std::lock_guard<std::mutex> guard(manualLock);
    if (!manualMode)
        return std::make_shared<ClockRunner>(std::static_pointer_cast<VirtualDevice>(shared_from_this()), slot.proc,
                                             slot.clientData, slot.idle);
    auto runner = std::make_shared<ManualRunner>(*this, slot.proc, slot.clientData);
    auto next = std::make_unique<ManualRunners>();
    for (const auto& weak : *manualRunners.load())
        if (!weak.expired())
            next->push_back(weak);
    next->push_back(runner);
    // When a procedure starts another one during a render, the count is odd: the old list stays
    // here until a later start or the destructor, and the new runner first runs in the next
    // render.
    retiredRunners.emplace_back(manualRunners.exchange(next.release()));
    // A render that began before the exchange may still read a retired list.
    if (renderCount.load() % 2 == 0)
        retiredRunners.clear();
    return runner;
}

// False means this thread is already rendering this device; the caller must then leave endRender
// to the outer render. Waiting here instead would never end.
bool VirtualDevice::beginRender() noexcept
{
    if (virtualDeviceRenderingHere == this)
        return false;
    bool expected = false;
    for (int spins = 0; !rendering.compare_exchange_weak(expected, true); ++spins)
    {
        // A failed exchange writes the value it found into expected, which would let the next try
        // succeed against true.
        expected = false;
        virtualDevicePause(spins);
    }
    renderCount.fetch_add(1);
    virtualDeviceRenderingHere = this;
    return true;
}

void VirtualDevice::endRender() noexcept
{
    virtualDeviceRenderingHere = nullptr;
    // Made even before rendering is released. The other way round, the next render could raise the
    // count from 1 to 2 and look finished while it runs.
    renderCount.fetch_add(1);
    rendering.store(false);
}

void VirtualDevice::waitForRenderInProgress() const
{
    if (virtualDeviceRenderingHere == this)
        return;
    // Waits only for the render seen here: if the count is 7, any other value ends the wait, even
    // if another render has begun by then.
    const uint64_t count = renderCount.load();
    for (int spins = 0; count % 2 == 1 && renderCount.load() == count; ++spins)
        virtualDevicePause(spins);
}

int VirtualDevice::render(int buffers)
{
    const bool outermost = beginRender();
    // Loaded after beginRender has made the count odd; otherwise startRunner could free the list
    // while it is being read.
    const ManualRunners& runners = *manualRunners.load();
    int made = 0;
    for (int i = 0; i < buffers; ++i)
    {
        bool any = false;
        // The locked pointer keeps the runner alive through its cycle, even if its owner lets go
        // meanwhile.
        for (const auto& weak : runners)
            if (const std::shared_ptr<ManualRunner> r = weak.lock(); r != nullptr && !r->isStopped())
            {
                r->cycleOnce();
                any = true;
            }
        if (!any)
            break;
        // Counts rounds, not calls: two started procedures and three buffers make six calls and
        // return 3.
        ++made;
    }
    if (outermost)
        endRender();
    return made;
}

void VirtualDevice::prepareCycle(IOCycle& cycle) const
{
    cycle.prepare(inputLayout(), outputLayout(), currentFrameSize());
}

// Each procedure has cycles of its own, so with two started, their outputs are appended to the
// capture one after the other, not mixed, and each cycle takes the next piece of the input signal.
void VirtualDevice::runCycle(IOCycle& cycle, AudioDeviceIOProc proc, void* clientData)
{
    prepareCycle(cycle); // allocates only when the frame size changed
    fillInputs(cycle);
    cycle.call(getID(), proc, clientData);
    capture(cycle);
}

void VirtualDevice::fillInputs(IOCycle& cycle)
{
    AudioBufferList& list = cycle.inputList();
    if (list.mNumberBuffers == 0)
        return;
    if (!inputSignalFlag.load(std::memory_order_acquire))
    {
        for (uint32_t s = 0; s < list.mNumberBuffers; ++s)
            std::memset(list.mBuffers[s].mData, 0, list.mBuffers[s].mDataByteSize);
        return;
    }
    // The signal may have been replaced since the flag was read, so the checks below work on what
    // is there under the lock.
    std::lock_guard<std::mutex> guard(captureLock);
    size_t used = 0;
    for (uint32_t s = 0; s < list.mNumberBuffers; ++s)
    {
        auto* data = static_cast<float*>(list.mBuffers[s].mData);
        const size_t n = list.mBuffers[s].mDataByteSize / sizeof(float);
        const std::vector<float>* signal = s < inputSignal.size() ? &inputSignal[s] : nullptr;
        if (signal == nullptr || signal->empty())
        {
            std::memset(data, 0, n * sizeof(float));
            continue;
        }
        const size_t channels = std::max<uint32_t>(1, list.mBuffers[s].mNumberChannels);
        // An incomplete last frame is left out: 5 samples on a stereo stream make 2 frames.
        const size_t signalFrames = signal->size() / channels;
        for (size_t i = 0; i < n; ++i)
        {
            // Wraps within the signal. A mono signal of 3 frames fills a 4-frame buffer with
            // frames 0, 1, 2, 0, and the next buffer, starting at position 4, with 1, 2, 0, 1.
            const size_t frame = (inputPosition + i / channels) % std::max<size_t>(1, signalFrames);
            data[i] = (*signal)[frame * channels + i % channels];
        }
        used = std::max(used, n / channels);
    }
    // One position serves all streams, so they stay in step although each wraps at its own length.
    inputPosition += used;
}

void VirtualDevice::capture(IOCycle& cycle)
{
    if (!capturingFlag.load(std::memory_order_acquire) && !captureFileFlag.load(std::memory_order_acquire))
        return;
    {
        std::lock_guard<std::mutex> guard(captureLock);
        AudioBufferList& list = cycle.outputList();
        if (captureFile != nullptr && list.mNumberBuffers > 0)
        {
            std::fwrite(list.mBuffers[0].mData, 1, list.mBuffers[0].mDataByteSize, captureFile);
            std::fflush(captureFile);
        }
        // Checked again under the lock, so nothing more is appended once setCapturing(false) has
        // returned. Relaxed order is enough because the lock orders the change.
        if (!capturingFlag.load(std::memory_order_relaxed))
            return;
        // Only ever grows, so samples captured under a layout with more streams are kept.
        capturedStreams.resize(std::max<size_t>(capturedStreams.size(), list.mNumberBuffers));
        for (uint32_t s = 0; s < list.mNumberBuffers; ++s)
        {
            const auto* data = static_cast<const float*>(list.mBuffers[s].mData);
            capturedStreams[s].insert(capturedStreams[s].end(), data,
                                      data + list.mBuffers[s].mDataByteSize / sizeof(float));
        }
    }
    captureGrew.notify_all();
}

bool VirtualDevice::setCaptureFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(captureLock);
    if (captureFile != nullptr)
        std::fclose(captureFile);
    // Append mode extends an existing file. The previous file is closed by now, so a failed open
    // leaves no file capture running.
    captureFile = path.empty() ? nullptr : std::fopen(path.c_str(), "ab");
    captureFileFlag.store(captureFile != nullptr, std::memory_order_release);
    return path.empty() || captureFile != nullptr;
}

void VirtualDevice::setCapturing(bool capture)
{
    std::lock_guard<std::mutex> guard(captureLock);
    capturingFlag.store(capture, std::memory_order_release);
}

std::vector<std::vector<float>> VirtualDevice::captured() const
{
    std::lock_guard<std::mutex> guard(captureLock);
    return capturedStreams;
}

void VirtualDevice::clearCapture()
{
    std::lock_guard<std::mutex> guard(captureLock);
    capturedStreams.clear();
}

bool VirtualDevice::waitForCapturedFrames(size_t frames, int timeoutMs) const
{
    // Fetched before captureLock is taken, so the lock is not held during that call.
    const auto streams = description().outputStreams;
    std::unique_lock<std::mutex> guard(captureLock);
    return captureGrew.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                [&]
                                {
                                    // Sizes count samples, so frames are multiplied by the
                                    // stream's channels: 100 stereo frames need 200 samples.
                                    // Samples captured before the call count too, and a device
                                    // without output streams succeeds at once.
                                    if (capturedStreams.size() < streams.size())
                                        return false;
                                    for (size_t s = 0; s < streams.size(); ++s)
                                        if (capturedStreams[s].size() < frames * std::max<uint32_t>(1, streams[s]))
                                            return false;
                                    return true;
                                });
}

void VirtualDevice::setInputSignal(std::vector<std::vector<float>> signal)
{
    std::lock_guard<std::mutex> guard(captureLock);
    inputSignal = std::move(signal);
    inputPosition = 0;
    // An empty list clears the flag, and cycles then write zeros without taking the lock.
    inputSignalFlag.store(!inputSignal.empty(), std::memory_order_release);
}

} // namespace oc::coreaudio
