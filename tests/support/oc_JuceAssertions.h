#pragma once

#include <string>

namespace oc::test
{

// Every JUCE assertion that fires (jassert reports it through juce::logAssertion, which a Debug build routes to
// the current juce::Logger) fails the test that is running; one that fires outside any test is counted, so that
// the run fails too.
class JuceAssertions
{
public:
    static void install();
    static void uninstall();
    // Assertions that fired while no test was running.
    static int firedOutsideTests();
    // The marker JUCE writes for each assertion; the logs of programs started by a test are searched for it.
    static constexpr const char* marker = "JUCE Assertion failure in ";
    static bool holdsAssertion(const std::string& text) { return text.find(marker) != std::string::npos; }
};

} // namespace oc::test
