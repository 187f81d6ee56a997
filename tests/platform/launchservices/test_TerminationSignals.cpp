/*
 * Checks that SIGTERM, SIGINT and SIGHUP become calls of a callback on another thread while a
 * watcher exists, and that the handler set before it returns when it goes. The signals are really
 * raised in the test process, so one that slipped past the watcher would end the whole run.
 */
#include "launchservices/oc_TerminationSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <vector>

namespace oc::platform
{
namespace
{

TEST(TerminationSignals, EachEndRequestReachesTheCallbackInsteadOfEndingTheProcess)
{
    // Declared outside the block of the watcher, so that they outlive it and its callbacks.
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<int> signals;
    std::thread::id callbackThread;
    {
        TerminationSignals watcher([&](int number) {
            std::lock_guard<std::mutex> guard(mutex);
            signals.push_back(number);
            callbackThread = std::this_thread::get_id();
            arrived.notify_all();
        });
        for (int number : { SIGTERM, SIGINT, SIGHUP })
            ASSERT_EQ(::raise(number), 0);

        // Made after the watcher and so released before the watcher is destroyed; a callback still
        // waiting for the mutex can then finish.
        std::unique_lock<std::mutex> guard(mutex);
        ASSERT_TRUE(arrived.wait_for(guard, std::chrono::seconds(20), [&] { return signals.size() == 3; }));
    }
    EXPECT_EQ(signals, (std::vector<int> { SIGTERM, SIGINT, SIGHUP }));
    EXPECT_NE(callbackThread, std::this_thread::get_id());
}

TEST(TerminationSignals, ThePreviousHandlersComeBack)
{
    // With a null new action, sigaction only reports the one in force.
    struct sigaction before {};
    ::sigaction(SIGTERM, nullptr, &before);
    {
        TerminationSignals watcher([](int) {});
        struct sigaction during {};
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

} // namespace
} // namespace oc::platform
