/*
 * Decides whether this launch may become the running program and, if so, hands control to JUCE.
 * main() tests that a display is named and answers, then lets the desktop session claim the
 * instance lock or pass the command line on; just the run result goes further. The application
 * object it registers wraps OrvaneApp with a desktop session that lives from before the base
 * start-up to after the base shutdown.
 */
#include "app/oc_DesktopSession.h"
#include "app/oc_OrvaneApp.h"
#include "appkit/oc_WindowManagerAtoms.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

// The program as the desktop starts it: it also answers second launches and the system's end requests.
class DesktopOrvaneApp : public oc::OrvaneApp
{
public:
    void initialise(const juce::String& commandLine) override
    {
        // Created before the base start-up, so a signal or second launch arriving meanwhile
        // already has a receiver; its handlers post to the message thread.
        session = std::make_unique<oc::DesktopSession>();
        OrvaneApp::initialise(commandLine);
    }

    void shutdown() override
    {
        OrvaneApp::shutdown();
        session.reset();
    }

private:
    std::unique_ptr<oc::DesktopSession> session;
};

juce::JUCEApplicationBase* createApplication()
{
    return new DesktopOrvaneApp();
}

bool hasDisplay()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

std::string commandLineOf(int argc, char* argv[])
{
    // Skips the program name: arguments "a" and "b" give "a b", and none gives an empty line.
    std::string line;
    for (int i = 1; i < argc; ++i)
        line += (i > 1 ? " " : "") + std::string(argv[i]);
    return line;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!hasDisplay())
    {
        std::fprintf(stderr, "Orvane needs a graphical desktop: no X display is set (DISPLAY is empty).\n"
                             "Start it from a desktop session, or under a virtual one: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    if (!oc::platform::internWindowManagerAtoms())
    {
        std::fprintf(stderr, "Orvane can't open the X display \"%s\": no X server answers there.\n",
                     std::getenv("DISPLAY"));
        return 1;
    }
    // A second launch of the same user brings the running instance's window to the front and ends.
    switch (oc::DesktopSession::claimOrHandOver(commandLineOf(argc, argv)))
    {
    case oc::DesktopSession::Launch::handedOver:
        return 0;
    case oc::DesktopSession::Launch::unanswered:
        std::fprintf(stderr, "Orvane is already running for this user but does not answer; end it first.\n");
        return 1;
    case oc::DesktopSession::Launch::runningWithoutSocket:
        std::fprintf(stderr, "Orvane is already running for this user. Without XDG_RUNTIME_DIR this launch can't "
                             "bring its window to the front; use the running one.\n");
        return 1;
    case oc::DesktopSession::Launch::run:
        break;
    }
    // JUCE's main() builds the application through this pointer, so it must be set first.
    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main(argc, const_cast<const char**>(argv));
}
