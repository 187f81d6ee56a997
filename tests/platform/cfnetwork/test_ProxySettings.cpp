#include "cfnetwork/oc_ProxySettings.h"
#include "support/oc_HttpTestEnvironment.h"

#include <gtest/gtest.h>

namespace
{
using oc::platform::proxiesForUrl;
using oc::platform::ProxyEntry;

using Env = oc::test::HttpTestEnvironment;

TEST(ProxySettings, PicksTheProxyOfTheUrlScheme)
{
    struct Case
    {
        const char* variable;
        const char* value;
        const char* url;
        ProxyEntry::Type type;
        const char* host;
        int port;
    };
    const Case cases[] = {
        { "http_proxy", "http://proxy.lan:3128/", "http://example.org/a", ProxyEntry::Type::HTTP, "proxy.lan", 3128 },
        { "HTTP_PROXY", "proxy.lan:8080", "http://example.org", ProxyEntry::Type::HTTP, "proxy.lan", 8080 },
        { "http_proxy", "http://user:secret@Proxy.LAN", "http://x/", ProxyEntry::Type::HTTP, "proxy.lan", 1080 },
        { "https_proxy", "http://10.0.0.1:3128", "https://example.org/", ProxyEntry::Type::HTTPS, "10.0.0.1", 3128 },
        { "HTTPS_PROXY", "socks5://10.0.0.1:1081", "https://example.org/", ProxyEntry::Type::SOCKS, "10.0.0.1", 1081 },
    };
    for (const Case& c : cases)
    {
        Env env;
        env.set(c.variable, c.value);
        auto list = proxiesForUrl(c.url);
        ASSERT_EQ(list.size(), 1u) << c.value;
        EXPECT_EQ(list[0].type, c.type) << c.value;
        EXPECT_EQ(list[0].host, c.host) << c.value;
        EXPECT_EQ(list[0].port, c.port) << c.value;
    }
}

TEST(ProxySettings, DirectWhenNoProxyAppliesOrTheUrlIsNotWeb)
{
    Env env;
    env.set("http_proxy", "proxy.lan:3128");
    EXPECT_TRUE(proxiesForUrl("https://example.org/").empty()) << "http_proxy is for http URLs only";
    EXPECT_TRUE(proxiesForUrl("ftp://example.org/").empty());
    EXPECT_TRUE(proxiesForUrl("not a url").empty());

    env.set("no_proxy", "localhost, .example.org,10.1.2.3:80");
    EXPECT_TRUE(proxiesForUrl("http://example.org/").empty());
    EXPECT_TRUE(proxiesForUrl("http://www.example.org:81/").empty());
    EXPECT_TRUE(proxiesForUrl("http://10.1.2.3/").empty());
    EXPECT_TRUE(proxiesForUrl("http://LOCALHOST/").empty());
    EXPECT_EQ(proxiesForUrl("http://notexample.org/").size(), 1u);
    EXPECT_EQ(proxiesForUrl("http://example.org.evil/").size(), 1u);

    env.set("no_proxy", "*");
    EXPECT_TRUE(proxiesForUrl("http://anything/").empty());
}
} // namespace
