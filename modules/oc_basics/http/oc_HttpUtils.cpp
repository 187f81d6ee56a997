/*
 * Supplies fixed user-agent texts, builds web addresses from the deployment settings, and cuts
 * credentials out of URLs and texts. The fixed texts are function-local statics, built on first
 * use, so the returned references stay valid until statics are destroyed at exit. The analytics
 * and image addresses are derived from ApiUrl and HomePageUrl and follow the origins chosen there.
 */
#include "oc_basics/http/oc_HttpUtils.h"

#include "oc_basics/diagnostic/oc_TraceLine.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/settings/oc_Options.h"

#include <mutex>

namespace oc
{

const std::string& HttpUtils::UserAgentDefault()
{
    static const std::string text = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_8_4) AppleWebKit/536.30.1 (KHTML, like "
                                    "Gecko) Version/6.0.5 Safari/536.30.1";
    return text;
}

const std::string& HttpUtils::UserAgentMacOSSafari()
{
    return UserAgentDefault();
}

const std::string& HttpUtils::UserAgentChrome()
{
    static const std::string text = "Mozilla/5.0 (Windows; U; Windows NT 5.1; en-US) AppleWebKit/534.7 (KHTML, like "
                                    "Gecko) Chrome/7.0.517.41 Safari/534.7";
    return text;
}

const std::string& HttpUtils::UserAgentiOSiPhoneSafari()
{
    static const std::string text = "Mozilla/5.0 (iPhone; CPU iPhone OS 7_0 like Mac OS X) AppleWebKit/546.10 (KHTML, "
                                    "like Gecko) Version/6.0 Mobile/7E18WD Safari/8536.25";
    return text;
}

const std::string& HttpUtils::UserAgentiOSiPadSafari()
{
    static const std::string text = "Mozilla/5.0 (iPad; CPU OS 7_0_2 like Mac OS X) AppleWebKit/537.51.1 (KHTML, like "
                                    "Gecko) Version/7.0 Mobile/11A501 Safari/9537.53";
    return text;
}

const std::string& HttpUtils::UserAgentWinamp()
{
    static const std::string text = "WinampMPEG/5.58";
    return text;
}

const std::string& HttpUtils::UserAgentiTunes()
{
    static const std::string text = "iTunes/12.1 (Macintosh; OS X 10.9.5) AppleWebKit/537.78.2";
    return text;
}

std::string HttpUtils::UserAgentApplication()
{
    const std::string version = Options::AppVersion();
    const std::string contact = DeploymentSettings::SupportAddress();
    // Each optional part brings its own separator, so a missing one leaves no stray slash or
    // brackets: version "2.0" without a contact gives "Orvane/2.0".
    return "Orvane" + (version.empty() ? std::string() : "/" + version) +
           (contact.empty() ? std::string() : " ( " + contact + " )");
}

std::string HttpUtils::ApiUrl()
{
    return DeploymentSettings::ServiceOrigin();
}

std::string HttpUtils::HomePageUrl(const std::string& language)
{
    // An exact match: "DE" or "de-DE" gets the international origin.
    return language == "de" ? DeploymentSettings::ServiceOrigin() : DeploymentSettings::InternationalOrigin();
}

std::string HttpUtils::PiwikUrl()
{
    return DeploymentSettings::HasAnalytics() ? ApiUrl() + "/pa/piwik.php" : std::string();
}

std::string HttpUtils::StationImagesUrl(const std::string& language)
{
    static std::once_flag once;
    static std::string url;
    // Concurrent first callers wait here until url is set; afterwards it is only read, so
    // returning a reference needs no lock. An empty result is kept as well.
    std::call_once(once,
                   [&]
                   {
                       const std::string home = HomePageUrl(language);
                       url = home.empty() ? std::string() : home + "/images/stations";
                   });
    return url;
}

std::string HttpUtils::RedactedUrl(const std::string& url)
{
    size_t schemeEnd = url.find("://");
    size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos)
        authorityEnd = url.size();
    if (authorityEnd == authorityStart)
        return url;
    size_t at = url.rfind('@', authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart)
        return url;
    return url.substr(0, authorityStart) + url.substr(at + 1);
}

std::string HttpUtils::RedactedText(const std::string& text)
{
    std::string redacted = text;
    // The text is edited in place in the copy, and the returned length cuts off what is left over.
    redacted.resize(TraceLine::removeUserInfo(redacted.data(), redacted.size()));
    return redacted;
}

} // namespace oc
