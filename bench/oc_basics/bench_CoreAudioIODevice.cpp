#include "oc_basics/audio/audio_devices/native/oc_mac_CoreAudio.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// Benchmarks hear only the virtual device.
const bool alsaHidden = [] { return setenv("OC_COREAUDIO_HIDE_ALSA", "1", 1) == 0; }();

// Only copies a prepared block into every output channel: what is left is the device's own work.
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

oc::BigInteger stereo()
{
    oc::BigInteger set;
    set.setRange(0, 2, true);
    return set;
}

// One buffer rendered in manual mode through the device (and the layer's own cycle); "percent_of_buffer" is
// the time per buffer in percent of the buffer's duration (the aim is below 0.1).
void BM_DeviceCostPerBuffer(benchmark::State& state)
{
    benchmark::DoNotOptimize(alsaHidden);
    const int frames = static_cast<int>(state.range(0));
    const oc::AudioObjectID out = oc::VirtualAudio::outputDevice();
    oc::VirtualAudio::setManualMode(out, true);
    oc::VirtualAudio::setCapturing(out, false);
    {
        oc::CoreAudioClasses::CoreAudioIODevice device("Virtual Output", 0, -1, out, 0);
        if (!device.open({}, stereo(), 44100.0, frames).empty())
        {
            state.SkipWithError("the virtual device did not open");
            return;
        }
        CopyCallback callback(frames);
        device.start(&callback);
        for (auto _ : state)
            benchmark::DoNotOptimize(oc::VirtualAudio::render(out, 1));
        device.close();
    }
    const double bufferSeconds = frames / 44100.0;
    state.counters["percent_of_buffer"] = benchmark::Counter(
        bufferSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    oc::VirtualAudio::reset();
}
BENCHMARK(BM_DeviceCostPerBuffer)->Arg(128)->Arg(512)->Arg(2048);

} // namespace
