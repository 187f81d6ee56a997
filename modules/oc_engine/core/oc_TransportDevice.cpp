#include "oc_engine/core/oc_TransportImpl.h"

#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_core/audio/oc_IAudioMixer.h"

#include <algorithm>

namespace oc
{

namespace
{

// A device that worked this long since its last error or restart counts as healthy again.
constexpr int64_t healthyAfterMs = 10000;
constexpr int firstRestartDelayMs = 1000;
constexpr int longestRestartDelayMs = 30000;

} // namespace

// A device that fails on every start would otherwise be restarted as fast as it fails.
void TransportImpl::OnAudioMixerDeviceError(std::string message)
{
    CTracer::Instance()->Write(CTracer::ERROR, "Audio device error: %s", message.c_str());
    mixer.SetPlay(false);
    const int64_t now = deviceClock->now().toMilliseconds();
    const bool healthy = !hadDeviceError || now - lastDeviceErrorMs > healthyAfterMs;
    hadDeviceError = true;
    lastDeviceErrorMs = now;
    if (healthy)
    {
        deviceRestartTimer.stopTimer();
        deviceRestartDelayMs = firstRestartDelayMs;
        restartDeviceNow();
        return;
    }
    if (deviceRestartTimer.isTimerRunning())
        return;
    deviceRestartTimer.startTimer(deviceRestartDelayMs);
    deviceRestartDelayMs = std::min(deviceRestartDelayMs * 2, longestRestartDelayMs);
}

void TransportImpl::restartDeviceNow()
{
    deviceRestartTimer.stopTimer();
    if (!listeningToMixer)
        return;
    // The restart counts as the latest event: an error right after it is no sign of health.
    if (hadDeviceError)
        lastDeviceErrorMs = deviceClock->now().toMilliseconds();
    mixer.StopDevice();
    mixer.StartDevice();
}

void TransportImpl::DeviceRestartTimer::timerCallback()
{
    transport.restartDeviceNow();
}

// The user asks for sound: a waiting restart happens now and the wait starts again from the shortest.
void TransportImpl::resetDeviceRestarts()
{
    const bool waiting = deviceRestartTimer.isTimerRunning();
    hadDeviceError = false;
    deviceRestartDelayMs = firstRestartDelayMs;
    if (waiting)
        restartDeviceNow();
}

void TransportImpl::startAudioDevice()
{
    deviceRestartTimer.stopTimer();
    hadDeviceError = false;
    deviceRestartDelayMs = firstRestartDelayMs;
    mixer.StartDevice();
}

} // namespace oc
