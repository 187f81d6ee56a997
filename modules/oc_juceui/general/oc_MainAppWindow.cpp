#include "oc_juceui/general/oc_MainAppWindow.h"

#include "oc_BuildInfo.h"
#include "oc_basics/info/oc_SystemInfo.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/general/oc_OVTrayIconComponent.h"

#include "appkit/oc_DockIcon.h"

#include <algorithm>

namespace oc
{

MainAppWindow::MainAppWindow(juce::ApplicationCommandManager* commandManager, CoreView* coreView)
    : juce::DocumentWindow(applicationName(), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false),
      coreView(coreView)
{
    auto* lookAndFeel = dynamic_cast<OVLookAndFeelBase*>(&getLookAndFeel());
    const bool nativeTitleBar = lookAndFeel != nullptr && lookAndFeel->getUsingNativeTitleBar();
    setUsingNativeTitleBar(nativeTitleBar);
    setResizable(true, false);
    setResizeLimits(minimumWidth, minimumHeight, maximumSize, maximumSize);
    // Without a core view (a bare frame) the content is an empty component.
    std::unique_ptr<juce::Component> content;
    if (coreView != nullptr)
        content = std::make_unique<MainPanel>(*coreView);
    else
        content = std::make_unique<juce::Component>();
    content->setBounds(0, 0, minimumWidth, minimumHeight);
    setContentOwned(content.release(), true);
    if (!nativeTitleBar && lookAndFeel != nullptr)
        setTitleBarHeight(lookAndFeel->getTitleBarHeight());
    if (commandManager != nullptr)
        addKeyListener(commandManager->getKeyMappings());
    registerListeners();
    // On the desktop only now: each of the changes above rebuilds an X11 window and brings it to the front,
    // which maps it, while this window starts hidden.
    addToDesktop();
    restoreWindowPosition();
    updateTrayIcon();
}

MainAppWindow::~MainAppWindow()
{
    removeTrayIcon();
    removeListeners();
    if (isInFullScreenMode())
        juce::Desktop::getInstance().setKioskModeComponent(nullptr, false);
    // Deleting a modal window ends its modal state; its content must not outlive the core view.
    launchedDialogs.closeAll();
    clearContentComponent();
    addRadioStationPanel.reset();
}

juce::String MainAppWindow::applicationName()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();
    return BuildInfo::applicationName;
}

void MainAppWindow::restoreWindowPosition()
{
    const std::string state = Options::WindowState();
    if (!state.empty())
    {
        // A state the toolkit cannot read leaves the initial bounds.
        restoreWindowStateFromString(juce::String::fromUTF8(state.c_str()));
        return;
    }
    int x = 0, y = 0, width = 0, height = 0;
    SystemInfo::getVisibleWindowPosition(this, x, y, width, height);
    if (width <= 0 || height <= 0)
        return; // no screen to fit
    // Never below the window's minimum, also on a small screen.
    width = std::max(width, minimumWidth);
    height = std::max(height, minimumHeight);
    if (x < 0 || y < 0)
        centreWithSize(width, height);
    else
        setBounds(x, y, width, height);
}

void MainAppWindow::aboutToClose()
{
    Options::WindowState(getWindowStateAsString().toStdString());
    removeListeners();
    removeTrayIcon();
    if (auto* panel = getMainPanel())
        panel->aboutToClose();
    if (coreView != nullptr)
        coreView->flush();
}

// The transparent title bar is not asked for: on Linux the toolkit gives that bit another meaning, and the
// desktop's own title bar stays.
int MainAppWindow::getDesktopWindowStyleFlags() const
{
    return juce::DocumentWindow::getDesktopWindowStyleFlags();
}

void MainAppWindow::closeButtonPressed()
{
    if (Options::ShowTrayIcon())
    {
        closeToSystemTray();
        return;
    }
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

juce::ApplicationCommandTarget* MainAppWindow::getNextCommandTarget()
{
    return findFirstTargetParentComponent();
}

void MainAppWindow::getAllCommands(juce::Array<juce::CommandID>&) {}

void MainAppWindow::getCommandInfo(juce::CommandID, juce::ApplicationCommandInfo&) {}

bool MainAppWindow::perform(const InvocationInfo& info)
{
    switch (info.commandID)
    {
    case AppCommands::showWindow:
        showWindow();
        return true;
    case AppCommands::minimise:
        setMinimised(true);
        return true;
    case AppCommands::fullScreen:
        toggleFullScreen();
        return true;
    case AppCommands::newPersonalRadio:
        newPersonalRadio();
        return true;
    case AppCommands::newPlaylist:
        newPlaylist();
        return true;
    case AppCommands::quickStart:
        showQuickStartDialog();
        return true;
    case AppCommands::newRadioStation:
        newRadioStation();
        return true;
    case AppCommands::favoritesManager:
        if (coreView != nullptr && coreView->core != nullptr)
            coreView->core->showFavoritesManagerDialog();
        return true;
    default:
        return false;
    }
}

void MainAppWindow::showWindow()
{
    if (!Options::ShowIconInDock())
        DockIcon::setVisible(true);
    setVisible(true);
    juce::Process::makeForegroundProcess();
    toFront(true);
}

} // namespace oc
