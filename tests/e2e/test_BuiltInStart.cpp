#include "oc_OrvaneSession.h"

#include "app/oc_XWindows.h"
#include "support/oc_IsolatedNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

// The program as it comes, with no deployment setting at all, started for the first time inside a network of
// the test's own: every address leads back into it and its resolver records what is asked. Out of the box
// nothing is set up to talk to, so nothing is looked up or connected to (the display is a local socket),
// and no alert says that a service could not be reached.

namespace oc::test
{
namespace
{

TEST(BuiltInStart, AFirstStartLooksUpNoHostConnectsNowhereAndShowsNoAlert)
{
    IsolatedNetwork network;
    if (!network.available())
        GTEST_SKIP() << network.whyUnavailable();
    OrvaneSession session(OrvaneSession::Deployment::builtInOnly);

    auto program = session.launch("built-in", [&](std::vector<std::string> argv) { return network.wrap(argv); });
    const auto window = session.declineWelcomeAndWaitForMainWindow();
    EXPECT_TRUE(window.has_value()) << program->log();

    // Within its first quarter of a minute a start used to look the service up four times and show the alert.
    std::this_thread::sleep_for(std::chrono::seconds(15));
    EXPECT_TRUE(session.screenshotOfScreen("built-in-start"));
    EXPECT_FALSE(XWindows::find("Error").has_value()) << "an alert is shown";
    EXPECT_TRUE(program->running()) << program->log();
    program->stop();

    for (const std::string& query : network.dnsQueries())
        ADD_FAILURE() << "looked up " << query;
    for (const std::string& packet : network.packets())
        ADD_FAILURE() << "sent " << packet;
    std::printf("[ built-in start ] %zu host look-ups, %zu packets\n", network.dnsQueries().size(),
                network.packets().size());
}

} // namespace
} // namespace oc::test
