// The shared loopback server itself, driven by plain libcurl so that its faults do not hide
// behind the request classes.
#include "support/oc_LoopbackServer.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

namespace
{
using oc::test::LoopbackServer;

struct Fetch
{
    long status = 0;
    CURLcode result = CURLE_OK;
    std::string body;
    std::string headers;
};

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<std::string*>(target)->append(data, size * count);
    return size * count;
}

// Fetches url; stops after maxBody bytes of body when maxBody is not 0.
Fetch fetch(const std::string& url, const std::vector<std::string>& headerLines = {}, const std::string& caFile = "",
            const std::string& proxy = "")
{
    Fetch f;
    CURL* curl = curl_easy_init();
    curl_slist* lines = nullptr;
    for (const auto& l : headerLines)
        lines = curl_slist_append(lines, l.c_str());
    curl_slist* aliases = curl_slist_append(nullptr, "ICY 200 OK");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &f.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &f.headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, lines);
    curl_easy_setopt(curl, CURLOPT_HTTP200ALIASES, aliases);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
    if (!caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    f.result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &f.status);
    curl_slist_free_all(lines);
    curl_slist_free_all(aliases);
    curl_easy_cleanup(curl);
    return f;
}

TEST(LoopbackServer, ServesRoutesCannedRepliesAndBuiltIns)
{
    LoopbackServer server;
    server.route("/hello", [](const oc::test::ServerRequest& req, oc::test::ServerReply& out)
                 { out.send(200, "text/plain", "hello " + req.param("name")); });
    server.route("/files/*", [](const oc::test::ServerRequest& req, oc::test::ServerReply& out)
                 { out.send(200, "text/plain", "file " + req.path); });
    server.reply("/canned", 503, "text/plain", "busy", { { "Retry-After", "5" } });

    EXPECT_EQ(fetch(server.url("/hello?name=a%20b")).body, "hello a b");
    EXPECT_EQ(fetch(server.url("/files/x/y.txt")).body, "file /files/x/y.txt");
    Fetch canned = fetch(server.url("/canned"));
    EXPECT_EQ(canned.status, 503);
    EXPECT_NE(canned.headers.find("Retry-After: 5"), std::string::npos);
    EXPECT_EQ(fetch(server.url("/nothing")).status, 404);
    EXPECT_EQ(fetch(server.url("/status/418")).status, 418);
    Fetch redirected = fetch(server.url("/redirect/3"));
    EXPECT_EQ(redirected.body, "redirected");
    EXPECT_EQ(server.requestCount("/redirect/0"), 1u);
    EXPECT_EQ(server.url("/a").rfind("http://127.0.0.1:", 0), 0u);
}

TEST(LoopbackServer, IcyStreamInterleavesMetadataAfterEveryInterval)
{
    LoopbackServer server;
    oc::test::IcyStream stream;
    stream.metaInt = 100;
    stream.totalBytes = 250;
    stream.bytesPerSecond = 0;
    stream.titles = { "A - B" };
    server.icyStream("/radio", stream);

    Fetch f = fetch(server.url("/radio"), { "Icy-MetaData: 1" });
    ASSERT_EQ(f.result, CURLE_OK);
    EXPECT_EQ(f.status, 200);
    EXPECT_EQ(f.headers.rfind("ICY 200 OK", 0), 0u);
    EXPECT_NE(f.headers.find("icy-metaint: 100"), std::string::npos);
    std::string block = oc::test::icyMetadataBlock("A - B");
    ASSERT_EQ(f.body.size(), 250u + block.size() + 1);
    EXPECT_EQ(f.body.substr(100, block.size()), block);
    EXPECT_EQ(f.body[200 + block.size()], '\0'); // unchanged title: empty block
    EXPECT_EQ(static_cast<unsigned char>(f.body[100 + block.size()]), 100u);

    Fetch plain = fetch(server.url("/radio"));
    EXPECT_EQ(plain.body.size(), 250u);
}

TEST(LoopbackServer, TlsIsTrustedOnlyWithTheTestCa)
{
    LoopbackServer server({ .tls = true });
    EXPECT_EQ(fetch(server.url("/status/200"), {}, LoopbackServer::testCaFile()).status, 200);
    EXPECT_EQ(fetch(server.url("/status/200")).result, CURLE_PEER_FAILED_VERIFICATION);
}

TEST(LoopbackServer, ForwardProxyPassesOnToLoopbackOnly)
{
    LoopbackServer target;
    LoopbackServer proxy({ .forwardProxy = true });
    EXPECT_EQ(fetch(target.url("/echo"), {}, "", proxy.url("/")).body.substr(0, 4), "GET\n");
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_TRUE(proxy.requests()[0].proxied);
    EXPECT_EQ(proxy.requests()[0].target, target.url("/echo"));

    LoopbackServer tlsTarget({ .tls = true });
    EXPECT_EQ(fetch(tlsTarget.url("/status/204"), {}, LoopbackServer::testCaFile(), proxy.url("/")).status, 204);
    EXPECT_EQ(proxy.requests().back().method, "CONNECT");

    EXPECT_EQ(fetch("http://192.0.2.1/", {}, "", proxy.url("/")).status, 403);
}

TEST(LoopbackServer, StopEndsStalledConnections)
{
    LoopbackServer server;
    std::thread client([&] { fetch(server.url("/stall?head=1")); });
    while (server.requestCount("/stall") == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server.stop();
    client.join();
    EXPECT_EQ(server.openConnections(), 0);
}
} // namespace
