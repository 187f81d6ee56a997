// The callback gate: a writer waits for the callback in progress, never for one that came after it, and never
// for itself; and the same through the device manager on the virtual device, rendered on a thread of the test.
#include "oc_basics/audio/audio_devices/audio_io/oc_AudioDeviceManager.h"
#include "oc_basics/audio/audio_devices/audio_io/oc_CallbackGate.h"

#include "coreaudio/oc_VirtualAudio.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace oc
{
namespace
{

// Waits for a condition another thread makes true; false after the (generous) timeout.
bool gateTestWaitFor(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Orders what the threads of a test did: each step takes the next number.
struct GateTestClock
{
    std::atomic<int> now { 0 };
    int tick() { return ++now; }
};

// A pass that holds until released, on its own thread.
class HeldPass
{
public:
    HeldPass(CallbackGate& gate, GateTestClock& clock)
        : thread(
              [this, &gate, &clock]
              {
                  {
                      const CallbackGate::Pass pass(gate);
                      entered = true;
                      while (!release.load())
                          std::this_thread::yield();
                      leftAt = clock.tick();
                  }
              })
    {
    }
    ~HeldPass()
    {
        release = true;
        thread.join();
    }

    std::atomic<bool> entered { false }, release { false };
    std::atomic<int> leftAt { 0 };

private:
    std::thread thread;
};

TEST(CallbackGate, AWriterReturnsOnlyAfterThePassInProgressLeft)
{
    CallbackGate gate;
    GateTestClock clock;
    auto held = std::make_unique<HeldPass>(gate, clock);
    ASSERT_TRUE(gateTestWaitFor([&] { return held->entered.load(); }));
    std::atomic<bool> writing { false };
    std::atomic<int> returnedAt { 0 };
    std::thread writer(
        [&]
        {
            writing = true;
            EXPECT_TRUE(gate.waitForCallbacks());
            returnedAt = clock.tick();
        });
    ASSERT_TRUE(gateTestWaitFor([&] { return writing.load(); }));
    for (int i = 0; i < 1000; ++i) // gives a wrong writer the chance to return early
        std::this_thread::yield();
    EXPECT_EQ(returnedAt.load(), 0);
    held->release = true;
    writer.join();
    EXPECT_GT(returnedAt.load(), held->leftAt.load());
    EXPECT_GT(held->leftAt.load(), 0);
}

// Two threads keep passes overlapping, so that some pass is inside at every moment, as callbacks that follow
// each other closely (or two devices') may be. A writer waits only for the passes that entered before it.
TEST(CallbackGate, OverlappingPassesDoNotKeepAWriterWaiting)
{
    CallbackGate gate;
    std::atomic<int> step { 0 };
    std::atomic<bool> stop { false };
    const auto overlap = [&](int first)
    {
        std::optional<CallbackGate::Pass> mine;
        for (int s = first;; s += 2)
        {
            while (step.load() != s && !stop.load())
                std::this_thread::yield();
            if (stop.load())
                break;
            mine.reset(); // the other thread's pass is inside meanwhile
            mine.emplace(gate);
            step = s + 1;
        }
    };
    std::thread one(overlap, 0), two(overlap, 1);
    ASSERT_TRUE(gateTestWaitFor([&] { return step.load() >= 2; }));
    std::atomic<bool> returned { false };
    std::thread writer(
        [&]
        {
            gate.waitForCallbacks();
            returned = true;
        });
    const bool writerReturned = gateTestWaitFor([&] { return returned.load(); });
    const int stepsWhileWaiting = step.load();
    stop = true;
    one.join();
    two.join();
    writer.join();
    EXPECT_TRUE(writerReturned) << "the writer waited for passes that entered after it";
    EXPECT_GT(stepsWhileWaiting, 2);
}

struct CountedState
{
    explicit CountedState(std::atomic<int>& deleted) : deletions(deleted) {}
    ~CountedState() { ++deletions; }
    std::atomic<int>& deletions;
};

TEST(CallbackGate, AWriterInsideAPassNeitherWaitsForItselfNorFreesWhatThePassUses)
{
    std::atomic<int> deleted { 0 }; // outlives the state, whose last value counts itself on destruction
    CallbackGate gate;
    GatedState<CountedState> state(gate);
    state.replace(std::make_unique<CountedState>(deleted));
    {
        const CallbackGate::Pass pass(gate);
        const CountedState* used = state.read();
        EXPECT_FALSE(gate.waitForCallbacks());
        state.replace(std::make_unique<CountedState>(deleted));
        EXPECT_EQ(deleted.load(), 0);
        EXPECT_EQ(&used->deletions, &deleted); // still there
        EXPECT_NE(state.read(), used);
    }
    EXPECT_TRUE(gate.waitForCallbacks());
    state.replace(std::make_unique<CountedState>(deleted));
    EXPECT_EQ(deleted.load(), 2); // the one the pass used and the one just replaced
    // Another gate's pass is no pass of this one.
    CallbackGate other;
    const CallbackGate::Pass elsewhere(other);
    EXPECT_TRUE(gate.waitForCallbacks());
}

//==============================================================================
// What a writer does to the callback: remove it from the manager, or stop the device.
enum class GateTestChange
{
    remove,
    stop,
};

// Holds its call until released, or makes the change from within it.
class GateTestCallback : public AudioIODeviceCallback
{
public:
    GateTestCallback(GateTestClock& c, std::function<void()> within = {}) : clock(c), changeWithin(std::move(within)) {}

    void audioDeviceIOCallback(const float**, int, float**, int, int) override
    {
        ++calls;
        if (changeWithin)
        {
            changeWithin();
            return;
        }
        entered = true;
        while (!release.load())
            std::this_thread::yield();
        leftAt = clock.tick();
    }
    void audioDeviceAboutToStart(AudioIODevice*) override {}
    void audioDeviceStopped() override { stoppedAt = clock.tick(); }
    void audioDeviceError(const std::string&) override {}

    GateTestClock& clock;
    const std::function<void()> changeWithin;
    std::atomic<int> calls { 0 };
    std::atomic<bool> entered { false }, release { false };
    std::atomic<int> leftAt { 0 }, stoppedAt { 0 };
};

class CallbackGateDeviceTest : public ::testing::TestWithParam<GateTestChange>
{
protected:
    void SetUp() override
    {
        VirtualAudio::reset();
        device = VirtualAudio::outputDevice();
        VirtualAudio::setManualMode(device, true);
        ASSERT_EQ(manager->initialise(0, 2, "", true, "", nullptr), "");
    }
    void TearDown() override
    {
        manager.reset();
        VirtualAudio::reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    void change(AudioIODeviceCallback& callback)
    {
        if (GetParam() == GateTestChange::remove)
            manager->removeAudioCallback(&callback);
        else
            manager->getCurrentAudioDevice()->stop();
    }

    AudioObjectID device = 0;
    std::unique_ptr<AudioDeviceManager> manager = std::make_unique<AudioDeviceManager>();
};

TEST_P(CallbackGateDeviceTest, AChangeReturnsOnlyAfterTheCallInProgressEnded)
{
    GateTestClock clock;
    GateTestCallback callback(clock);
    manager->addAudioCallback(&callback);
    std::thread audio([&] { VirtualAudio::render(device, 1); });
    ASSERT_TRUE(gateTestWaitFor([&] { return callback.entered.load(); }));
    std::atomic<bool> changing { false };
    std::atomic<int> returnedAt { 0 };
    std::thread writer(
        [&]
        {
            changing = true;
            change(callback);
            returnedAt = clock.tick();
        });
    ASSERT_TRUE(gateTestWaitFor([&] { return changing.load(); }));
    for (int i = 0; i < 1000; ++i)
        std::this_thread::yield();
    EXPECT_EQ(returnedAt.load(), 0);
    callback.release = true;
    writer.join();
    audio.join();
    EXPECT_GT(callback.leftAt.load(), 0);
    EXPECT_GT(callback.stoppedAt.load(), callback.leftAt.load());
    EXPECT_GT(returnedAt.load(), callback.leftAt.load());
    VirtualAudio::render(device, 2);
    EXPECT_EQ(callback.calls.load(), 1);
}

TEST_P(CallbackGateDeviceTest, AChangeFromWithinTheCallbackReturnsAtOnce)
{
    GateTestClock clock;
    std::unique_ptr<GateTestCallback> callback;
    callback = std::make_unique<GateTestCallback>(clock, [&] { change(*callback); });
    manager->addAudioCallback(callback.get());
    std::atomic<bool> rendered { false };
    std::thread audio(
        [&]
        {
            VirtualAudio::render(device, 3);
            rendered = true;
        });
    const bool returned = gateTestWaitFor([&] { return rendered.load(); });
    if (!returned)
    {
        std::fprintf(stderr, "the change waited for the callback it was made from\n");
        std::abort(); // nothing would end the test otherwise
    }
    audio.join();
    EXPECT_EQ(callback->calls.load(), 1);
    EXPECT_GT(callback->stoppedAt.load(), 0);
    manager->removeAudioCallback(callback.get());
}

INSTANTIATE_TEST_SUITE_P(RemoveOrStop, CallbackGateDeviceTest,
                         ::testing::Values(GateTestChange::remove, GateTestChange::stop),
                         [](const ::testing::TestParamInfo<GateTestChange>& info)
                         { return info.param == GateTestChange::remove ? "RemoveCallback" : "StopDevice"; });

} // namespace
} // namespace oc
