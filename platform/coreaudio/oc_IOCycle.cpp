/*
 * Builds the buffer lists of an I/O procedure and runs one cycle of it. prepare must come before
 * call, because the lists handed to the procedure are views into blocks that prepare fills.
 */
#include "coreaudio/oc_IOCycle.h"

#include <cstring>
#include <ctime>

namespace oc::coreaudio
{

namespace
{
uint64_t monotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}
} // namespace

void IOCycle::prepare(const std::vector<uint32_t>& inputStreams, const std::vector<uint32_t>& outputStreams,
                      uint32_t frames)
{
    // An unchanged layout keeps its memory and its pointers. The prepared flag matters for a first
    // call with no streams and 0 frames, which equals the initial members although no block exists
    // yet.
    if (prepared && inputStreams == inputLayout && outputStreams == outputLayout && frames == frameCount)
        return;
    inputLayout = inputStreams;
    outputLayout = outputStreams;
    frameCount = frames;
    layOut(inputBlock, inputSamples, inputLayout, frames);
    layOut(outputBlock, outputSamples, outputLayout, frames);
    prepared = true;
}

void IOCycle::layOut(std::vector<uint64_t>& block, std::vector<float>& samples, const std::vector<uint32_t>& streams,
                     uint32_t frames)
{
    const auto count = static_cast<uint32_t>(streams.size());
    // Rounds up to whole 8-byte words: 40 bytes give (40 + 7) / 8 = 5.
    block.assign((audioBufferListSize(count) + sizeof(uint64_t) - 1) / sizeof(uint64_t), 0);
    size_t total = 0;
    for (const uint32_t channels : streams)
        total += static_cast<size_t>(channels) * frames;
    // Sized in full before pointers into it are taken below, as a later reallocation would leave
    // them dangling.
    samples.assign(total, 0.0f);
    auto* list = reinterpret_cast<AudioBufferList*>(block.data());
    list->mNumberBuffers = count;
    size_t offset = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        AudioBuffer& buffer = list->mBuffers[i];
        buffer.mNumberChannels = streams[i];
        buffer.mDataByteSize = static_cast<uint32_t>(streams[i] * frames * sizeof(float));
        // Streams of 2 and 1 channels at 512 frames start at samples 0 and 1024 of 1536.
        buffer.mData = samples.data() + offset;
        offset += static_cast<size_t>(streams[i]) * frames;
    }
}

void IOCycle::zeroOutputs() noexcept
{
    if (!outputSamples.empty()) // an input-only device has no output block
        std::memset(outputSamples.data(), 0, outputSamples.size() * sizeof(float));
}

void IOCycle::call(AudioObjectID device, AudioDeviceIOProc proc, void* clientData)
{
    zeroOutputs();
    AudioTimeStamp now;
    now.mSampleTime = sampleTime;
    now.mHostTime = monotonicNanoseconds();
    try
    {
        proc(device, &now, &inputList(), &now, &outputList(), &now, clientData);
    }
    catch (...)
    {
        zeroOutputs();
    }
    // Advances after a failed call too, so the position keeps counting cycles.
    sampleTime += frameCount;
}

} // namespace oc::coreaudio
