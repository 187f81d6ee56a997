#include "oc_services/webservices/oc_WebAPI.h"

#include "oc_basics/config/oc_DeploymentSettings.h"
#include "oc_basics/crypto/oc_Crypto.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_basics/http/oc_HttpUtils.h"
#include "oc_basics/http/oc_TransferLimits.h"
#include "oc_basics/http/oc_OCHttpRequestString.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/string/oc_JsonUtils.h"
#include "oc_basics/string/oc_ReplyLimits.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <rapidjson/document.h>

#include <exception>

namespace oc
{

namespace
{
// The request with the form encoding of the HTTP layer within reach, so that the enciphered text is
// built exactly as a plain form body would be.
class WebAPIRequest : public OCHttpRequestString
{
public:
    using OCHttpRequestString::prepareParamString;
};

bool isPlainCall(const std::string& path)
{
    return StringUtils::StartsWithCi(path, "/api");
}

// The key and IV never leave this function except as cipher text.
std::string encipheredForm(WebAPIRequest& request, const WebAPI::Parameters& form)
{
    const Crypto::Bytes cipher = Crypto::AESEncrypt(request.prepareParamString(form), DeploymentSettings::CipherKey());
    return Crypto::Base64Encode(cipher.data(), cipher.size());
}

std::string connectionErrorMessage(const std::string& url, const OCHttpRequest& request)
{
    std::string accessing = Resources::Translate("Error accessing {url}");
    StringUtils::ReplaceAllCi("{url}", url, accessing);
    std::string message = Resources::Translate("Can't connect to radio database") + ".\n\n" + accessing + ".";
    if (request.getErrorCode() != 0)
        message += " " + request.getErrorMessage() + ".";
    if (request.getResponseCode() != 0)
        message += " Response code " + std::to_string(request.getResponseCode()) + ".";
    return message;
}

// A path from outside (a server reply) that does not begin with "/" would turn the base host into
// user-info and send the identity fields to another host.
std::string refusedPathMessage(const std::string& path)
{
    return "Web service path \"" + path + "\" refused: it must begin with \"/\".";
}
} // namespace

std::string& WebAPI::appName()
{
    static std::string text;
    return text;
}

std::string& WebAPI::appVersion()
{
    static std::string text;
    return text;
}

std::string& WebAPI::language()
{
    static std::string text;
    return text;
}

void WebAPI::Init(const std::string& name, const std::string& version, const std::string& languageCode)
{
    appName() = name;
    appVersion() = version;
    language() = languageCode;
}

bool WebAPI::RESTCall(const std::string& path, const Parameters& parameters, IOCHttpRequestDelegate* delegate,
                      WebAPIResult& result, rapidjson::Document& document)
{
    if (path.empty() || path.front() != '/')
    {
        result = WebAPIResult(false, refusedPathMessage(path));
        return false;
    }
    if (!DeploymentSettings::HasWebService())
    {
        // The setting's name is for whoever sets the program up: traced, never shown to the user.
        CTracer::Instance()->Write(CTracer::WARNING, "No web service is set up (%s); %s not called",
                                   DeploymentSettings::environmentVariable(DeploymentSettings::Setting::ServiceOrigin)
                                       .c_str(),
                                   path.c_str());
        result = WebAPIResult(false, Resources::Translate("No web service is set up"));
        return false;
    }
    try
    {
        WebAPIRequest request;
        request.setDelegate(delegate);
        Parameters form = parameters;
        form["aid"] = appName();
        form["avr"] = appVersion();
        form["lang"] = language();
        if (!isPlainCall(path))
            form = Parameters { { "p", encipheredForm(request, form) } };

        const std::string url = HttpUtils::ApiUrl() + path;
        request.setUrl(url);
        request.setMaximumResponseLength(ReplyLimits::maximumBytes);
        request.setTotalTimeoutMs(TransferLimits::replyTimeoutMs);
        request.setRequestMethod(IOCHttpRequest::POST);
        for (const auto& [name, value] : form)
            request.setRequestPostParameter(name, value);
        request.execute();

        // A transfer the delegate aborted ends in a libcurl error without the request's cancelled mark.
        if (request.getCancelled() || (!request.getSuccess() && delegate != nullptr && delegate->getShouldAbort()))
            return true;
        if (!request.getSuccess())
        {
            result = WebAPIResult(false, connectionErrorMessage(url, request));
            return false;
        }
        const std::string& body = request.getResponse();
        if (body.empty())
        {
            result = WebAPIResult(false, url + " failed. Empty reply received.");
            return false;
        }
        std::string parseError;
        if (!JsonUtils::ParseReply(document, body, parseError))
        {
            result = WebAPIResult(false, url + " failed. Parsing failed.");
            return false;
        }
        result = WebAPIResult(JsonUtils::GetBoolMemberFromJson(document, "s", false),
                              JsonUtils::GetStringMemberFromJson(document, "m", std::string()));
    }
    catch (const std::exception& error)
    {
        CTracer::Instance()->Write(CTracer::ERROR, "%s", error.what());
        result = WebAPIResult(false, error.what());
    }
    return false;
}

} // namespace oc
