/*
 * Checks when the delegate of a worker thread tells a running HTTP request to abort. One test
 * drives the delegate directly without a worker; the other runs a request on a real call queue
 * against a server path that never answers, then queues more work and expects the request to end.
 * The result travels back to the test thread through a promise, so the checks start only after
 * execute() has returned.
 */
#include "oc_basics/http/oc_OCHttpRequestString.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace
{
using oc::OCHttpRequestWorkerDelegate;

TEST(OCHttpRequestWorkerDelegate, WithoutAWorkerOnlyInterruptAborts)
{
    OCHttpRequestWorkerDelegate delegate(nullptr);
    EXPECT_FALSE(delegate.getShouldAbort());
    delegate.interrupt();
    EXPECT_TRUE(delegate.getShouldAbort());
    // Asking twice shows that reading the flag does not clear it.
    EXPECT_TRUE(delegate.getShouldAbort());
}

TEST(OCHttpRequestWorkerDelegate, NewWorkForTheWorkerEndsItsStalledRequest)
{
    oc::test::HttpTestEnvironment environment;
    oc::test::LoopbackServer server;
    oc::ThreadWithCallQueue worker("HTTP Test Worker");
    oc::ThreadWithCallQueue::EntryPoints hooks;
    worker.start(&hooks);

    struct Outcome
    {
        // The defaults are the opposite of the expected values, so a field that was not filled in
        // fails its check.
        int errorCode = -1;
        bool success = true;
        bool cancelled = true;
    };
    std::promise<Outcome> finished;
    auto outcome = finished.get_future();
    worker.queuef(
        [&]
        {
            // Queuing this very call may have left an interrupt pending while the worker was starting up.
            while (worker.interruptionPoint())
            {
            }
            OCHttpRequestWorkerDelegate delegate(&worker);
            oc::OCHttpRequestString request;
            request.setUrl(server.url("/stall")); // no reply at all: only the progress hook runs
            request.setTimeout(0);
            request.setDelegate(&delegate);
            request.execute();
            finished.set_value({ request.getErrorCode(), request.getSuccess(), request.getCancelled() });
        });
    // New work must not be queued before the server has seen the request, or there would be
    // nothing stalled to interrupt. Waiting on the future as well ends the loop if the request
    // fails early; the count alone could then stay 0 forever.
    while (server.requestCount("/stall") == 0 &&
           outcome.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
    {
    }
    worker.queuef([] {}); // new work makes the worker's interruption point fire

    Outcome result = outcome.get();
    EXPECT_EQ(server.requestCount("/stall"), 1u);
    EXPECT_EQ(result.errorCode, CURLE_ABORTED_BY_CALLBACK);
    EXPECT_FALSE(result.success);
    EXPECT_FALSE(result.cancelled);
    worker.stop(true);
}
} // namespace
