/*
 * Routes an error to the installed handler or, without one, to a warning box, with the handler
 * slot guarded by one mutex.
 */
#include "appkit/oc_ErrorPresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <mutex>

namespace oc::platform
{

namespace
{

std::mutex handlerLock;
ErrorPresenter::Handler installedHandler;

void showAlert(const Error& error)
{
    juce::AlertWindow::showMessageBox(juce::MessageBoxIconType::WarningIcon, juce::String(),
                                      juce::String::fromUTF8(error.localizedDescription.c_str()));
}

} // namespace

void ErrorPresenter::presentError(const Error& error)
{
    // Copied under the lock and called after its release, so a handler may itself call setHandler
    // or presentError without deadlocking on the mutex.
    Handler handler;
    {
        std::lock_guard<std::mutex> guard(handlerLock);
        handler = installedHandler;
    }
    if (handler)
        handler(error);
    else
        showAlert(error);
}

void ErrorPresenter::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> guard(handlerLock);
    installedHandler = std::move(handler);
}

} // namespace oc::platform
