/*
 * Checks the media player interface that a command center offers on the D-Bus session bus. The
 * fixture sets up a private bus, points DBUS_SESSION_BUS_ADDRESS at it and only then makes the
 * center, which keeps the user's own session out of the tests. call() acts as an outside client,
 * and the tests then compare the commands that reached the callback or search the printed reply
 * for properties.
 */
#include "mediaplayer/oc_RemoteCommandCenter.h"
#include "support/oc_PrivateBus.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{
namespace
{

using platform::RemoteCommandCenter;
using Command = RemoteCommandCenter::Command;

class RemoteCommandCenterTest : public ::testing::Test
{
protected:
    RemoteCommandCenterTest()
        : center([this](Command command) { record(command); }, [this](const std::string& text) { traces.push_back(text); })
    {
    }

    // The lock allows for a callback on another thread than the one of the test; received() copies
    // under the same lock.
    void record(Command command)
    {
        std::lock_guard<std::mutex> guard(lock);
        commands.push_back(command);
    }
    std::vector<Command> received()
    {
        std::lock_guard<std::mutex> guard(lock);
        return commands;
    }

    // Calls a method of the player and waits for its reply.
    std::string call(const std::string& interface, const std::string& method, const std::vector<std::string>& args = {})
    {
        // The order is the one dbus-send wants: options, object path, interface and method joined
        // by a dot, then the arguments as type:value, such as int64:1000.
        std::vector<std::string> arguments { "--print-reply", "--dest=" + std::string(RemoteCommandCenter::busName),
                                             RemoteCommandCenter::objectPath, interface + "." + method };
        arguments.insert(arguments.end(), args.begin(), args.end());
        std::string output;
        // An error reply gives a status other than 0, so each call() also checks that the method
        // was answered properly.
        EXPECT_EQ(bus.send(arguments, &output), 0);
        return output;
    }

    PrivateBus bus { "mpris" };
    ScopedEnvironment address { "DBUS_SESSION_BUS_ADDRESS", bus.address };
    std::mutex lock;
    std::vector<Command> commands;
    std::vector<std::string> traces;
    // Has to stay the last member. It needs the bus and the address when it is built, and its
    // callbacks use lock, commands and traces, which must still be there while it is taken down.
    RemoteCommandCenter center;
};

TEST_F(RemoteCommandCenterTest, EachPlayerMethodGivesItsCommandOnce)
{
    ASSERT_TRUE(center.isConnected());
    const std::pair<const char*, Command> cases[] = {
        { "PlayPause", Command::togglePlayPause }, { "Play", Command::play },       { "Pause", Command::pause },
        { "Stop", Command::stop },                 { "Next", Command::nextTrack }, { "Previous", Command::previousTrack },
    };
    std::vector<Command> expected;
    for (const auto& [method, command] : cases)
    {
        SCOPED_TRACE(method);
        call("org.mpris.MediaPlayer2.Player", method);
        expected.push_back(command);
        // Compared without waiting, so a command has to be recorded before its reply goes out. The
        // whole list is compared, so a command given twice fails here or in the next round.
        EXPECT_EQ(received(), expected);
    }
    EXPECT_TRUE(traces.empty());
}

TEST_F(RemoteCommandCenterTest, OtherMethodsAreAnsweredWithoutACommand)
{
    ASSERT_TRUE(center.isConnected());
    // Seek and OpenUri must still get a proper reply, since call() expects one; they just lead to
    // no command.
    call("org.mpris.MediaPlayer2.Player", "Seek", { "int64:1000" });
    call("org.mpris.MediaPlayer2.Player", "OpenUri", { "string:http://127.0.0.1/" });
    call("org.mpris.MediaPlayer2", "Raise");
    EXPECT_TRUE(received().empty());
}

TEST_F(RemoteCommandCenterTest, TheRequiredPropertiesAreThere)
{
    ASSERT_TRUE(center.isConnected());
    // Names are searched with their quotes, so "Rate" is not found inside a longer name such as
    // "MinimumRate".
    const std::string player = call("org.freedesktop.DBus.Properties", "GetAll", { "string:org.mpris.MediaPlayer2.Player" });
    for (const char* expected : { "\"PlaybackStatus\"", "\"Stopped\"", "\"CanGoNext\"", "\"CanControl\"", "\"Metadata\"",
                                  "\"Rate\"", "\"Volume\"", "\"Position\"", "\"CanSeek\"" })
        EXPECT_NE(player.find(expected), std::string::npos) << expected << " in " << player;

    const std::string identity = call("org.freedesktop.DBus.Properties", "Get",
                                      { "string:org.mpris.MediaPlayer2", "string:Identity" });
    EXPECT_NE(identity.find("\"Orvane\""), std::string::npos) << identity;
    const std::string canRaise = call("org.freedesktop.DBus.Properties", "Get",
                                      { "string:org.mpris.MediaPlayer2", "string:CanRaise" });
    // Type and value are searched together, as a boolean is printed without quotes.
    EXPECT_NE(canRaise.find("boolean false"), std::string::npos) << canRaise;
    const std::string introspection = call("org.freedesktop.DBus.Introspectable", "Introspect");
    EXPECT_NE(introspection.find("org.mpris.MediaPlayer2.Player"), std::string::npos);
}

TEST_F(RemoteCommandCenterTest, ASecondPlayerFindsTheNameTaken)
{
    // The center of the fixture already owns the bus name. The empty trace function shows that a
    // center can be made without one.
    RemoteCommandCenter second([](Command) {}, {});
    EXPECT_FALSE(second.isConnected());
    call("org.mpris.MediaPlayer2.Player", "Stop");
    // The call still reaches the first center, so the failed attempt took nothing from it.
    EXPECT_EQ(received(), std::vector<Command> { Command::stop });
}

TEST(RemoteCommandCenterWithoutBus, ConnectsNothingAndTracesOnce)
{
    ScopedEnvironment noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    std::vector<std::string> traces;
    auto trace = [&traces](const std::string& text) { traces.push_back(text); };
    RemoteCommandCenter first([](Command) {}, trace);
    RemoteCommandCenter second([](Command) {}, trace);
    EXPECT_FALSE(first.isConnected());
    EXPECT_FALSE(second.isConnected());
    // Two failed centers may leave one text between them, not one each; none at all is accepted
    // too.
    EXPECT_LE(traces.size(), 1u);
}

} // namespace
} // namespace oc::test
