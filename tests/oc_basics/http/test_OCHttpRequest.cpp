#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_OCHttpRequestData.h"
#include "oc_basics/http/oc_OCHttpRequestString.h"
#include "oc_basics/http/oc_OCHttpRequestWorkerDelegate.h"
#include "support/oc_HttpTestEnvironment.h"
#include "support/oc_LoopbackServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using oc::IOCHttpRequest;
using oc::OCHttpRequestData;
using oc::OCHttpRequestString;
using oc::test::LoopbackServer;
using oc::test::ServerReply;
using oc::test::ServerRequest;

class FlagDelegate : public oc::IOCHttpRequestDelegate
{
public:
    void interrupt() override { flag = true; }
    bool getShouldAbort() override { return flag; }
    std::atomic<bool> flag { false };
};

class HttpRequestTest : public ::testing::Test
{
protected:
    oc::test::HttpTestEnvironment environment;
    LoopbackServer server;

    std::string fetchText(const std::string& path)
    {
        OCHttpRequestString request;
        request.setUrl(server.url(path));
        request.execute();
        return request.getResponse();
    }
};

TEST_F(HttpRequestTest, SendsGetParametersEncodedInKeyOrder)
{
    OCHttpRequestString request;
    request.setUrl(server.url("/echo"));
    request.setRequestGetParameter("b", "x y");
    request.setRequestGetParameter("a", "1");
    request.setRequestGetParameter("c", "~-._/é&=");
    request.setRequestHeader("X-Two", "2");
    request.setRequestHeader("X-One", "1");
    request.execute();

    ASSERT_TRUE(request.getSuccess()) << request.getErrorMessage();
    ServerRequest seen = server.requests().back();
    EXPECT_EQ(seen.method, "GET");
    EXPECT_EQ(seen.target, "/echo?a=1&b=x%20y&c=~-._%2F%C3%A9%26%3D");
    EXPECT_EQ(seen.header("x-one"), "1");
    EXPECT_EQ(seen.header("x-two"), "2");
    EXPECT_EQ(seen.header("user-agent"), oc::HttpUtils::UserAgentDefault());

    OCHttpRequestString plain;
    plain.setUrl(server.url("/echo?q=1"));
    plain.execute();
    EXPECT_EQ(server.requests().back().target, "/echo?q=1");
}

TEST_F(HttpRequestTest, ParameterTextEncodingWithoutATransfer)
{
    struct Encoder : OCHttpRequestString
    {
        using OCHttpRequestString::prepareParamString;
    } encoder;
    EXPECT_EQ(encoder.prepareParamString({}), "");
    EXPECT_EQ(encoder.prepareParamString({ { "k", std::string("ab\0cd", 5) }, { "e", "" } }), "e=&k=ab");
    EXPECT_EQ(encoder.urlEncode("A z+%"), "A%20z%2B%25");
}

TEST_F(HttpRequestTest, PostSendsTheBodyOrElseTheFormParameters)
{
    OCHttpRequestString withBody;
    withBody.setUrl(server.url("/echo"));
    withBody.setRequestMethod(IOCHttpRequest::POST);
    withBody.setRequestPostParameter("ignored", "1");
    withBody.setRequestPostBody("{\"a\":1}", "application/json");
    withBody.execute();
    ServerRequest seen = server.requests().back();
    EXPECT_EQ(seen.method, "POST");
    EXPECT_EQ(seen.body, "{\"a\":1}");
    EXPECT_EQ(seen.header("content-type"), "application/json");

    OCHttpRequestString form;
    form.setUrl(server.url("/echo"));
    form.setRequestMethod(IOCHttpRequest::POST);
    form.setRequestPostParameter("b", "x y");
    form.setRequestPostParameter("a", "1");
    form.execute();
    EXPECT_TRUE(form.getSuccess());
    EXPECT_EQ(server.requests().back().body, "a=1&b=x%20y");
}

