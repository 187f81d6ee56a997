#pragma once

#include <juce_events/juce_events.h>

namespace oc
{

// A one-shot timer that tries quitting again once the modal components it asked to close have gone.
class AsyncQuitRetrier : private juce::Timer
{
public:
    // The retrier deletes itself when it fires.
    static void start(int delayMs);

private:
    explicit AsyncQuitRetrier(int delayMs);
    void timerCallback() override;
};

} // namespace oc
