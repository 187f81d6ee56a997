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

    enum class Launch
    {
        run,        // no instance of this user runs: this launch is the one (it holds the instance lock)
        handedOver, // the running instance took the command line: this launch ends
        unanswered, // an instance holds the lock but does not answer: this launch ends with a message
        // without a runtime folder an instance holds the lock beside the library and has no socket to hand
        // over to: this launch ends with a message
        runningWithoutSocket
    };
    // One instance per user, decided by the user's own runtime folder only (never one for the whole machine).
    static Launch claimOrHandOver(const std::string& commandLine);

    DesktopSession();
    ~DesktopSession();

private:
    platform::TerminationSignals signals;
    platform::SingleInstance instance;
};

} // namespace oc
