#pragma once

#include "coreaudio/oc_AudioDevice.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace oc::coreaudio
{

// A device without hardware. Its I/O procedures run on a thread paced by a clock at the nominal rate, or, in
// manual mode, only when render() is called, on the caller's thread. Everything the procedures write to the
// output streams is captured, per stream as interleaved samples. A cycle takes no lock and allocates nothing
// unless it captures or has an input signal or a capture file.
class VirtualDevice : public AudioDevice
{
public:
    VirtualDevice(AudioObjectID id, AudioDeviceDescription description);
    ~VirtualDevice() override;

    void setManualMode(bool manual);
    // Manual mode: one cycle of every started procedure per buffer; the number of cycles made per procedure.
    // Renders on several threads take turns; a render from within a procedure renders at once.
    int render(int buffers);

    void setCapturing(bool capture);
    std::vector<std::vector<float>> captured() const;
    void clearCapture();
    // Appends what the procedures write to the first output stream to the file (float32 interleaved, native
    // order, no header), flushed every cycle so another process can follow it; an empty path stops it.
    bool setCaptureFile(const std::string& path);
    // Waits until every output stream has captured at least `frames` frames.
    bool waitForCapturedFrames(size_t frames, int timeoutMs) const;

    // Interleaved samples per input stream, repeated cycle after cycle; empty inputs read zeros.
    void setInputSignal(std::vector<std::vector<float>> signal);

    // One cycle of one procedure: fills inputs, calls it, captures the outputs. On the runner's thread.
    void runCycle(IOCycle& cycle, AudioDeviceIOProc proc, void* clientData);
    // Makes the cycle's buffers for the current layout and frame size.
    void prepareCycle(IOCycle& cycle) const;

protected:
    std::shared_ptr<IORunner> startRunner(AudioDeviceIOProcID procID, const IOProcSlot& slot) override;

private:
    class ClockRunner;
    class ManualRunner;

    using ManualRunners = std::vector<std::weak_ptr<ManualRunner>>;

    void fillInputs(IOCycle& cycle);
    void capture(IOCycle& cycle);
    bool beginRender() noexcept;
    void endRender() noexcept;
    // A stopped manual runner is no longer called once this returns (at once from within a render).
    void waitForRenderInProgress() const;

    std::mutex manualLock; // guards manualMode, the runner list's changes and retiredRunners
    bool manualMode = false;
    // The started manual runners as render() reads them; a replaced list is freed once no render runs.
    std::atomic<ManualRunners*> manualRunners{ new ManualRunners() };
    std::vector<std::unique_ptr<ManualRunners>> retiredRunners;
    std::atomic<bool> rendering{ false };     // one render at a time
    std::atomic<uint64_t> renderCount{ 0 };   // renders begun and ended: odd while one runs

    // Read by every cycle without the lock; the rest only while one of them is set.
    std::atomic<bool> capturingFlag{ true }, captureFileFlag{ false }, inputSignalFlag{ false };
    mutable std::mutex captureLock;
    mutable std::condition_variable captureGrew;
    std::vector<std::vector<float>> capturedStreams;
    std::FILE* captureFile = nullptr;
    std::vector<std::vector<float>> inputSignal;
    size_t inputPosition = 0;
};

} // namespace oc::coreaudio
