#pragma once

#include "coreaudio/oc_AudioDevice.h"

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace oc::coreaudio
{

// A device without hardware. Its I/O procedures run on a thread paced by a clock at the nominal rate, or, in
// manual mode, only when render() is called, on the caller's thread. Everything the procedures write to the
// output streams is captured, per stream as interleaved samples.
class VirtualDevice : public AudioDevice
{
public:
    VirtualDevice(AudioObjectID id, AudioDeviceDescription description);
    ~VirtualDevice() override;

    void setManualMode(bool manual);
    // Manual mode: one cycle of every started procedure per buffer; the number of cycles made per procedure.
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

protected:
    std::shared_ptr<IORunner> startRunner(AudioDeviceIOProcID procID, const IOProcSlot& slot) override;

private:
    class ClockRunner;
    class ManualRunner;

    void fillInputs(IOCycle& cycle);
    void capture(IOCycle& cycle);

    std::recursive_mutex renderLock; // held for a manual render; a stop waits on it
    std::mutex manualLock;           // guards manualMode and manualRunners
    bool manualMode = false;
    std::vector<std::weak_ptr<ManualRunner>> manualRunners;

    mutable std::mutex captureLock;
    mutable std::condition_variable captureGrew;
    bool capturing = true;
    std::vector<std::vector<float>> capturedStreams;
    std::FILE* captureFile = nullptr;
    std::vector<std::vector<float>> inputSignal;
    size_t inputPosition = 0;
};

} // namespace oc::coreaudio
