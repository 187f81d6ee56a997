#include "oc_basics/config/oc_DeploymentSettings.h"

#include <cstdlib>

namespace oc
{

namespace
{
struct Entry
{
    DeploymentSettings::Setting setting;
    const char* name;
    std::string defaultValue;
};

// The one place that holds the built-in values. A deployment for another service replaces them
// through the environment instead of editing code.
const Entry& entryFor(DeploymentSettings::Setting setting)
{
    using S = DeploymentSettings::Setting;
    static const Entry entries[] = {
        { S::CipherKey, "CIPHER_KEY", "RcY5HhGmzwHsLjMqgqAu9r1gXu5tbKNm" },
        { S::CipherIV, "CIPHER_IV", "4e6mhIDy3UeZgAbg" },
        { S::ScriptHashSuffix, "SCRIPT_HASH_SUFFIX",
          "LUBW2zCQtK6G1kYO9AoXIKUgZnymiiOFgJTDa9D5EMhHE0GFxB5I3l4apfbDyChRTPq7iEsCzsVkDCttRWcen"
          "tR9WAgDeDGCQ9blBPrefikBs4D1hmNE4RZeBP8Oja4yNPs8O7cKILw9qnqGudbXrP2nemsHDWGiuZGZqJ4TUV"
          "9tPVRHsPGKB0E7d32ojcD27hGL3gqTDSyRuvxlC31vUgOQQHCANc3xfuBxDLUxcsqrfozckkEQTJgTMGf3cLB" },
        // No web service and no web site out of the box: a deployment names its own. Without a service
        // origin the program asks no web service and no analytics server.
        { S::ServiceOrigin, "SERVICE_ORIGIN", "" },
        { S::InternationalOrigin, "INTERNATIONAL_ORIGIN", "" },
        { S::MusicBrainzOrigin, "MUSICBRAINZ_ORIGIN", "https://musicbrainz.org" },
        { S::AppleMusicOrigin, "APPLE_MUSIC_ORIGIN", "https://api.music.apple.com" },
        // Credentials of the catalogue belong to a deployment alone.
        { S::AppleMusicTeamId, "APPLE_MUSIC_TEAM_ID", "" },
        { S::AppleMusicKeyId, "APPLE_MUSIC_KEY_ID", "" },
        { S::AppleMusicPrivateKey, "APPLE_MUSIC_PRIVATE_KEY", "" },
        // Analytics runs only where a deployment sets its own token and address.
        { S::AnalyticsToken, "ANALYTICS_TOKEN", "" },
        { S::AnalyticsAppUrl, "ANALYTICS_APP_URL", "" },
        { S::SupportAddress, "SUPPORT_ADDRESS", "support@orvane.com" },
    };
    for (const Entry& entry : entries)
        if (entry.setting == setting)
            return entry;
    return entries[0];
}
} // namespace

std::string DeploymentSettings::get(Setting setting)
{
    const char* overridden = std::getenv(environmentVariable(setting).c_str());
    if (overridden != nullptr && *overridden != '\0')
        return overridden;
    return entryFor(setting).defaultValue;
}

const std::string& DeploymentSettings::defaultValue(Setting setting)
{
    return entryFor(setting).defaultValue;
}

bool DeploymentSettings::HasWebService()
{
    return !ServiceOrigin().empty();
}

bool DeploymentSettings::HasAnalytics()
{
    return HasWebService() && !AnalyticsToken().empty() && !AnalyticsAppUrl().empty();
}

std::string DeploymentSettings::environmentVariable(Setting setting)
{
    return std::string("ORVANE_") + entryFor(setting).name;
}

} // namespace oc
