/*
 * Checks that a later launch can hand a line of text to the running instance over a Unix socket. A
 * SingleInstance listens in the folder named by XDG_RUNTIME_DIR and passes what it gets to its
 * callback, while the static sendToRunningInstance() finds it by name and tells whether the line
 * was taken. Lines arrive on their own time, so the tests collect them in a Received and wait for
 * a count before they compare.
 */
#include "launchservices/oc_SingleInstance.h"
#include "support/oc_ScopedEnvironment.h"
#include "support/oc_TempHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace oc::platform
{
namespace
{

// The lines an instance received, waited for without sleeping.
class Received
{
public:
    void add(const std::string& line)
    {
        std::lock_guard<std::mutex> guard(mutex);
        lines.push_back(line);
        changed.notify_all();
    }
    bool waitFor(size_t count)
    {
        std::unique_lock<std::mutex> guard(mutex);
        // The condition is tested before the first wait, so lines that came earlier count too. The
        // 20 seconds only bound a failing run; false means they ran out.
        return changed.wait_for(guard, std::chrono::seconds(20), [&] { return lines.size() >= count; });
    }
    std::vector<std::string> all()
    {
        // Gives a copy, because the vector may grow as soon as the mutex is free.
        std::lock_guard<std::mutex> guard(mutex);
        return lines;
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
};

class SingleInstanceTest : public ::testing::Test
{
protected:
    // The mode has to be 0700 before a test makes an instance, since a folder open to others is
    // not used.
    SingleInstanceTest() : runtimeVariable("XDG_RUNTIME_DIR", runtime.path().string())
    {
        ::chmod(runtime.path().c_str(), 0700);
    }

    std::filesystem::path socketFile() const { return runtime.path() / "Orvane.socket"; }

    test::TempDir runtime;
    test::ScopedEnvironment runtimeVariable;
    // A member of the fixture and so longer-lived than the instances local to a test, whose
    // callbacks write into it.
    Received received;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsItsLineToTheRunningInstance)
{
    SingleInstance running("Orvane", [&](const std::string& line) { received.add(line); });
    ASSERT_TRUE(running.isListening());

    EXPECT_TRUE(SingleInstance::sendToRunningInstance("Orvane", "--show now"));
    // The newline within the text arrives as a space, so one call stays one line and the count of
    // 2 below holds.
    EXPECT_TRUE(SingleInstance::sendToRunningInstance("Orvane", "two\nlines"));

    ASSERT_TRUE(received.waitFor(2));
    EXPECT_EQ(received.all(), (std::vector<std::string> { "--show now", "two lines" }));
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersAloneAndGoesWithTheInstance)
{
    {
        SingleInstance running("Orvane", [](const std::string&) {});
        struct stat info {};
        ASSERT_EQ(::stat(socketFile().c_str(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The destructor takes the socket file away, and sending then gives false instead of waiting
    // for somebody.
    EXPECT_FALSE(std::filesystem::exists(socketFile()));
    EXPECT_FALSE(SingleInstance::sendToRunningInstance("Orvane", "anyone?"));
}

TEST_F(SingleInstanceTest, ASocketLeftByAnInstanceThatDiedIsReplaced)
{
    // A bound socket whose owner never listens: connecting is refused, as after a crash.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // The struct is zeroed and its last byte left alone, so the path stays terminated; a path too
    // long for sun_path would be cut short.
    std::strncpy(address.sun_path, socketFile().c_str(), sizeof address.sun_path - 1);
    // bind() makes the file and close() does not remove it, which leaves the file without an
    // owner.
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    SingleInstance running("Orvane", [&](const std::string& line) { received.add(line); });

    ASSERT_TRUE(running.isListening());
    EXPECT_TRUE(SingleInstance::sendToRunningInstance("Orvane", "hello"));
    EXPECT_TRUE(received.waitFor(1));
}

TEST_F(SingleInstanceTest, ASecondListenerLeavesTheRunningOneAlone)
{
    SingleInstance running("Orvane", [&](const std::string& line) { received.add(line); });
    // Finding the name answered, the late instance stays idle; its callback fails the test if a
    // line reaches it.
    SingleInstance late("Orvane", [](const std::string&) { FAIL() << "the late instance got a line"; });

    EXPECT_FALSE(late.isListening());
    EXPECT_TRUE(SingleInstance::sendToRunningInstance("Orvane", "first"));
    // Shows that the late one did not take away or replace the socket of the first.
    EXPECT_TRUE(received.waitFor(1));
}

struct FolderCase
{
    const char* name;
    std::optional<mode_t> mode; // empty: no XDG_RUNTIME_DIR
};

TEST(SingleInstanceFolder, OnlyAFolderOfTheUsersAloneIsUsed)
{
    test::TempDir folder;
    const FolderCase cases[] = { { "user only", 0700 }, { "group readable", 0750 }, { "world writable", 0777 },
                                 { "unset", std::nullopt } };
    for (const FolderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The "unset" row leaves the mode at 0777 from the row before; that plays no part, as the
        // variable is then not set.
        if (c.mode)
            ::chmod(folder.path().c_str(), *c.mode);
        test::ScopedEnvironment variable("XDG_RUNTIME_DIR",
                                         c.mode ? std::optional<std::string>(folder.path().string()) : std::nullopt);
        const std::string path = SingleInstance::socketPath("Orvane");
        // Only 0700 gives a path. For 0750 the bracket is false, so the path must be empty:
        // reading by the group is already too much.
        EXPECT_EQ(path.empty(), !(c.mode && *c.mode == 0700)) << path;
        SingleInstance instance("Orvane", [](const std::string&) {});
        // An instance without a path can still be made; it just does not listen.
        EXPECT_EQ(instance.isListening(), !path.empty());
    }
}

} // namespace
} // namespace oc::platform
