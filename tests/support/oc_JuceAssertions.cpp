/*
 * Installs a JUCE logger that echoes each message and turns those with the assertion marker into
 * gtest failures, or into a count when no test runs. The count is atomic because assertions can
 * fire on any thread.
 */
#include "support/oc_JuceAssertions.h"

#include <atomic>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace oc::test
{
namespace
{
std::atomic<int> outsideTests { 0 };

class AssertionLogger : public juce::Logger
{
protected:
    void logMessage(const juce::String& message) override
    {
        juce::Logger::outputDebugString(message);
        if (!JuceAssertions::holdsAssertion(message.toStdString()))
            return;
        // gtest records a failure from any thread against the test that runs.
        if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
            ADD_FAILURE() << message;
        else
            ++outsideTests;
    }
};

AssertionLogger& logger()
{
    // One instance for the whole process, so uninstall() can recognise it by address.
    static AssertionLogger instance;
    return instance;
}
} // namespace

void JuceAssertions::install()
{
    juce::Logger::setCurrentLogger(&logger());
}

void JuceAssertions::uninstall()
{
    // A logger set by someone else meanwhile stays in place.
    if (juce::Logger::getCurrentLogger() == &logger())
        juce::Logger::setCurrentLogger(nullptr);
}

int JuceAssertions::firedOutsideTests()
{
    return outsideTests.load();
}

} // namespace oc::test
