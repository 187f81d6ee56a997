/*
 * Gives device tests a callback with predictable output, a wait that keeps messages running, and a
 * short way to write channel sets. The callback is called by the device while the test reads its
 * results from another thread, so counters are atomic and the vectors are copied out under a lock.
 */
#pragma once

#include "oc_basics/audio/audio_devices/audio_io/oc_AudioIODevice.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace oc::test
{

// Writes a ramp that runs on across blocks: output channel c of frame n is n * channels + c (+ 1 so that it
// never looks like silence). Counts what the device tells it.
class RampCallback : public AudioIODeviceCallback
{
public:
    void audioDeviceIOCallback(const float** inputs, int numInputs, float** outputs, int numOutputs,
                               int numSamples) override
    {
        // The exchange clears the flag, so one request breaks one call. It throws before anything
        // is written or counted, and the ramp resumes at the same frame.
        if (throwNext.exchange(false))
            throw std::runtime_error("callback broke");
        // With two outputs, frame 3 holds 7 and 8, and frame 4 starts at 9, even in a new block.
        // Floats hold whole numbers exactly up to 16777216, so longer runs may repeat values.
        for (int c = 0; c < numOutputs; ++c)
            for (int i = 0; i < numSamples; ++i)
                outputs[c][i] =
                    static_cast<float>((frame + static_cast<uint64_t>(i)) * static_cast<uint64_t>(numOutputs) +
                                       static_cast<uint64_t>(c) + 1);
        if (numInputs > 0)
        {
            std::lock_guard<std::mutex> guard(lock);
            // Fewer inputs than before drops the recorded samples of the missing channels.
            inputSeen.resize(static_cast<size_t>(numInputs));
            for (int c = 0; c < numInputs; ++c)
                inputSeen[static_cast<size_t>(c)].insert(inputSeen[static_cast<size_t>(c)].end(), inputs[c],
                                                         inputs[c] + numSamples);
        }
        frame += static_cast<uint64_t>(numSamples);
        lastNumSamples = numSamples;
        // Raised last, so a test that sees the new count also sees this block's size and inputs.
        ++blocks;
    }
    void audioDeviceAboutToStart(AudioIODevice* device) override
    {
        ++aboutToStart;
        lastDevice = device;
        rateAtStart = device->getCurrentSampleRate();
    }
    void audioDeviceStopped() override { ++stopped; }
    void audioDeviceError(const std::string& message) override
    {
        std::lock_guard<std::mutex> guard(lock);
        errors.push_back(message);
    }

    std::vector<std::string> errorsSoFar()
    {
        std::lock_guard<std::mutex> guard(lock);
        return errors;
    }
    std::vector<std::vector<float>> inputsSoFar()
    {
        std::lock_guard<std::mutex> guard(lock);
        return inputSeen;
    }

    std::atomic<int> aboutToStart { 0 }, stopped { 0 }, blocks { 0 }, lastNumSamples { 0 };
    std::atomic<double> rateAtStart { 0.0 };
    std::atomic<AudioIODevice*> lastDevice { nullptr };
    std::atomic<bool> throwNext { false };
    uint64_t frame = 0; // on the I/O thread

private:
    std::mutex lock;
    std::vector<std::string> errors;
    std::vector<std::vector<float>> inputSeen;
};

// Runs the message loop (where the device's change timer fires) until the condition holds.
inline bool pumpMessagesUntil(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    // The condition is tested before the clock, so one that already holds returns true without
    // running any messages.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// For example, { 0, 1 } sets the two lowest bits, which is the value 3; an empty list gives an
// empty set.
inline BigInteger channels(std::initializer_list<int> bits)
{
    BigInteger set;
    for (const int b : bits)
        set.setBit(b);
    return set;
}

} // namespace oc::test
