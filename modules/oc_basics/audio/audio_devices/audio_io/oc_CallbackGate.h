#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace oc
{

// Lets whoever changes what an audio callback uses wait until no callback that may still use the old state is
// running, while the callback itself takes no lock and allocates nothing. The callback brackets its work with
// a Pass; a writer publishes the new state atomically, then calls waitForCallbacks().
//
// Two counters take turns: a writer switches the turn and waits only for the passes that entered on the old
// one, so callbacks that follow each other closely never keep it waiting for more than the one in progress.
// A thread that is inside the gate itself (a callback that changes the state) cannot wait for itself: the
// writer then returns at once, as a recursive lock would have let it through.
class CallbackGate
{
public:
    CallbackGate() = default;
    CallbackGate(const CallbackGate&) = delete;
    CallbackGate& operator=(const CallbackGate&) = delete;

    class Pass
    {
    public:
        explicit Pass(CallbackGate& gate) noexcept;
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        CallbackGate& gate;
        const int turn;
    };

    // Returns once every pass that entered before the call has left. False when the calling thread is inside
    // this gate, which then did not wait.
    bool waitForCallbacks();

    bool isInsideOnThisThread() const noexcept;

private:
    int enter() noexcept;
    void leave(int turn) noexcept;

    std::atomic<int> currentTurn { 0 };
    std::atomic<int> inside[2] {};
    std::mutex waiting; // one writer switches the turn and waits at a time
};

// State an audio callback reads inside a gate and writers replace: the replaced state is freed only once no
// callback can still be using it. Writers serialise among themselves (the owner's lock).
template <typename State> class GatedState
{
public:
    explicit GatedState(CallbackGate& g) : gate(g) {}
    ~GatedState() { delete current.load(); }
    GatedState(const GatedState&) = delete;
    GatedState& operator=(const GatedState&) = delete;

    // Inside a pass of the gate; null until the first replace().
    State* read() const noexcept { return current.load(std::memory_order_acquire); }

    // Publishes the new state and waits for the callbacks that may use the old one. From within a callback
    // the old state is kept until a later replace() on another thread, or the owner's destruction.
    void replace(std::unique_ptr<State> next)
    {
        std::unique_ptr<State> old(current.exchange(next.release(), std::memory_order_acq_rel));
        if (!gate.waitForCallbacks())
        {
            retired.push_back(std::move(old));
            return;
        }
        retired.clear();
    }

private:
    CallbackGate& gate;
    std::atomic<State*> current { nullptr };
    std::vector<std::unique_ptr<State>> retired; // replaced from within a callback
};

} // namespace oc
