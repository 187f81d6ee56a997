#include "oc_basics/audio/audio_devices/audio_io/oc_CallbackGate.h"

#include <chrono>
#include <thread>

namespace oc
{

namespace
{
// The gates the current thread is inside, innermost last: a device's gate and the device manager's in one
// audio callback. Deeper nesting than this only counts, and is then taken as inside any gate (no wait rather
// than a wait for oneself).
constexpr int callbackGatesTracked = 8;
thread_local const CallbackGate* gatesOfThisThread[callbackGatesTracked];
thread_local int gateDepthOfThisThread = 0;

constexpr int callbackGateSpinsBeforeSleeping = 200;
} // namespace

CallbackGate::Pass::Pass(CallbackGate& g) noexcept : gate(g), turn(g.enter()) {}

CallbackGate::Pass::~Pass()
{
    gate.leave(turn);
}

int CallbackGate::enter() noexcept
{
    for (;;)
    {
        const int turn = currentTurn.load();
        inside[turn].fetch_add(1);
        // A writer that switched the turn in between may already have seen this counter at zero.
        if (currentTurn.load() == turn)
        {
            if (gateDepthOfThisThread < callbackGatesTracked)
                gatesOfThisThread[gateDepthOfThisThread] = this;
            ++gateDepthOfThisThread;
            return turn;
        }
        inside[turn].fetch_sub(1);
    }
}

void CallbackGate::leave(int turn) noexcept
{
    --gateDepthOfThisThread;
    inside[turn].fetch_sub(1);
}

bool CallbackGate::isInsideOnThisThread() const noexcept
{
    if (gateDepthOfThisThread > callbackGatesTracked)
        return true;
    for (int i = 0; i < gateDepthOfThisThread; ++i)
        if (gatesOfThisThread[i] == this)
            return true;
    return false;
}

bool CallbackGate::waitForCallbacks()
{
    if (isInsideOnThisThread())
        return false;
    std::lock_guard<std::mutex> guard(waiting);
    const int old = currentTurn.load();
    currentTurn.store(1 - old);
    for (int spins = 0; inside[old].load() != 0; ++spins)
    {
        if (spins < callbackGateSpinsBeforeSleeping)
            std::this_thread::yield();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

} // namespace oc
