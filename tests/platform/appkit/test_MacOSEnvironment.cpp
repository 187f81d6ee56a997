/*
 * Sends media player calls over a private D-Bus session bus and checks that they arrive as
 * application commands on JUCE's message thread; activation of the application is tested as well.
 * The environment object receives the calls and passes them to a command manager, whose first
 * target records them. The bus address has to be in the process environment before that object is
 * built. Commands reach the target only while the test pumps the message loop, so the tests decide
 * when they run.
 */
#include "appkit/oc_MacOSEnvironment.h"
#include "deviceinfo/oc_DesktopState.h"
#include "support/oc_PrivateBus.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

// Answers the media keys' commands and notes each with the thread it ran on.
class RecordingTarget : public juce::ApplicationCommandTarget
{
public:
    struct Invocation
    {
        juce::CommandID id;
        bool onMessageThread;
    };
    std::vector<Invocation> invocations;

    // Ends the chain here: a command this target does not handle goes no further.
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands(juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray({ MacOSEnvironment::playPauseCommand, MacOSEnvironment::stopCommand,
                            MacOSEnvironment::nextCommand, MacOSEnvironment::previousCommand });
    }
    void getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo("command", "", "", 0);
    }
    bool perform(const InvocationInfo& info) override
    {
        // The thread is noted and not checked on the spot, so the test can compare it together
        // with the command.
        invocations.push_back({ info.commandID, juce::MessageManager::getInstance()->isThisTheMessageThread() });
        return true;
    }
};

class MacOSEnvironmentTest : public ::testing::Test
{
protected:
    MacOSEnvironmentTest() { commands.setFirstCommandTarget(&target); }
    // The target is declared after the manager and so is destroyed first. Clearing the pointer
    // here keeps the manager from holding on to a target that is gone.
    ~MacOSEnvironmentTest() override { commands.setFirstCommandTarget(nullptr); }

    MacOSEnvironment::Owner owner()
    {
        MacOSEnvironment::Owner owner;
        // The callbacks and the pointer refer to the fixture, so an environment made from this
        // owner must not outlive it. The tests keep theirs as local objects.
        owner.resumed = [this] { ++resumedCalls; };
        owner.commands = &commands;
        owner.trace = [this](const std::string& text) { traces.push_back(text); };
        return owner;
    }

    // Pumps the message loop until the count of invocations is reached or a generous time has passed.
    bool waitForInvocations(size_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Runs the loop in slices of 10 ms and looks at the count between them. Merely sleeping
        // would not do, as the commands are carried out by this loop.
        while (target.invocations.size() < count && std::chrono::steady_clock::now() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
        return target.invocations.size() >= count;
    }

    juce::ApplicationCommandManager commands;
    RecordingTarget target;
    int resumedCalls = 0;
    std::vector<std::string> traces;
};

TEST_F(MacOSEnvironmentTest, MediaKeysInvokeTheirCommandsOnceOnTheMessageThread)
{
    PrivateBus bus("keys");
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address);
    MacOSEnvironment environment(owner());
    ASSERT_TRUE(environment.areRemoteControlsConnected());

    // Play, Pause and PlayPause share one command, so six methods lead to four commands.
    const std::pair<const char*, juce::CommandID> cases[] = {
        { "PlayPause", MacOSEnvironment::playPauseCommand }, { "Play", MacOSEnvironment::playPauseCommand },
        { "Pause", MacOSEnvironment::playPauseCommand },     { "Stop", MacOSEnvironment::stopCommand },
        { "Next", MacOSEnvironment::nextCommand },           { "Previous", MacOSEnvironment::previousCommand },
    };
    for (const auto& [method, id] : cases)
    {
        SCOPED_TRACE(method);
        const size_t before = target.invocations.size();
        // With --print-reply the sender waits for an answer, so 0 means that the call was
        // answered. The command itself may still be waiting for the message loop.
        ASSERT_EQ(bus.send({ "--print-reply", "--dest=org.mpris.MediaPlayer2.orvane", "/org/mpris/MediaPlayer2",
                             std::string("org.mpris.MediaPlayer2.Player.") + method }),
                  0);
        ASSERT_TRUE(waitForInvocations(before + 1));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20); // a second invocation would show now
        ASSERT_EQ(target.invocations.size(), before + 1);
        EXPECT_EQ(target.invocations.back().id, id);
        EXPECT_TRUE(target.invocations.back().onMessageThread);
    }
}

TEST_F(MacOSEnvironmentTest, KeysOnTheirWayWhenTheEnvironmentGoesAreDropped)
{
    PrivateBus bus("late");
    ScopedEnvironment address("DBUS_SESSION_BUS_ADDRESS", bus.address);
    {
        MacOSEnvironment environment(owner());
        ASSERT_TRUE(environment.areRemoteControlsConnected()) << (traces.empty() ? "" : traces[0]);
        // Nothing pumps the loop inside this block, so the command is still on its way when the
        // environment is destroyed at the closing brace.
        ASSERT_EQ(bus.send({ "--print-reply", "--dest=org.mpris.MediaPlayer2.orvane", "/org/mpris/MediaPlayer2",
                             "org.mpris.MediaPlayer2.Player.Stop" }),
                  0);
    }
    // Gives a leftover command the time to run; without this the check below would pass in any
    // case.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_TRUE(target.invocations.empty());
}

TEST_F(MacOSEnvironmentTest, WithoutABusStartUpGoesOn)
{
    // Removes the variable for this scope. The missing bus must not stop the construction, and it
    // may be traced once at most.
    ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    MacOSEnvironment environment(owner());
    EXPECT_FALSE(environment.areRemoteControlsConnected());
    EXPECT_LE(traces.size(), 1u);
}

TEST_F(MacOSEnvironmentTest, ActivationResumesAndClearsHidden)
{
    ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    MacOSEnvironment environment(owner());
    EXPECT_FALSE(environment.isHidden());
    // Hidden is set first, so that the last check shows a change and not the initial value.
    environment.setHidden(true);
    platform::DesktopState::postDidBecomeActive();
    // The loop is not pumped in between, so the callback must have run within the post itself.
    EXPECT_EQ(resumedCalls, 1);
    EXPECT_FALSE(environment.isHidden());
}

} // namespace
} // namespace oc::test
