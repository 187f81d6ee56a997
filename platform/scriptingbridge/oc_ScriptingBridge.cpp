/*
 * Keeps the process-wide table of installed applications and converts between paths and file URLs.
 * Lookups and changes to the table take one lock, and a lookup hands out shared ownership, so an
 * application already found stays alive after it is uninstalled. The two conversions undo each
 * other, byte by byte.
 */
#include "scriptingbridge/oc_ScriptingBridge.h"

#include <cstdio>
#include <mutex>

namespace oc::platform::sb
{

namespace
{

std::mutex applicationsLock;

// The caller must hold applicationsLock for as long as it uses the returned reference.
std::map<std::string, std::shared_ptr<Application>>& applications()
{
    static std::map<std::string, std::shared_ptr<Application>> installed;
    return installed;
}

// The slash is let through so that path separators survive; '%' is not, so a literal one becomes
// %25 and is not taken for an escape on the way back.
bool isUnreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::shared_ptr<Application> Application::withBundleIdentifier(const std::string& bundleIdentifier)
{
    std::lock_guard<std::mutex> guard(applicationsLock);
    const auto found = applications().find(bundleIdentifier);
    return found == applications().end() ? nullptr : found->second;
}

void Application::install(const std::string& bundleIdentifier, std::shared_ptr<Application> application)
{
    std::lock_guard<std::mutex> guard(applicationsLock);
    if (application)
        applications()[bundleIdentifier] = std::move(application);
    else
        applications().erase(bundleIdentifier);
}

void Application::uninstallAll()
{
    std::lock_guard<std::mutex> guard(applicationsLock);
    applications().clear();
}

std::string fileURLWithPath(const std::string& path)
{
    std::string url = "file://";
    // Taken as unsigned so that a byte above 127 prints as two digits, such as %C3, and fits the
    // buffer with its terminator.
    for (unsigned char c : path)
    {
        if (isUnreserved(c))
        {
            url += static_cast<char>(c);
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", c);
        url += escaped;
    }
    return url;
}

std::string pathOfFileURL(const std::string& url)
{
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) != 0)
        return {};
    std::string path;
    for (size_t i = scheme.size(); i < url.size(); ++i)
    {
        // An escape counts only with two hex digits after it: "%20" gives 2 * 16 + 0 = 32, a
        // space, while "%2" at the end or "%zz" is kept as written.
        if (url[i] == '%' && i + 2 < url.size() && hexValue(url[i + 1]) >= 0 && hexValue(url[i + 2]) >= 0)
        {
            path += static_cast<char>(hexValue(url[i + 1]) * 16 + hexValue(url[i + 2]));
            i += 2;
        }
        else
            path += url[i];
    }
    return path;
}

} // namespace oc::platform::sb
