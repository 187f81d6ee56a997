#include "app/oc_OrvaneApp.h"

#include "appkit/oc_MacOSEnvironment.h"
#include "oc_basics/diagnostic/oc_Tracer.h"
#include "oc_juceui/general/oc_MainAppWindow.h"

namespace oc
{

// The media keys are connected once the last source is resumed; the window, when it is shown, comes to the
// front with the focus.
void OrvaneApp::startDesktopEnvironment()
{
    if (environment == nullptr)
    {
        MacOSEnvironment::Owner owner;
        owner.resumed = [this] { resumed(); };
        owner.commands = getCommandManager();
        owner.trace = [](const std::string& text) { CTracer::Instance()->Write(CTracer::WARNING, "%s", text.c_str()); };
        environment = std::make_unique<MacOSEnvironment>(std::move(owner));
    }
    if (mainWindow != nullptr && mainWindow->isVisible())
        MacOSEnvironment::toFront(*mainWindow);
}

} // namespace oc
