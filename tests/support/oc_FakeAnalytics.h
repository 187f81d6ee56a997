#pragma once

// A loopback stand-in for the analytics endpoint "/pa/piwik.php" on a LoopbackServer (for instance the one
// of a FakeWebAPI, whose origin HttpUtils::PiwikUrl follows). It keeps every bulk body it receives and
// answers with the status set by setStatus (200 at first). While it lives, analytics is set up: the
// analytics token and application address are set (ORVANE_ANALYTICS_TOKEN, ORVANE_ANALYTICS_APP_URL).
//
//     oc::test::FakeAnalytics analytics(api.loopback());
//     ... sync ...
//     analytics.bodies()[0];   // {"requests":[...],"token_auth":"..."}

#include "support/oc_LoopbackServer.h"
#include "support/oc_ScopedEnvironment.h"

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

class FakeAnalytics
{
public:
    static constexpr const char* path = "/pa/piwik.php";

    static constexpr const char* token = "0123456789abcdef0123456789abcdef";

    explicit FakeAnalytics(LoopbackServer& server)
        : server(server), tokenSetting("ORVANE_ANALYTICS_TOKEN", std::string(token)),
          appUrlSetting("ORVANE_ANALYTICS_APP_URL", server.url("/"))
    {
        server.route(path, [this](const ServerRequest& request, ServerReply& out) {
            int reply = 200;
            {
                std::lock_guard<std::mutex> guard(lock);
                received.push_back(request.body);
                contentTypes.push_back(request.header("content-type"));
                reply = status;
            }
            out.send(reply, "application/json", R"({"status":"success"})");
        });
    }

    std::string url() const { return server.url(path); }
    void setStatus(int code)
    {
        std::lock_guard<std::mutex> guard(lock);
        status = code;
    }
    std::vector<std::string> bodies() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
    std::vector<std::string> contentTypesReceived() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return contentTypes;
    }

private:
    LoopbackServer& server;
    ScopedEnvironment tokenSetting;
    ScopedEnvironment appUrlSetting;
    mutable std::mutex lock;
    std::vector<std::string> received;
    std::vector<std::string> contentTypes;
    int status = 200;
};

} // namespace oc::test
