#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// The test process's main thread is JUCE's message thread, so tests can pump the message loop
// with juce::MessageManager::getInstance()->runDispatchLoopUntil(ms). No display is needed.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return RUN_ALL_TESTS();
}
