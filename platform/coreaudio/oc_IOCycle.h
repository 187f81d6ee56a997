#pragma once

#include "coreaudio/oc_CoreAudioTypes.h"

#include <cstdint>
#include <vector>

namespace oc::coreaudio
{

// The buffers of one I/O procedure and one call of it: one interleaved float buffer per stream of exactly the
// frame size, outputs zeroed before the call. Buffers are only reallocated when the layout or frame size change.
class IOCycle
{
public:
    void prepare(const std::vector<uint32_t>& inputStreams, const std::vector<uint32_t>& outputStreams,
                 uint32_t frames);

    // An exception from the procedure leaves silence in the outputs; it never leaves this call.
    void call(AudioObjectID device, AudioDeviceIOProc proc, void* clientData);

    AudioBufferList& inputList() noexcept { return *reinterpret_cast<AudioBufferList*>(inputBlock.data()); }
    AudioBufferList& outputList() noexcept { return *reinterpret_cast<AudioBufferList*>(outputBlock.data()); }
    uint32_t frames() const noexcept { return frameCount; }

private:
    static void layOut(std::vector<uint64_t>& block, std::vector<float>& samples, const std::vector<uint32_t>& streams,
                       uint32_t frames);
    void zeroOutputs() noexcept;

    std::vector<uint32_t> inputLayout, outputLayout;
    uint32_t frameCount = 0;
    bool prepared = false;
    std::vector<uint64_t> inputBlock, outputBlock; // aligned storage of the buffer lists
    std::vector<float> inputSamples, outputSamples;
    double sampleTime = 0.0;
};

} // namespace oc::coreaudio
