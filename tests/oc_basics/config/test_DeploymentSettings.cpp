/*
 * Checks how a deployment setting is resolved: the environment variable named for it wins when it
 * holds text, and a built-in default applies when it is unset or empty. The tests steer lookups by
 * creating ScopedEnvironment objects and then asking DeploymentSettings again, so the point at
 * which such an object is declared decides what the following lines see. The predicates for web
 * service and analytics are checked against the same variables, step by step as these are filled
 * in.
 */
#include "oc_basics/config/oc_DeploymentSettings.h"

#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace oc
{

using Setting = DeploymentSettings::Setting;

TEST(DeploymentSettings, DefaultsHaveTheLengthsTheServiceExpects)
{
    // The lengths are pinned here, not the contents, so a default can be replaced by another of
    // equal size without failing this test.
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::CipherKey).size(), 32u);
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::CipherIV).size(), 16u);
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::ScriptHashSuffix).size(), 255u);
}

// Out of the box the program talks to no service that nobody set up: no web service, web site or analytics.
// MusicBrainz, a public service, keeps its address.
TEST(DeploymentSettings, NoWebServiceOrAnalyticsIsBuiltIn)
{
    for (const Setting setting :
         { Setting::ServiceOrigin, Setting::InternationalOrigin, Setting::AnalyticsToken, Setting::AnalyticsAppUrl })
        EXPECT_EQ(DeploymentSettings::defaultValue(setting), "") << DeploymentSettings::environmentVariable(setting);
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::MusicBrainzOrigin), "https://musicbrainz.org");

    // Clear the variables first, or values set on the machine running the test could make the
    // predicates true too early.
    test::ScopedEnvironment service("ORVANE_SERVICE_ORIGIN", std::nullopt);
    test::ScopedEnvironment token("ORVANE_ANALYTICS_TOKEN", std::nullopt);
    test::ScopedEnvironment address("ORVANE_ANALYTICS_APP_URL", std::nullopt);
    EXPECT_FALSE(DeploymentSettings::HasWebService());
    EXPECT_FALSE(DeploymentSettings::HasAnalytics());
    // The service origin alone enables the web service and has no effect on analytics.
    test::ScopedEnvironment setService("ORVANE_SERVICE_ORIGIN", std::string("https://service.test"));
    EXPECT_TRUE(DeploymentSettings::HasWebService());
    EXPECT_FALSE(DeploymentSettings::HasAnalytics());
    // A token without an application URL is not enough; HasAnalytics turns true once both are
    // present.
    test::ScopedEnvironment setToken("ORVANE_ANALYTICS_TOKEN", std::string("0123456789abcdef0123456789abcdef"));
    EXPECT_FALSE(DeploymentSettings::HasAnalytics());
    test::ScopedEnvironment setAddress("ORVANE_ANALYTICS_APP_URL", std::string("http://app.test/"));
    EXPECT_TRUE(DeploymentSettings::HasAnalytics());
}

TEST(DeploymentSettings, EnvironmentOverridesTheDefaultWhenSetAndNotEmpty)
{
    struct Case
    {
        Setting setting;
        const char* variable;
    };
    const Case cases[] = {
        { Setting::CipherKey, "ORVANE_CIPHER_KEY" },
        { Setting::CipherIV, "ORVANE_CIPHER_IV" },
        { Setting::ScriptHashSuffix, "ORVANE_SCRIPT_HASH_SUFFIX" },
        { Setting::AnalyticsToken, "ORVANE_ANALYTICS_TOKEN" },
        { Setting::AnalyticsAppUrl, "ORVANE_ANALYTICS_APP_URL" },
        { Setting::SupportAddress, "ORVANE_SUPPORT_ADDRESS" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.variable);
        EXPECT_EQ(DeploymentSettings::environmentVariable(c.setting), c.variable);
        {
            test::ScopedEnvironment unset(c.variable, std::nullopt);
            EXPECT_EQ(DeploymentSettings::get(c.setting), DeploymentSettings::defaultValue(c.setting));
        }
        {
            // An empty variable counts as unset, so blanking one brings back the default instead
            // of yielding an empty setting.
            test::ScopedEnvironment empty(c.variable, "");
            EXPECT_EQ(DeploymentSettings::get(c.setting), DeploymentSettings::defaultValue(c.setting));
        }
        {
            test::ScopedEnvironment set(c.variable, "deployment value");
            EXPECT_EQ(DeploymentSettings::get(c.setting), "deployment value");
        }
    }
}

} // namespace oc
