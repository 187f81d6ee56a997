// The transfer of OCHttpRequest on a libcurl easy handle.
#include "oc_basics/http/oc_OCHttpRequest.h"

#include "cfnetwork/oc_ProxySettings.h"
#include "oc_basics/diagnostic/oc_OrvaException.h"
#include "oc_basics/http/oc_CurlTransferLoop.h"
#include "oc_basics/string/oc_StringUtils.h"

#include <curl/curl.h>

#include <cstdlib>
#include <type_traits>

namespace oc
{

namespace
{
constexpr long lowSpeedLimitBytesPerSecond = 512;
constexpr long maximumRedirects = 10;
// Only web addresses are fetched, also after a redirect: no file://, ftp://, smb:// ...
constexpr const char* allowedProtocols = "http,https";

// What began on https stays on https: a redirect to plain http would hand the reply to whoever is on the path.
const char* redirectProtocolsFor(const std::string& url)
{
    return StringUtils::StartsWithCi(url, "https://") ? "https" : allowedProtocols;
}

// Takes the place of libcurl's own verbose output, which would go to stderr.
int discardDebugOutput(CURL*, curl_infotype, char*, size_t, void*)
{
    return 0;
}

int continueResolving(void*, void*, void*)
{
    return 0;
}

// curl_easy_setopt is variadic and reads the value as the type the option expects, so numbers must
// come as long or curl_off_t (1L, not 1). A refused option throws, with optionName in the message.
template <typename Value> void setOption(CURL* curl, CURLoption option, Value value, const char* optionName)
{
    CURLcode result = curl_easy_setopt(curl, option, value);
    if (result != CURLE_OK)
        OC_THROW("Failed configuring %s with error %d: %s", optionName, static_cast<int>(result),
                 curl_easy_strerror(result));
}

#define OC_SET_OPTION(curl, option, value) setOption(curl, option, value, #option)

// The system trust store is OpenSSL's; SSL_CERT_FILE and SSL_CERT_DIR move it as they do for OpenSSL itself.
void setTrustStore(CURL* curl)
{
    if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0')
        OC_SET_OPTION(curl, CURLOPT_CAINFO, file);
    if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0')
        OC_SET_OPTION(curl, CURLOPT_CAPATH, dir);
}
// Hands the loop's wake-up to the delegate for the transfer's time, also when a hook throws.
class TransferWakeUpRegistration
{
public:
    TransferWakeUpRegistration(IOCHttpRequestDelegate* delegate, CurlTransferLoop& loop) : delegate(delegate)
    {
        if (delegate != nullptr)
            delegate->setWakeUp(loop.wakeUpFunction());
    }
    ~TransferWakeUpRegistration()
    {
        // An empty function takes the wake-up back, so a later interrupt() cannot reach a loop
        // that is gone.
        if (delegate != nullptr)
            delegate->setWakeUp({});
    }
    TransferWakeUpRegistration(const TransferWakeUpRegistration&) = delete;
    TransferWakeUpRegistration& operator=(const TransferWakeUpRegistration&) = delete;

private:
    IOCHttpRequestDelegate* delegate;
};
} // namespace

// The variadic curl_easy_setopt takes the callback without checking its signature, so the compiler
// would not report a mismatch there.
static_assert(std::is_same_v<curl_off_t, int64_t>, "progressCallback takes curl_off_t as int64_t");

// Runs the request to its end before it returns. Setup errors are thrown before startingImpl() is
// called; a transfer that fails is instead left in errorCode, and finishedImpl() still runs for
// it.
void OCHttpRequest::execute()
{
    if (curl == nullptr)
        curl = curl_easy_init();
    if (curl == nullptr)
        OC_THROW("Failed opening curl stream, easy handle was not initialized");

    std::string getParams = prepareParamString(requestGetParameters);
    // Kept in a member because libcurl does not copy CURLOPT_POSTFIELDS: the text has to outlive
    // the transfer. A raw body takes precedence over the parameters.
    postData = requestPostBody.empty() ? prepareParamString(requestPostParameters) : requestPostBody;
    configure(getParams, postData);

    // Declared before wakeUp, so it is destroyed after it and the delegate has let go of the loop
    // by then.
    CurlTransferLoop loop;
    loop.setShouldStop([this] { return shouldAbort(); });
    loop.setReceiveIntervalMs(receiveIntervalMs);
    loop.setStallTimeoutMs(stallTimeoutMs);
    // A transfer that waits long between reads is woken by a stop, not only by data.
    TransferWakeUpRegistration wakeUp(receiveIntervalMs > 0 ? delegate : nullptr, loop);
    startingImpl();
    activeLoop = &loop;
    errorCode = loop.run(curl);
    stalled = loop.endedByStall();
    activeLoop = nullptr;
    // The result has to be settled first, since a finishedImpl() override may ask getSuccess() to
    // decide what to do with the body.
    settleResult();
    finishedImpl();
    close();
}

void OCHttpRequest::configure(const std::string& getParams, const std::string& body)
{
    if (verbose)
    {
        OC_SET_OPTION(curl, CURLOPT_DEBUGFUNCTION, discardDebugOutput);
        OC_SET_OPTION(curl, CURLOPT_RESOLVER_START_FUNCTION, continueResolving);
        OC_SET_OPTION(curl, CURLOPT_RESOLVER_START_DATA, curl);
        OC_SET_OPTION(curl, CURLOPT_VERBOSE, 1L);
    }
    // Keeps libcurl from using signals for timeouts, which would disturb a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    OC_SET_OPTION(curl, CURLOPT_WRITEFUNCTION, writeCallback);
    OC_SET_OPTION(curl, CURLOPT_WRITEDATA, this);
    OC_SET_OPTION(curl, CURLOPT_HEADERFUNCTION, headerCallback);
    OC_SET_OPTION(curl, CURLOPT_WRITEHEADER, this);
    // The progress callback is off by default; with it on, shouldAbort() is also asked while no
    // data arrives.
    OC_SET_OPTION(curl, CURLOPT_NOPROGRESS, 0L);
    OC_SET_OPTION(curl, CURLOPT_READFUNCTION, readCallback);
    OC_SET_OPTION(curl, CURLOPT_READDATA, this);
    OC_SET_OPTION(curl, CURLOPT_XFERINFOFUNCTION, progressCallback);
    OC_SET_OPTION(curl, CURLOPT_XFERINFODATA, this);
    OC_SET_OPTION(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    setTrustStore(curl);
    OC_SET_OPTION(curl, CURLOPT_AUTOREFERER, 1L);
    OC_SET_OPTION(curl, CURLOPT_FOLLOWLOCATION, 1L);
    OC_SET_OPTION(curl, CURLOPT_MAXREDIRS, maximumRedirects);
    OC_SET_OPTION(curl, CURLOPT_PROTOCOLS_STR, allowedProtocols);
    OC_SET_OPTION(curl, CURLOPT_REDIR_PROTOCOLS_STR, redirectProtocolsFor(url));
    // A status such as 404 is not a transfer error here: its body is still delivered, and
    // settleResult() judges the status.
    OC_SET_OPTION(curl, CURLOPT_FAILONERROR, 0L);
    errorBuffer[0] = '\0';
    OC_SET_OPTION(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    if (userAgent.empty())
        OC_THROW("Failed opening stream, user agent was empty");
    OC_SET_OPTION(curl, CURLOPT_USERAGENT, userAgent.c_str());
    // In seconds, and used twice: with 20, connecting may take 20 s, and a transfer that stays
    // below 512 bytes per second for 20 s is ended. With 0 neither limit is set here.
    if (timeout != 0)
    {
        OC_SET_OPTION(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(timeout));
        OC_SET_OPTION(curl, CURLOPT_LOW_SPEED_LIMIT, lowSpeedLimitBytesPerSecond);
        setOption(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(timeout), "CURLOPTLOWSPEEDTIME");
    }
    if (totalTimeoutMs > 0)
        OC_SET_OPTION(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(totalTimeoutMs));
    if (url.empty())
        OC_THROW("Failed opening stream, the url was empty");
    std::string fullUrl = getParams.empty() ? url : url + "?" + getParams;
    OC_SET_OPTION(curl, CURLOPT_URL, fullUrl.c_str());

    switch (requestMethod)
    {
    case PUT:
        // libcurl sends an upload as PUT and fetches the body through readCallback.
        OC_SET_OPTION(curl, CURLOPT_UPLOAD, 1L);
        OC_SET_OPTION(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(requestContentSize));
        break;
    case POST:
        OC_SET_OPTION(curl, CURLOPT_POST, 1L);
        OC_SET_OPTION(curl, CURLOPT_POSTFIELDS, body.c_str());
        // With an explicit size the body may contain NUL bytes; otherwise libcurl would measure it
        // with strlen().
        OC_SET_OPTION(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        break;
    case GET:
        OC_SET_OPTION(curl, CURLOPT_HTTPGET, 1L);
        break;
    default:
        OC_THROW("Unknown request method %d", static_cast<int>(requestMethod));
    }

    setProxy();
    buildHeaderLines();
    // libcurl keeps only the pointer, so the list must stay allocated until the transfer is over;
    // the same holds for statusLineAliases.
    if (headerLines != nullptr)
        OC_SET_OPTION(curl, CURLOPT_HTTPHEADER, headerLines);
    // Some radio stream servers begin the reply with ICY instead of an HTTP version; the aliases
    // make libcurl accept such a line as a status line.
    statusLineAliases = curl_slist_append(statusLineAliases, "ICY 200 OK");
    statusLineAliases = curl_slist_append(statusLineAliases, "ICY 402 Service Unavailabe");
    OC_SET_OPTION(curl, CURLOPT_HTTP200ALIASES, statusLineAliases);
}

void OCHttpRequest::buildHeaderLines()
{
    // A copy, so that the body's content type can replace a "Content-Type" entry for this request
    // without changing requestHeaders.
    std::map<std::string, std::string> headers = requestHeaders;
    if (requestMethod == POST && !requestPostBody.empty() && !requestPostBodyContentType.empty())
        headers["Content-Type"] = requestPostBodyContentType;
    for (const auto& [name, value] : headers)
    {
        std::string line = name + ": " + value;
        // curl_slist_append returns null on failure and leaves the old list as it was, so
        // headerLines is replaced only after the check.
        curl_slist* appended = curl_slist_append(headerLines, line.c_str());
        if (appended == nullptr)
            OC_THROW("Error appending header %s", line.c_str());
        headerLines = appended;
    }
}

void OCHttpRequest::setProxy()
{
    for (const platform::ProxyEntry& entry : platform::proxiesForUrl(url))
    {
        // An HTTPS entry is an HTTP proxy that tunnels https URLs; SOCKS is not used.
        bool httpProxy =
            entry.type == platform::ProxyEntry::Type::HTTP || entry.type == platform::ProxyEntry::Type::HTTPS;
        if (!httpProxy || entry.host.empty() || entry.port <= 0)
            continue;
        // An IPv6 address needs brackets, "::1" becoming "[::1]", or its colons could be taken for
        // a port separator.
        std::string host = entry.host.find(':') != std::string::npos ? "[" + entry.host + "]" : entry.host;
        OC_SET_OPTION(curl, CURLOPT_PROXY, host.c_str());
        OC_SET_OPTION(curl, CURLOPT_PROXYPORT, static_cast<long>(entry.port));
        return;
    }
    // No proxy applies: keep libcurl from choosing one from the environment on its own.
    OC_SET_OPTION(curl, CURLOPT_PROXY, "");
}

// A write error is judged like a finished transfer, since the callbacks raise it themselves to
// stop one. Success then needs a status from 200 to 299, no cancellation and no failure message:
// 206 passes, 304 does not.
void OCHttpRequest::settleResult()
{
    if (errorCode != CURLE_OK && errorCode != CURLE_WRITE_ERROR)
        return;
    if (responseCode == 0)
    {
        long code = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
        responseCode = static_cast<int>(code);
    }
    // Asked once more, so a stop that comes after the last byte still counts as cancelled.
    if (delegate != nullptr && delegate->getShouldAbort())
        cancelled = true;
    bool successStatus = responseCode >= 200 && responseCode < 300;
    if (!cancelled && successStatus && failureMessage.empty())
        success = true;
}

bool OCHttpRequest::shouldAbort()
{
    return delegate != nullptr && delegate->getShouldAbort();
}

size_t OCHttpRequest::writeCallback(char* data, size_t size, size_t count, void* request)
{
    auto* self = static_cast<OCHttpRequest*>(request);
    size_t bytes = size * count;
    // A count other than bytes makes libcurl stop with a write error; bytes + 1 differs even for
    // an empty chunk, where 0 would mean success.
    if (self->shouldAbort())
        return bytes + 1;
    self->responseHeadersReceived = true;
    if (self->activeLoop != nullptr)
    {
        self->activeLoop->bodyStarted();
        self->activeLoop->received();
    }
    // Checked before the chunk is passed on: with a maximum of 65536 and 65000 received, 536 more
    // bytes are accepted, while a chunk of 537 is refused whole. 0 means no limit.
    if (self->maximumResponseLength != 0 && self->bodyBytesReceived + bytes > self->maximumResponseLength)
    {
        self->failTransfer("Response is longer than the maximum of " + std::to_string(self->maximumResponseLength) +
                           " bytes");
        return bytes + 1;
    }
    self->bodyBytesReceived += bytes;
    return self->writeImpl(data, size, count);
}

size_t OCHttpRequest::headerCallback(char* data, size_t size, size_t count, void* request)
{
    auto* self = static_cast<OCHttpRequest*>(request);
    size_t bytes = size * count;
    if (self->shouldAbort())
        return bytes + 1;
    if (self->activeLoop != nullptr)
        self->activeLoop->received();
    self->parseHeaderLine(std::string(data, bytes));
    return bytes;
}

// From "Content-Type: Audio/MPEG; charset=utf-8" come the name content-type, the type audio/mpeg
// and the charset utf-8. Lines without a colon, such as a plain status line, are skipped; a
// repeated name keeps the last value.
void OCHttpRequest::parseHeaderLine(std::string line)
{
    StringUtils::Trim(line);
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return;
    std::string name = line.substr(0, colon);
    std::string value = line.substr(colon + 1);
    StringUtils::ToLowerCase(StringUtils::Trim(name));
    StringUtils::Trim(value);
    if (name.empty() || value.empty())
        return;
    responseHeaders[name] = value;
    if (name != "content-type")
        return;

    size_t semicolon = value.find(';');
    std::string type = value.substr(0, semicolon);
    responseContentType = StringUtils::ToLowerCase(StringUtils::Trim(type));
    if (semicolon == std::string::npos)
        return;
    size_t equals = value.find('=', semicolon);
    std::string charset = value.substr(equals == std::string::npos ? semicolon + 1 : equals + 1);
    responseCharset = StringUtils::Trim(charset);
}

size_t OCHttpRequest::readCallback(char* buffer, size_t size, size_t count, void* request)
{
    auto* self = static_cast<OCHttpRequest*>(request);
    if (self->shouldAbort())
        return CURL_READFUNC_ABORT;
    return self->readImpl(buffer, size, count);
}

int OCHttpRequest::progressCallback(void* request, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                    int64_t uploaded)
{
    auto* self = static_cast<OCHttpRequest*>(request);
    if (self->shouldAbort())
        return 1;
    return self->progressImpl(static_cast<double>(downloadTotal), static_cast<double>(downloaded),
                              static_cast<double>(uploadTotal), static_cast<double>(uploaded));
}

} // namespace oc
