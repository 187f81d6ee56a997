#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{

// Benchmarks hear only the virtual device.
const bool alsaHidden = [] { return setenv("OC_COREAUDIO_HIDE_ALSA", "1", 1) == 0; }();

// Only copies a prepared block into every output channel.
class CopyCallback : public oc::AudioIODeviceCallback
{
public:
    explicit CopyCallback(int frames) : block(static_cast<size_t>(frames), 0.25f) {}

    void audioDeviceIOCallback(const float**, int, float** outputs, int numOutputs, int numSamples) override
    {
        for (int c = 0; c < numOutputs; ++c)
            std::copy(block.begin(), block.begin() + numSamples, outputs[c]);
    }
    void audioDeviceAboutToStart(oc::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::vector<float> block;
};

// One buffer rendered in manual mode through the manager, with one or two callbacks. The device's own share is
// BM_DeviceCostPerBuffer (bench_CoreAudioIODevice); the difference is the manager's dispatch and mixing.
// "percent_of_buffer" is the time per buffer in percent of the buffer's duration (the aim is below 0.1).
void BM_ManagerCostPerBuffer(benchmark::State& state)
{
    benchmark::DoNotOptimize(alsaHidden);
    const int frames = static_cast<int>(state.range(0));
    const int numCallbacks = static_cast<int>(state.range(1));
    const oc::AudioObjectID out = oc::VirtualAudio::outputDevice();
    oc::VirtualAudio::setManualMode(out, true);
    oc::VirtualAudio::setCapturing(out, false);
    {
        oc::AudioDeviceManager manager;
        oc::AudioDeviceManager::AudioDeviceSetup setup;
        setup.outputDeviceName = "Virtual Output";
        setup.sampleRate = 44100;
        setup.bufferSize = frames;
        if (!manager.initialise(0, 2, "", false, "", &setup).empty())
        {
            state.SkipWithError("the virtual device did not open");
            return;
        }
        std::vector<std::unique_ptr<CopyCallback>> callbacks;
        for (int i = 0; i < numCallbacks; ++i)
        {
            callbacks.push_back(std::make_unique<CopyCallback>(frames));
            manager.addAudioCallback(callbacks.back().get());
        }
        for (auto _ : state)
            benchmark::DoNotOptimize(oc::VirtualAudio::render(out, 1));
        for (auto& callback : callbacks)
            manager.removeAudioCallback(callback.get());
        manager.closeAudioDevice();
    }
    const double bufferSeconds = frames / 44100.0;
    state.counters["percent_of_buffer"] = benchmark::Counter(
        bufferSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    oc::VirtualAudio::reset();
}
BENCHMARK(BM_ManagerCostPerBuffer)->Args({ 512, 1 })->Args({ 512, 2 })->Args({ 128, 1 })->Args({ 128, 2 });

} // namespace
