#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace oc
{

// The abort hook of a request: asked at every callback of a running transfer.
class IOCHttpRequestDelegate
{
public:
    virtual void interrupt() = 0;
    virtual bool getShouldAbort() = 0;
    // A transfer that waits long between reads hands over how to wake it (an empty function when it ends):
    // a delegate that can, calls it from interrupt() so that the transfer ends at once.
    virtual void setWakeUp(std::function<void()> wakeUp) {}

protected:
    ~IOCHttpRequestDelegate() = default;
};

// One synchronous HTTP request, run on the caller's thread. Requests are created and destroyed as
// their concrete type, never through this interface.
class IOCHttpRequest
{
public:
    enum eRequestMethod : int
    {
        GET = 0,
        POST = 1,
        PUT = 2
    };

    class Listener
    {
    public:
        virtual void onIOCHttpRequestProgress(IOCHttpRequest* request, double downloadTotal, double downloaded,
                                              double uploadTotal, double uploaded)
        {
        }

    protected:
        ~Listener() = default;
    };

    virtual void execute() = 0;
    virtual void setUrl(const std::string& url) = 0;
    virtual const std::string& getUrl() const = 0;
    virtual void setUserAgent(const std::string& userAgent) = 0;
    virtual void setRequestHeader(const std::string& name, const std::string& value) = 0;
    virtual void setRequestGetParameter(const std::string& name, const std::string& value) = 0;
    virtual void setRequestPostParameter(const std::string& name, const std::string& value) = 0;
    virtual void setRequestPostBody(const std::string& body, const std::string& contentType) = 0;
    virtual void setRequestMethod(eRequestMethod method) = 0;
    virtual void setRequestContentSize(uint64_t size) = 0;
    virtual void setDelegate(IOCHttpRequestDelegate* delegate) = 0;
    virtual void setProgressListener(Listener* listener) = 0;
    virtual void setMaximumResponseLength(uint64_t length) = 0;
    virtual void setTimeout(unsigned int seconds) = 0;
    // The longest a whole transfer may take, redirects included; 0 (the default) for none, as a live stream
    // needs. Every other request sets one fit to what it fetches.
    virtual void setTotalTimeoutMs(int64_t milliseconds) = 0;
    virtual void setVerbose(bool verbose) = 0;
    virtual bool getSuccess() const = 0;
    virtual bool getCancelled() const = 0;
    virtual int getErrorCode() const = 0;
    virtual std::string getErrorMessage() const = 0;
    virtual int getResponseCode() const = 0;
    virtual const std::string& getResponseContentType() const = 0;
    virtual void setResponseContentType(const std::string& contentType) = 0;
    virtual const std::string& getResponseCharset() const = 0;
    virtual void setResponseCharset(const std::string& charset) = 0;
    virtual uint64_t getResponseContentSize() const = 0;
    virtual bool getResponseHeadersReceived() const = 0;
    virtual const std::map<std::string, std::string>& getResponseHeaders() const = 0;
    virtual bool getResponseHeaderExists(const std::string& name) const = 0;
    virtual const std::string& getResponseHeader(const std::string& name) const = 0;
    virtual void setResponseHeader(const std::string& name, const std::string& value) = 0;

protected:
    ~IOCHttpRequest() = default;
};

} // namespace oc
