#pragma once

#include "oc_basics/http/oc_IOCHttpRequest.h"

#include <cstddef>

// libcurl's handle types, declared here so that this header does not pull curl.h in.
typedef void CURL;
struct curl_slist;

namespace oc
{

class CurlTransferLoop;

// The request state and the libcurl transfer. The base class consumes no body (it stops at the
// first body byte); the sinks below and the stream clients override writeImpl.
class OCHttpRequest : public IOCHttpRequest
{
public:
    OCHttpRequest();
    virtual ~OCHttpRequest();
    OCHttpRequest(const OCHttpRequest&) = delete;
    OCHttpRequest& operator=(const OCHttpRequest&) = delete;

    void execute() override;
    void setUrl(const std::string& url) override { this->url = url; }
    const std::string& getUrl() const override { return url; }
    void setUserAgent(const std::string& userAgent) override { this->userAgent = userAgent; }
    void setRequestHeader(const std::string& name, const std::string& value) override;
    void setRequestGetParameter(const std::string& name, const std::string& value) override;
    void setRequestPostParameter(const std::string& name, const std::string& value) override;
    void setRequestPostBody(const std::string& body, const std::string& contentType) override;
    void setRequestMethod(eRequestMethod method) override { requestMethod = method; }
    void setRequestContentSize(uint64_t size) override { requestContentSize = size; }
    void setDelegate(IOCHttpRequestDelegate* delegate) override { this->delegate = delegate; }
    void setProgressListener(Listener* listener) override { progressListener = listener; }
    void setMaximumResponseLength(uint64_t length) override { maximumResponseLength = length; }
    void setTimeout(unsigned int seconds) override { timeout = seconds; }
    void setTotalTimeoutMs(int64_t milliseconds) override { totalTimeoutMs = milliseconds; }
    void setVerbose(bool verbose) override { this->verbose = verbose; }
    bool getSuccess() const override { return success; }
    bool getCancelled() const override { return cancelled; }
    int getErrorCode() const override { return errorCode; }
    std::string getErrorMessage() const override;
    int getResponseCode() const override { return responseCode; }
    const std::string& getResponseContentType() const override { return responseContentType; }
    void setResponseContentType(const std::string& contentType) override { responseContentType = contentType; }
    const std::string& getResponseCharset() const override { return responseCharset; }
    void setResponseCharset(const std::string& charset) override { responseCharset = charset; }
    uint64_t getResponseContentSize() const override { return responseContentSize; }
    bool getResponseHeadersReceived() const override { return responseHeadersReceived; }
    const std::map<std::string, std::string>& getResponseHeaders() const override { return responseHeaders; }
    bool getResponseHeaderExists(const std::string& name) const override;
    const std::string& getResponseHeader(const std::string& name) const override;
    void setResponseHeader(const std::string& name, const std::string& value) override;

    // libcurl's percent-encoding of a value (up to its first NUL byte); empty when encoding fails.
    std::string urlEncode(const std::string& text);
    // A stream read in pieces of at least this much time (or a sizeable amount), not in every small piece that
    // arrives: fewer wake-ups for a slow endless stream. Set before execute; 0 (the default) reads at once.
    void setReceiveIntervalMs(int milliseconds) { receiveIntervalMs = milliseconds; }
    // A transfer that receives nothing for this long ends as timed out (getErrorCode is CURLE_OPERATION_TIMEDOUT);
    // set before execute; 0 (the default) leaves it to the timeout's low-speed limit.
    void setStallTimeoutMs(int milliseconds) { stallTimeoutMs = milliseconds; }
    // True when the transfer was ended by the stall timeout; known from finishedImpl on.
    bool getStalled() const { return stalled; }
    // Releases the easy handle and the string lists.
    void close();

protected:
    virtual std::string prepareParamString(const std::map<std::string, std::string>& params);
    virtual void startingImpl() {}
    virtual size_t readImpl(char* buffer, size_t size, size_t count) { return 0; }
    virtual size_t writeImpl(const char* data, size_t size, size_t count) { return 0; }
    virtual int progressImpl(double downloadTotal, double downloaded, double uploadTotal, double uploaded);
    virtual bool finishedImpl() { return true; }

    // A sink's verdict that the transfer failed although it ended normally (rejected content,
    // a write error): success is cleared and getErrorMessage() gives the message.
    void failTransfer(const std::string& message);
    // One line of the response's header block, as libcurl hands it over.
    void parseHeaderLine(std::string line);

private:
    static size_t writeCallback(char* data, size_t size, size_t count, void* request);
    static size_t headerCallback(char* data, size_t size, size_t count, void* request);
    static size_t readCallback(char* buffer, size_t size, size_t count, void* request);
    static int progressCallback(void* request, int64_t downloadTotal, int64_t downloaded, int64_t uploadTotal,
                                int64_t uploaded);

    bool shouldAbort();
    void configure(const std::string& getParams, const std::string& body);
    void buildHeaderLines();
    void setProxy();
    void settleResult();

    bool success = false;
    bool cancelled = false;
    bool stalled = false;
    bool verbose = false;
    unsigned int timeout = 15;
    int64_t totalTimeoutMs = 0;
    int receiveIntervalMs = 0;
    int stallTimeoutMs = 0;
    eRequestMethod requestMethod = GET;
    uint64_t maximumResponseLength = 0;
    IOCHttpRequestDelegate* delegate = nullptr;
    Listener* progressListener = nullptr;
    std::string url;
    std::string userAgent;
    std::map<std::string, std::string> requestGetParameters;
    std::map<std::string, std::string> requestPostParameters;
    std::map<std::string, std::string> requestHeaders;
    std::string requestPostBody;
    std::string requestPostBodyContentType;
    uint64_t requestContentSize = 0;
    int responseCode = 0;
    std::string responseContentType;
    uint64_t responseContentSize = 0;
    std::string responseCharset = "ISO-8859-1";
    bool responseHeadersReceived = false;
    std::map<std::string, std::string> responseHeaders;

    CURL* curl = nullptr;
    CurlTransferLoop* activeLoop = nullptr; // the loop of the transfer under way
    int errorCode = 0;
    char errorBuffer[256] {};
    curl_slist* headerLines = nullptr;
    curl_slist* statusLineAliases = nullptr;

    std::string postData; // kept alive for libcurl during the transfer
    uint64_t bodyBytesReceived = 0;
    std::string failureMessage;
};

} // namespace oc
