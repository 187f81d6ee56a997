#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using oc::HttpUtils;

TEST(HttpUtils, UserAgentTexts)
{
    const std::pair<const std::string&, const char*> cases[] = {
        { HttpUtils::UserAgentDefault(), "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_8_4) AppleWebKit/536.30.1 (KHTML, "
                                         "like Gecko) Version/6.0.5 Safari/536.30.1" },
        { HttpUtils::UserAgentMacOSSafari(), "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_8_4) AppleWebKit/536.30.1 "
                                             "(KHTML, like Gecko) Version/6.0.5 Safari/536.30.1" },
        { HttpUtils::UserAgentChrome(), "Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.7 (KHTML, "
                                        "like Gecko) Chrome/7.0.517.41 Safari/534.7" },
        { HttpUtils::UserAgentiOSiPhoneSafari(), "Mozilla/5.0 (iPhone; CPU iPhone OS 7_0 like Mac OS X) "
                                                 "AppleWebKit/546.10 (KHTML, like Gecko) Version/6.0 Mobile/7E18WD "
                                                 "Safari/8536.25" },
        { HttpUtils::UserAgentiOSiPadSafari(), "Mozilla/5.0 (iPad; CPU OS 7_0_2 like Mac OS X) AppleWebKit/537.51.1 "
                                               "(KHTML, like Gecko) Version/7.0 Mobile/11A501 Safari/9537.53" },
        { HttpUtils::UserAgentWinamp(), "WinampMPEG/5.58" },
        { HttpUtils::UserAgentiTunes(), "iTunes/12.1 (Macintosh; OS X 10.9.5) AppleWebKit/537.78.2" },
    };
    for (const auto& [actual, expected] : cases)
        EXPECT_EQ(actual, expected);
}

TEST(HttpUtils, OriginsComeFromTheDeploymentSettings)
{
    setenv("ORVANE_SERVICE_ORIGIN", "http://127.0.0.1:1", 1);
    setenv("ORVANE_INTERNATIONAL_ORIGIN", "http://127.0.0.1:2", 1);
    EXPECT_EQ(HttpUtils::ApiUrl(), "http://127.0.0.1:1");
    // Analytics needs its own token and address besides the service.
    EXPECT_EQ(HttpUtils::PiwikUrl(), "");
    {
        oc::test::ScopedEnvironment token("ORVANE_ANALYTICS_TOKEN", std::string("0123456789abcdef0123456789abcdef"));
        EXPECT_EQ(HttpUtils::PiwikUrl(), "");
        oc::test::ScopedEnvironment address("ORVANE_ANALYTICS_APP_URL", std::string("http://app.test/"));
        EXPECT_EQ(HttpUtils::PiwikUrl(), "http://127.0.0.1:1/pa/piwik.php");
    }
    EXPECT_EQ(HttpUtils::HomePageUrl("de"), HttpUtils::ApiUrl());
    for (const char* other : { "DE", "deu", "", "en" })
        EXPECT_EQ(HttpUtils::HomePageUrl(other), "http://127.0.0.1:2") << other;

    EXPECT_EQ(HttpUtils::StationImagesUrl("de"), "http://127.0.0.1:1/images/stations");
    EXPECT_EQ(HttpUtils::StationImagesUrl("en"), "http://127.0.0.1:1/images/stations");

    // Built in are none: no service, no web site, no analytics.
    unsetenv("ORVANE_SERVICE_ORIGIN");
    setenv("ORVANE_INTERNATIONAL_ORIGIN", "", 1);
    oc::test::ScopedEnvironment token("ORVANE_ANALYTICS_TOKEN", std::string("0123456789abcdef0123456789abcdef"));
    oc::test::ScopedEnvironment address("ORVANE_ANALYTICS_APP_URL", std::string("http://app.test/"));
    EXPECT_EQ(HttpUtils::ApiUrl(), "");
    EXPECT_EQ(HttpUtils::HomePageUrl("de"), "");
    EXPECT_EQ(HttpUtils::HomePageUrl("en"), "");
    EXPECT_EQ(HttpUtils::PiwikUrl(), "");
    EXPECT_FALSE(oc::DeploymentSettings::HasWebService());
    EXPECT_FALSE(oc::DeploymentSettings::HasAnalytics());
    EXPECT_EQ(oc::DeploymentSettings::environmentVariable(oc::DeploymentSettings::Setting::ServiceOrigin),
              "ORVANE_SERVICE_ORIGIN");
}

TEST(HttpUtils, RedactedUrlDropsTheUserInfoOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        { "http://user:secret@host:81/p?q=a@b", "http://host:81/p?q=a@b" },
        { "https://user@host", "https://host" },
        { "http://host/path@x", "http://host/path@x" },
        { "http://host", "http://host" },
        { "", "" },
        { "user:pw@host/x", "host/x" },
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(HttpUtils::RedactedUrl(url), expected) << url;
}

TEST(HttpUtils, RedactedTextDropsTheUserInfoOfEveryAddressInIt)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Connecting to \"http://u:pw@host/a\" and icy://x@y:1/b", "Connecting to \"http://host/a\" and icy://y:1/b" },
        { "\"a@b\" added", "\"a@b\" added" },
        { "", "" },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(HttpUtils::RedactedText(text), expected) << text;
}
} // namespace
