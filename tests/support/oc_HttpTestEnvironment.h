#pragma once

#include "support/oc_ScopedEnvironment.h"

#include <list>
#include <optional>
#include <string>

namespace oc::test
{

// The environment of an HTTP test: clears every proxy and trust-store variable so that the machine's
// own settings do not reach the test, and restores everything afterwards.
//     oc::test::HttpTestEnvironment environment;
//     environment.set("SSL_CERT_FILE", oc::test::LoopbackServer::testCaFile()); // trust the test CA
//     environment.set("http_proxy", "http://" + proxy.hostAndPort());
//     environment.set("no_proxy", std::nullopt);                                // clear again
class HttpTestEnvironment
{
public:
    HttpTestEnvironment()
    {
        for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
                                  "all_proxy", "ALL_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR" })
            set(name, std::nullopt);
    }

    // Later settings of the same variable are undone first, so the original value comes back last.
    void set(const std::string& name, const std::optional<std::string>& value) { scopes.emplace_front(name, value); }

private:
    std::list<ScopedEnvironment> scopes;
};

} // namespace oc::test
