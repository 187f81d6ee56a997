/*
 * Keeps the request's parameters and headers, encodes parameters for sending, words the error
 * message and releases the libcurl resources. The easy handle is shared state: urlEncode creates
 * it when there is none, and close, which the destructor also calls, frees it.
 */
#include "oc_basics/http/oc_OCHttpRequest.h"

#include "oc_basics/http/oc_HttpUtils.h"

#include <curl/curl.h>

namespace oc
{

namespace
{
// libcurl's global state lives from the first request to process exit.
struct CurlInitializer
{
    CurlInitializer() { curl_global_init(CURL_GLOBAL_ALL); }
    ~CurlInitializer() { curl_global_cleanup(); }
};
} // namespace

OCHttpRequest::OCHttpRequest() : userAgent(HttpUtils::UserAgentDefault())
{
    // Initialised once, even with several threads. It is complete before the constructor ends, so
    // a request with static lifetime is destroyed before the global cleanup.
    static CurlInitializer initializer;
}

OCHttpRequest::~OCHttpRequest()
{
    close();
}

void OCHttpRequest::setRequestHeader(const std::string& name, const std::string& value)
{
    requestHeaders[name] = value;
}

void OCHttpRequest::setRequestGetParameter(const std::string& name, const std::string& value)
{
    requestGetParameters[name] = value;
}

void OCHttpRequest::setRequestPostParameter(const std::string& name, const std::string& value)
{
    requestPostParameters[name] = value;
}

void OCHttpRequest::setRequestPostBody(const std::string& body, const std::string& contentType)
{
    requestPostBody = body;
    requestPostBodyContentType = contentType;
}

std::string OCHttpRequest::getErrorMessage() const
{
    // From most to least specific: a sink's verdict comes first, because libcurl may have no error
    // to report for a transfer that ended normally.
    if (!failureMessage.empty())
        return failureMessage;
    if (errorBuffer[0] != '\0')
        return errorBuffer;
    return curl_easy_strerror(static_cast<CURLcode>(errorCode));
}

bool OCHttpRequest::getResponseHeaderExists(const std::string& name) const
{
    return responseHeaders.count(name) != 0;
}

const std::string& OCHttpRequest::getResponseHeader(const std::string& name) const
{
    // Throws std::out_of_range for an absent name, so ask getResponseHeaderExists first; the name
    // must match in case too.
    return responseHeaders.at(name);
}

void OCHttpRequest::setResponseHeader(const std::string& name, const std::string& value)
{
    responseHeaders[name] = value;
}

std::string OCHttpRequest::urlEncode(const std::string& text)
{
    if (curl == nullptr)
        curl = curl_easy_init();
    if (curl == nullptr)
        return {};
    // Length 0 makes libcurl measure the text itself.
    char* escaped = curl_easy_escape(curl, text.c_str(), 0);
    if (escaped == nullptr)
        return {};
    std::string result(escaped);
    curl_free(escaped);
    return result;
}

std::string OCHttpRequest::prepareParamString(const std::map<std::string, std::string>& params)
{
    std::string text;
    // The map yields names in sorted order: b = "x y" and a = "1" give "a=1&b=x%20y".
    for (const auto& [name, value] : params)
    {
        if (!text.empty())
            text += "&";
        text += name + "=" + urlEncode(value);
    }
    return text;
}

int OCHttpRequest::progressImpl(double downloadTotal, double downloaded, double uploadTotal, double uploaded)
{
    if (progressListener != nullptr)
        progressListener->onIOCHttpRequestProgress(this, downloadTotal, downloaded, uploadTotal, uploaded);
    return 0;
}

void OCHttpRequest::failTransfer(const std::string& message)
{
    success = false;
    // The first message is kept, so a later failure does not hide the original cause.
    if (failureMessage.empty())
        failureMessage = message;
}

void OCHttpRequest::close()
{
    // The handle goes before the lists, since libcurl refers to a list it was given without
    // copying it. The pointers are reset so that close can run again.
    if (curl != nullptr)
        curl_easy_cleanup(curl);
    curl = nullptr;
    curl_slist_free_all(headerLines);
    headerLines = nullptr;
    curl_slist_free_all(statusLineAliases);
    statusLineAliases = nullptr;
}

} // namespace oc