TEST_F(HttpRequestTest, PutSendsTheUploadSize)
{
    OCHttpRequestString request;
    request.setUrl(server.url("/echo"));
    request.setRequestMethod(IOCHttpRequest::PUT);
    request.setRequestContentSize(0);
    request.execute();
    EXPECT_TRUE(request.getSuccess()) << request.getErrorMessage();
    EXPECT_EQ(server.requests().back().method, "PUT");
    EXPECT_EQ(server.requests().back().header("content-length"), "0");
}

TEST_F(HttpRequestTest, OnlySuccessStatusesCountAsSuccess)
{
    const std::pair<int, bool> cases[] = { { 200, true },  { 204, true },  { 301, false }, { 401, false },
                                           { 403, false }, { 404, false }, { 500, false }, { 503, false } };
    for (auto [status, expected] : cases)
    {
        OCHttpRequestString request;
        request.setUrl(server.url("/status/" + std::to_string(status)));
        request.execute();
        EXPECT_EQ(request.getResponseCode(), status);
        EXPECT_EQ(request.getSuccess(), expected) << status;
        EXPECT_FALSE(request.getCancelled());
        EXPECT_EQ(request.getErrorCode(), 0) << status;
        if (status != 204)
        {
            EXPECT_EQ(request.getResponse(), "status " + std::to_string(status)) << "error bodies are delivered";
        }
    }
}

TEST_F(HttpRequestTest, ReadsContentTypeCharsetAndHeaders)
{
    struct Case
    {
        const char* contentType;
        const char* type;
        const char* charset;
    };
    const Case cases[] = {
        { "text/html; charset=UTF-8", "text/html", "UTF-8" },
        { "AUDIO/MPEG", "audio/mpeg", "ISO-8859-1" },
        { "text/plain;utf-8", "text/plain", "utf-8" },
    };
    for (const Case& c : cases)
    {
        server.reply("/typed", 200, c.contentType, "x", { { "X-Custom", "  spaced value " } });
        OCHttpRequestString request;
        request.setUrl(server.url("/typed"));
        request.execute();
        EXPECT_EQ(request.getResponseContentType(), c.type);
        EXPECT_EQ(request.getResponseCharset(), c.charset);
        EXPECT_TRUE(request.getResponseHeaderExists("x-custom"));
        EXPECT_EQ(request.getResponseHeader("x-custom"), "spaced value");
        EXPECT_TRUE(request.getResponseHeadersReceived());
        EXPECT_FALSE(request.getResponseHeaderExists("x-never"));
        EXPECT_THROW(request.getResponseHeader("x-never"), std::out_of_range);
    }
}

TEST_F(HttpRequestTest, IcyReplyIsReadAsHttp200WithIcyHeaders)
{
    oc::test::IcyStream stream;
    stream.totalBytes = 3000;
    stream.bytesPerSecond = 0;
    stream.headers = { { "icy-br", "128" }, { "icy-name", "Test FM" } };
    server.icyStream("/live", stream);

    OCHttpRequestData request;
    request.setUrl(server.url("/live"));
    request.setUserAgent(oc::HttpUtils::UserAgentWinamp());
    request.execute();
    EXPECT_TRUE(request.getSuccess()) << request.getErrorMessage();
    EXPECT_EQ(request.getResponseCode(), 200);
    EXPECT_EQ(request.getResponseHeader("icy-br"), "128");
    EXPECT_EQ(request.getResponseHeader("icy-name"), "Test FM");
    EXPECT_EQ(request.getResponseContentType(), "audio/mpeg");
    EXPECT_EQ(request.getResponse().size(), 3000u);
    EXPECT_EQ(server.requests().back().header("user-agent"), "WinampMPEG/5.58");
}

TEST_F(HttpRequestTest, FollowsTenRedirectsAndRefusesTheEleventh)
{
    OCHttpRequestString ten;
    ten.setUrl(server.url("/redirect/10"));
    ten.execute();
    EXPECT_TRUE(ten.getSuccess()) << ten.getErrorMessage();
    EXPECT_EQ(ten.getResponse(), "redirected");

    OCHttpRequestString eleven;
    eleven.setUrl(server.url("/redirect/11"));
    eleven.execute();
    EXPECT_FALSE(eleven.getSuccess());
    EXPECT_EQ(eleven.getErrorCode(), CURLE_TOO_MANY_REDIRECTS);
    EXPECT_FALSE(eleven.getErrorMessage().empty());
}

