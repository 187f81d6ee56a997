#pragma once

#include <string>

namespace oc
{

// Values that belong to a deployment rather than to the code: each has its default here and can be
// overridden at run time by the environment variable ORVANE_<name> (set and not empty).
// The values may be secrets: never write them to the trace, the screen or the settings store.
class DeploymentSettings
{
public:
    enum class Setting
    {
        CipherKey,        // AES-256 key of the web service, 32 ASCII characters
        CipherIV,         // AES initialisation vector of the web service, 16 ASCII characters
        ScriptHashSuffix, // text appended to recorder scripts before hashing, 255 ASCII characters
        ServiceOrigin,       // "https://host" of the web service and the German web site, no trailing "/"
        InternationalOrigin, // "https://host" of the web site for every other language, no trailing "/"
        MusicBrainzOrigin,   // "https://host" of the MusicBrainz web service, no trailing "/"
        AppleMusicOrigin,    // "https://host" of the Apple Music catalogue, no trailing "/"
        AppleMusicTeamId,    // catalogue credentials: the developer team, no built-in value
        AppleMusicKeyId,     // the key identifier, no built-in value
        AppleMusicPrivateKey, // the EC P-256 key of that identifier as PKCS#8 PEM, no built-in value
        AnalyticsToken,      // authentication token of the analytics server, 32 lower-case hexadecimal characters
        AnalyticsAppUrl,     // the application's pseudo address in the analytics, "http://…/" ending in "/"
        SupportAddress,      // the e-mail address the program's failure messages ask the user to write to
    };

    // The current value: the environment override when there is one, else the default.
    static std::string get(Setting setting);

    // The value built into the program.
    static const std::string& defaultValue(Setting setting);

    // "ORVANE_" followed by the setting's name, e.g. "ORVANE_CIPHER_KEY".
    static std::string environmentVariable(Setting setting);

    static std::string CipherKey() { return get(Setting::CipherKey); }
    static std::string CipherIV() { return get(Setting::CipherIV); }
    static std::string ScriptHashSuffix() { return get(Setting::ScriptHashSuffix); }
    static std::string ServiceOrigin() { return get(Setting::ServiceOrigin); }
    static std::string InternationalOrigin() { return get(Setting::InternationalOrigin); }
    static std::string MusicBrainzOrigin() { return get(Setting::MusicBrainzOrigin); }
    static std::string AppleMusicOrigin() { return get(Setting::AppleMusicOrigin); }
    static std::string AppleMusicTeamId() { return get(Setting::AppleMusicTeamId); }
    static std::string AppleMusicKeyId() { return get(Setting::AppleMusicKeyId); }
    static std::string AppleMusicPrivateKey() { return get(Setting::AppleMusicPrivateKey); }
    static std::string AnalyticsToken() { return get(Setting::AnalyticsToken); }
    static std::string AnalyticsAppUrl() { return get(Setting::AnalyticsAppUrl); }
    static std::string SupportAddress() { return get(Setting::SupportAddress); }

    // A web service is set up: its origin is not empty. Without one nothing asks it.
    static bool HasWebService();
    // Analytics is set up: a web service, whose host takes the tracking requests, an analytics token and
    // the application's address. Without all three nothing is tracked or sent.
    static bool HasAnalytics();
};

} // namespace oc
