#pragma once

#include <string>

namespace oc
{

// The fixed user-agent texts and the base addresses of the maker's web service and web site.
class HttpUtils
{
public:
    static const std::string& UserAgentDefault();
    static const std::string& UserAgentMacOSSafari();
    static const std::string& UserAgentChrome();
    static const std::string& UserAgentiOSiPhoneSafari();
    static const std::string& UserAgentiOSiPadSafari();
    static const std::string& UserAgentWinamp();
    static const std::string& UserAgentiTunes();
    // Names the program, its version and the deployment's support address, for services that ask their
    // clients to say who they are: "Orvane/1.2.3 ( support@example.org )".
    static std::string UserAgentApplication();

    // The service origin ("https://host"); the web API and the update feed hang below it. Empty where
    // the deployment set none, and so are the addresses below: nothing is to be asked then.
    static std::string ApiUrl();
    // The service origin for the language "de", otherwise the international origin.
    static std::string HomePageUrl(const std::string& language);
    // The analytics endpoint; empty unless analytics is set up (DeploymentSettings::HasAnalytics).
    static std::string PiwikUrl();
    // Built from the language of the first call and kept for the life of the process.
    static std::string StationImagesUrl(const std::string& language);

    // The URL without user name and password, for traces and messages.
    static std::string RedactedUrl(const std::string& url);
    // The text with every "scheme://" address in it stripped of its user name and password.
    static std::string RedactedText(const std::string& text);
};

} // namespace oc
