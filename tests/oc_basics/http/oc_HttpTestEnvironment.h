#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

// Sets or clears environment variables for a scope and restores them afterwards. Starts by clearing
// every proxy and trust-store variable so that the machine's own settings do not reach the tests.
class ScopedHttpEnvironment
{
public:
    ScopedHttpEnvironment()
    {
        for (const char* name : { "http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "no_proxy", "NO_PROXY",
                                  "all_proxy", "ALL_PROXY", "SSL_CERT_FILE", "SSL_CERT_DIR" })
            set(name, std::nullopt);
    }
    ~ScopedHttpEnvironment()
    {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            apply(it->first, it->second);
    }
    ScopedHttpEnvironment(const ScopedHttpEnvironment&) = delete;
    ScopedHttpEnvironment& operator=(const ScopedHttpEnvironment&) = delete;

    void set(const std::string& name, std::optional<std::string> value)
    {
        const char* old = std::getenv(name.c_str());
        saved.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

} // namespace oc::test