TEST_F(HttpRequestTest, RefusesSchemesOtherThanHttpAndHttps)
{
    server.reply("/to-file", 302, "text/plain", "", { { "Location", "file:///etc/passwd" } });
    for (const std::string& url : { server.url("/to-file"), std::string("file:///etc/passwd"),
                                    "ftp://127.0.0.1:" + std::to_string(server.port()) + "/" })
    {
        OCHttpRequestString request;
        request.setUrl(url);
        request.execute();
        EXPECT_FALSE(request.getSuccess()) << url;
        EXPECT_EQ(request.getErrorCode(), CURLE_UNSUPPORTED_PROTOCOL) << url;
        EXPECT_EQ(request.getResponse().find("root:"), std::string::npos);
    }
}

TEST_F(HttpRequestTest, WhatBeginsOnHttpsIsRedirectedToHttpsOnly)
{
    environment.set("SSL_CERT_FILE", LoopbackServer::testCaFile());
    LoopbackServer secure({ .tls = true });
    server.reply("/plain", 200, "application/json", R"({"written":"by whoever is on the path"})");
    secure.reply("/to-http", 302, "text/plain", "", { { "Location", server.url("/plain") } });
    secure.reply("/to-https", 302, "text/plain", "", { { "Location", secure.url("/status/200") } });
    server.reply("/up-to-https", 302, "text/plain", "", { { "Location", secure.url("/status/200") } });

    OCHttpRequestString downgraded;
    downgraded.setUrl(secure.url("/to-http"));
    downgraded.execute();
    EXPECT_FALSE(downgraded.getSuccess());
    EXPECT_EQ(downgraded.getErrorCode(), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(downgraded.getResponse(), "");
    EXPECT_EQ(server.requestCount("/plain"), 0u);

    for (const std::string& url : { secure.url("/to-https"), server.url("/up-to-https") })
    {
        OCHttpRequestString followed;
        followed.setUrl(url);
        followed.execute();
        EXPECT_TRUE(followed.getSuccess()) << url << ": " << followed.getErrorMessage();
        EXPECT_EQ(followed.getResponse(), "status 200") << url;
    }
}

TEST_F(HttpRequestTest, TotalTimeoutEndsAServerThatDripsAboveTheLowSpeedLimit)
{
    // 2 KB every 100 ms: well above the low-speed limit, and a minute to the end of the body.
    const auto started = std::chrono::steady_clock::now();
    OCHttpRequestString request;
    request.setUrl(server.url("/drip?bytes=1228800&chunk=2048&interval_ms=100"));
    request.setTotalTimeoutMs(700);
    request.execute();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_FALSE(request.getSuccess());
    EXPECT_EQ(request.getErrorCode(), CURLE_OPERATION_TIMEDOUT);
    EXPECT_GE(took, std::chrono::milliseconds(600));
    EXPECT_LT(took, std::chrono::seconds(3));
    // The server's side ends as well: the client hung up.
    for (int i = 0; i < 100 && server.openConnections() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(server.openConnections(), 0);
}

TEST_F(HttpRequestTest, BodyBelowTheLowSpeedLimitFailsAfterTheTimeout)
{
    OCHttpRequestString request;
    request.setUrl(server.url("/drip?bytes=100&chunk=1&interval_ms=300"));
    request.setTimeout(1);
    request.execute();
    EXPECT_FALSE(request.getSuccess());
    EXPECT_EQ(request.getErrorCode(), CURLE_OPERATION_TIMEDOUT);
}

TEST_F(HttpRequestTest, TimeoutZeroWaitsForASlowServer)
{
    OCHttpRequestString request;
    request.setUrl(server.url("/drip?bytes=3&chunk=1&interval_ms=700"));
    request.setTimeout(0);
    request.execute();
    EXPECT_TRUE(request.getSuccess()) << request.getErrorMessage();
    EXPECT_EQ(request.getResponse(), "ddd");
}

TEST_F(HttpRequestTest, DelegateAbortEndsAStalledTransfer)
{
    FlagDelegate delegate;
    OCHttpRequestString request;
    request.setUrl(server.url("/stall")); // no reply at all: only the progress hook runs
    request.setTimeout(0);
    request.setDelegate(&delegate);
    std::thread aborter(
        [&]
        {
            while (server.requestCount("/stall") == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            delegate.interrupt();
        });
    request.execute();
    aborter.join();
    EXPECT_EQ(request.getErrorCode(), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_FALSE(request.getSuccess());
    EXPECT_FALSE(request.getCancelled());
}

// A stall timeout ends a connection that sends nothing, before the headers or after them, however slow the
// low-speed limit; a body that keeps coming, slowly, is left alone.
TEST_F(HttpRequestTest, AStallTimeoutEndsAConnectionThatSendsNothing)
{
    struct Case
    {
        const char* path;
        bool stalls;
    } cases[] = {
        { "/stall", true },
        { "/stall?head=1", true },
        { "/drip?bytes=8&chunk=1&interval_ms=300", false },
    };
    for (const Case& c : cases)
    {
        OCHttpRequestString request;
        request.setUrl(server.url(c.path));
        request.setTimeout(0);
        request.setStallTimeoutMs(1000);
        request.setReceiveIntervalMs(200);
        const auto started = std::chrono::steady_clock::now();
        request.execute();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_EQ(request.getStalled(), c.stalls) << c.path;
        EXPECT_EQ(request.getSuccess(), !c.stalls) << c.path;
        if (c.stalls)
        {
            EXPECT_EQ(request.getErrorCode(), CURLE_OPERATION_TIMEDOUT) << c.path;
            EXPECT_LT(seconds, 2.5) << c.path;
        }
    }
}

// A receive interval gathers a dribbling body into a few pieces; every byte still arrives, the low-speed
// check still ends a body too slow for it, and an abort still ends a stalled stream.
TEST_F(HttpRequestTest, ReceiveIntervalGathersPiecesWithoutLosingBytesOrChecks)
{
    struct PieceCounter : OCHttpRequestString
    {
        int pieces = 0;
        size_t writeImpl(const char* data, size_t size, size_t count) override
        {
            ++pieces;
            return OCHttpRequestString::writeImpl(data, size, count);
        }
    };
    PieceCounter gathered;
    gathered.setUrl(server.url("/drip?bytes=60&chunk=2&interval_ms=25"));
    gathered.setReceiveIntervalMs(400);
    gathered.execute();
    ASSERT_TRUE(gathered.getSuccess()) << gathered.getErrorMessage();
    EXPECT_EQ(gathered.getResponse(), std::string(60, 'd'));
    // 30 pieces over 750 ms: read in about three (a loaded machine only gathers more into each).
    EXPECT_LE(gathered.pieces, 8);

    OCHttpRequestString tooSlow;
    tooSlow.setUrl(server.url("/drip?bytes=100&chunk=1&interval_ms=300"));
    tooSlow.setTimeout(1);
    tooSlow.setReceiveIntervalMs(400);
    tooSlow.execute();
    EXPECT_FALSE(tooSlow.getSuccess());
    EXPECT_EQ(tooSlow.getErrorCode(), CURLE_OPERATION_TIMEDOUT);

    FlagDelegate delegate;
    OCHttpRequestString stalled;
    stalled.setUrl(server.url("/stall?head=1"));
    stalled.setTimeout(0);
    stalled.setReceiveIntervalMs(400);
    stalled.setDelegate(&delegate);
    std::thread aborter(
        [&]
        {
            while (server.requestCount("/stall") == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            delegate.interrupt();
        });
    stalled.execute();
    aborter.join();
    EXPECT_FALSE(stalled.getSuccess());
    // Ended by the wait (nothing to read) or by the header hook, whichever saw the abort first.
    const int code = stalled.getErrorCode();
    EXPECT_TRUE(code == CURLE_ABORTED_BY_CALLBACK || code == CURLE_WRITE_ERROR) << code;

    // A worker's stop wakes a transfer that waits for its next batch of a body that stalled.
    struct BodyWatcher : OCHttpRequestString
    {
        std::atomic<bool> bodySeen { false };
        size_t writeImpl(const char* data, size_t size, size_t count) override
        {
            bodySeen = true;
            return OCHttpRequestString::writeImpl(data, size, count);
        }
    };
    oc::OCHttpRequestWorkerDelegate worker(nullptr);
    BodyWatcher waiting;
    waiting.setUrl(server.url("/drip?bytes=10&chunk=1&interval_ms=600000"));
    waiting.setTimeout(0);
    waiting.setReceiveIntervalMs(600000);
    waiting.setDelegate(&worker);
    std::thread stopper(
        [&]
        {
            while (!waiting.bodySeen)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            worker.interrupt();
        });
    waiting.execute();
    stopper.join();
    EXPECT_FALSE(waiting.getSuccess());
    EXPECT_EQ(waiting.getErrorCode(), CURLE_ABORTED_BY_CALLBACK);
}

TEST_F(HttpRequestTest, SinkThatStopsEndsNormallyUnlessTheDelegateAborts)
{
    struct Stopper : OCHttpRequestString
    {
        FlagDelegate* abortOnStop = nullptr;
        size_t writeImpl(const char*, size_t, size_t) override
        {
            if (abortOnStop != nullptr)
                abortOnStop->interrupt();
            return 0;
        }
    };
    Stopper stopped;
    stopped.setUrl(server.url("/icy"));
    stopped.execute();
    EXPECT_EQ(stopped.getErrorCode(), CURLE_WRITE_ERROR);
    EXPECT_TRUE(stopped.getSuccess());
    EXPECT_FALSE(stopped.getCancelled());

    oc::OCHttpRequest base; // consumes nothing: stops at the first body byte
    base.setUrl(server.url("/icy"));
    base.execute();
    EXPECT_EQ(base.getErrorCode(), CURLE_WRITE_ERROR);
    EXPECT_TRUE(base.getSuccess());
    EXPECT_TRUE(base.getResponseHeadersReceived());

    FlagDelegate delegate;
    Stopper cancelled;
    cancelled.setUrl(server.url("/icy"));
    cancelled.setDelegate(&delegate);
    cancelled.abortOnStop = &delegate;
    cancelled.execute();
    EXPECT_FALSE(cancelled.getSuccess());
    EXPECT_TRUE(cancelled.getCancelled());
}

TEST_F(HttpRequestTest, MaximumResponseLengthEndsTheTransferWithAnError)
{
    OCHttpRequestData tooLong;
    tooLong.setUrl(server.url("/drip?bytes=5000&chunk=5000&interval_ms=0"));
    tooLong.setMaximumResponseLength(1000);
    tooLong.execute();
    EXPECT_FALSE(tooLong.getSuccess());
    EXPECT_NE(tooLong.getErrorMessage().find("maximum of 1000 bytes"), std::string::npos);
    EXPECT_LE(tooLong.getResponse().size(), 1000u);

    OCHttpRequestData fits;
    fits.setUrl(server.url("/drip?bytes=1000&chunk=1000&interval_ms=0"));
    fits.setMaximumResponseLength(1000);
    fits.execute();
    EXPECT_TRUE(fits.getSuccess()) << fits.getErrorMessage();
    EXPECT_EQ(fits.getResponse().size(), 1000u);
}

TEST_F(HttpRequestTest, SetUpFailuresRaiseBeforeAnyConnection)
{
    auto expectThrow = [&](auto configure, const std::string& message)
    {
        OCHttpRequestString request;
        request.setUrl(server.url("/echo"));
        configure(request);
        try
        {
            request.execute();
            ADD_FAILURE() << "no exception for " << message;
        }
        catch (const oc::OrvaException& e)
        {
            EXPECT_EQ(e.getErrorMessage(), message);
        }
    };
    expectThrow([](OCHttpRequestString& r) { r.setUserAgent(""); }, "Failed opening stream, user agent was empty");
    expectThrow([](OCHttpRequestString& r) { r.setUrl(""); }, "Failed opening stream, the url was empty");
    expectThrow([](OCHttpRequestString& r) { r.setRequestMethod(static_cast<IOCHttpRequest::eRequestMethod>(7)); },
                "Unknown request method 7");
    EXPECT_EQ(server.requestCount("/echo"), 0u);
}

TEST_F(HttpRequestTest, ReportsProgressToTheListener)
{
    struct Progress : IOCHttpRequest::Listener
    {
        double lastDownloaded = 0;
        IOCHttpRequest* from = nullptr;
        void onIOCHttpRequestProgress(IOCHttpRequest* request, double, double downloaded, double, double) override
        {
            from = request;
            lastDownloaded = downloaded;
        }
    } progress;
    OCHttpRequestData request;
    request.setUrl(server.url("/drip?bytes=4000&chunk=4000&interval_ms=0"));
    request.setProgressListener(&progress);
    request.execute();
    EXPECT_EQ(progress.from, &request);
    EXPECT_EQ(progress.lastDownloaded, 4000.0);
}

TEST_F(HttpRequestTest, TextAndDataSinksDropOnlyTrailingNulBytes)
{
    server.reply("/nul", 200, "application/octet-stream", std::string("a\0b\0\0", 5));
    EXPECT_EQ(fetchText("/nul"), std::string("a\0b", 3));

    OCHttpRequestData data;
    data.setUrl(server.url("/nul"));
    data.execute();
    EXPECT_EQ(data.getResponse().size(), 5u);
    EXPECT_EQ(data.getResponseAsString(), std::string("a\0b", 3));
    EXPECT_EQ(data.getResponseAsString(1), "a");

    server.reply("/empty", 200, "text/plain", "");
    OCHttpRequestData empty;
    empty.setUrl(server.url("/empty"));
    empty.execute();
    EXPECT_TRUE(empty.getSuccess());
    EXPECT_EQ(empty.getResponseAsString(), "");
}

TEST_F(HttpRequestTest, TlsVerifiesAgainstTheTrustStore)
{
    LoopbackServer secure({ .tls = true });
    {
        environment.set("SSL_CERT_FILE", LoopbackServer::testCaFile());
        OCHttpRequestString trusted;
        trusted.setUrl(secure.url("/status/200"));
        trusted.execute();
        EXPECT_TRUE(trusted.getSuccess()) << trusted.getErrorMessage();
    }
    environment.set("SSL_CERT_FILE", std::nullopt);
    OCHttpRequestString untrusted;
    untrusted.setUrl(secure.url("/status/200"));
    untrusted.execute();
    EXPECT_FALSE(untrusted.getSuccess());
    EXPECT_EQ(untrusted.getErrorCode(), CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(untrusted.getResponseCode(), 0);
}

TEST_F(HttpRequestTest, ProxyFromTheEnvironmentIsUsed)
{
    LoopbackServer proxy({ .forwardProxy = true });
    environment.set("http_proxy", "http://" + proxy.hostAndPort());
    OCHttpRequestString request;
    request.setUrl(server.url("/echo"));
    request.execute();
    EXPECT_TRUE(request.getSuccess()) << request.getErrorMessage();
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_EQ(proxy.requests()[0].target, server.url("/echo"));
    EXPECT_EQ(server.requestCount("/echo"), 1u);

    LoopbackServer secure({ .tls = true });
    environment.set("SSL_CERT_FILE", LoopbackServer::testCaFile());
    environment.set("https_proxy", proxy.hostAndPort());
    OCHttpRequestString tunnelled;
    tunnelled.setUrl(secure.url("/status/204"));
    tunnelled.execute();
    EXPECT_TRUE(tunnelled.getSuccess()) << tunnelled.getErrorMessage();
    EXPECT_EQ(proxy.requests().back().method, "CONNECT");

    environment.set("no_proxy", "127.0.0.1");
    OCHttpRequestString direct;
    direct.setUrl(server.url("/echo"));
    direct.execute();
    EXPECT_TRUE(direct.getSuccess());
    EXPECT_EQ(proxy.requests().size(), 2u);
}
} // namespace
