#include "oc_basics/config/oc_DeploymentSettings.h"

#include "support/oc_ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace oc
{

using Setting = DeploymentSettings::Setting;

TEST(DeploymentSettings, DefaultsHaveTheLengthsTheServiceExpects)
{
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::CipherKey).size(), 32u);
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::CipherIV).size(), 16u);
    EXPECT_EQ(DeploymentSettings::defaultValue(Setting::ScriptHashSuffix).size(), 255u);
    const std::string token = DeploymentSettings::defaultValue(Setting::AnalyticsToken);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
    const std::string appUrl = DeploymentSettings::defaultValue(Setting::AnalyticsAppUrl);
    EXPECT_EQ(appUrl.rfind("http://", 0), 0u);
    EXPECT_EQ(appUrl.back(), '/');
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
