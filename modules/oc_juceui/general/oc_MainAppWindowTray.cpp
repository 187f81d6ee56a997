#include "oc_juceui/general/oc_MainAppWindow.h"

#include "appkit/oc_DockIcon.h"
#include "appkit/oc_StatusBar.h"
#include "deviceinfo/oc_DesktopState.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVTrayIconComponent.h"

namespace oc
{

void MainAppWindow::updateTrayIcon()
{
    if (coreView == nullptr)
        return;
    if (!Options::ShowTrayIcon())
    {
        removeTrayIcon();
        return;
    }
    // Without a tray the icon would be a stray window of its own.
    if (trayIcon == nullptr && StatusBar::isAvailable())
        trayIcon = OVTrayIconComponent::New(*this, *coreView);
}

void MainAppWindow::rebuildTrayIcon()
{
    if (trayIcon == nullptr)
        return;
    removeTrayIcon();
    updateTrayIcon();
}

void MainAppWindow::removeTrayIcon()
{
    if (trayIcon == nullptr)
        return;
    trayIcon->aboutToClose();
    trayIcon.reset();
}

// With no tray nothing would bring a hidden window back: it is minimised instead.
void MainAppWindow::closeToSystemTray()
{
    if (!StatusBar::isAvailable())
    {
        setMinimised(true);
        return;
    }
    juce::Process::hide();
    setVisible(false);
    if (!Options::ShowIconInDock())
        DockIcon::setVisible(false);
}

void MainAppWindow::postActivation()
{
    if (isActiveWindow())
        platform::DesktopState::postDidBecomeActive();
}

} // namespace oc
