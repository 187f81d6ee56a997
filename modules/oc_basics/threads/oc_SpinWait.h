#pragma once

#include <thread>

namespace oc
{

// Retry policy of the busy-waiting primitives: the first few retries follow at once, later ones
// give the processor away first so that the thread being waited for can run.
class SpinWait
{
public:
    void pause() noexcept
    {
        if (count < immediateRetries)
            ++count;
        else
            std::this_thread::yield();
    }

private:
    static constexpr int immediateRetries = 20;
    int count = 0;
};

} // namespace oc
