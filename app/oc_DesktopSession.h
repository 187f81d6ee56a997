#pragma once

#include "launchservices/oc_SingleInstance.h"
#include "launchservices/oc_TerminationSignals.h"

#include <memory>
#include <string>

namespace oc
{

// What the desktop does for a running program on macOS: a second launch reaches the running instance
// (anotherInstanceStarted), and the system's request to end it (SIGTERM, SIGINT, SIGHUP) becomes a quit
// request (systemRequestedQuit), both on the message thread.
class DesktopSession
{
public:
    static constexpr const char* instanceName = "Orvane";

    // True when a running instance took the command line: this launch then ends.
    static bool handOverToRunningInstance(const std::string& commandLine);

    DesktopSession();
    ~DesktopSession();

private:
    platform::TerminationSignals signals;
    platform::SingleInstance instance;
};

} // namespace oc
