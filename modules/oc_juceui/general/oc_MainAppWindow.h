#pragma once

#include "oc_basics/info/oc_IEnvironmentTracker.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_engine/core/oc_IAppUpdater.h"
#include "oc_juceui/general/oc_LaunchedDialogs.h"
#include "oc_juceui/general/oc_ShellScreens.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace oc
{

class CoreView;
class MainPanel;
class OVTrayIconComponent;

// The program's only document window. It stores its position and size in the settings when the program quits
// and decides what the close button does: hide to the menu bar or quit.
class MainAppWindow : public juce::DocumentWindow,
                      public juce::ApplicationCommandTarget,
                      public Options::Listener,
                      public IAppUpdater::Listener,
                      public IEnvironmentTracker::Listener
{
public:
    static constexpr int minimumWidth = 840;
    static constexpr int minimumHeight = 700;
    static constexpr int maximumSize = 8192;
    // The desktop window layer's extra style: title hidden, title bar transparent, moved by its background.
    static constexpr int transparentTitleBarStyleFlag = 0x800;

    MainAppWindow(juce::ApplicationCommandManager* commandManager, CoreView* coreView);
    ~MainAppWindow() override;

    // When the program quits: stores the window state and detaches the window from the engine.
    void aboutToClose();

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(const InvocationInfo& info) override;

    // The window's content, its commands, prompts and listener notices.
    static constexpr int nameEditorHeight = 30;
    static constexpr int quickStartWidth = 460, quickStartHeight = 600;
    static constexpr int addStationWidth = 560, addStationHeight = 560;
    static constexpr int suggestWidth = 520, suggestHeight = 560;
    static constexpr int updaterWidth = 620, updaterHeight = 300;

    MainPanel* getMainPanel() const;
    // Posts the quick-start command, which then runs synchronously.
    void showQuickstart();
    void addRadioStationFinished(int result);
    ShellScreens::AddRadioStationContent* getAddRadioStationPanel() const { return addRadioStationPanel.get(); }

    void activeWindowStatusChanged() override;
    void mouseDoubleClick(const juce::MouseEvent& event) override;
    void onForegroundStatusChanged(bool) override {}
    void onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle style) override;
    void onOptionsChanged() override;
    void onAppUpdaterStatusChanged(IAppUpdater::State state, std::string version, File file,
                                   std::string message) override;
    void onAppUpdaterInstallUpdate(IAppUpdater::State state, std::string version, File file,
                                   std::string message) override;

    // The name prompt of the two creation commands: the entered name after OK, else empty.
    juce::String askForName(const char* titleKey, const char* labelKey);

private:
    void registerListeners();
    void removeListeners();
    void newPersonalRadio();
    void newPlaylist();
    void showQuickStartDialog();
    void newRadioStation();
    void showSuggestRadio(const juce::String& name, const juce::String& homepage, const juce::String& stream);
    void launchDialog(juce::Component* content, bool owned, const char* titleKey, int width, int height,
                      bool escapeCloses, std::function<void(int)> onClose = {});
    void toggleFullScreen();
    bool isInFullScreenMode() const;
    void takeKeyboardFocus();

    std::unique_ptr<ShellScreens::AddRadioStationContent> addRadioStationPanel;
    // The dialogs launched from this window; those still open go with it, before the core view they use.
    LaunchedDialogs launchedDialogs;
    bool listeningToOptions = false;
    bool listeningToUpdater = false;
    bool listeningToEnvironment = false;

public:
    // The menu-bar icon while "ShowTrayIcon" is on and the desktop has a tray; activation of the program.
    OVTrayIconComponent* getTrayIcon() const { return trayIcon.get(); }
    void updateTrayIcon();

private:
    void rebuildTrayIcon();
    void removeTrayIcon();
    void closeToSystemTray();
    void postActivation();
    std::unique_ptr<OVTrayIconComponent> trayIcon;

private:
    static juce::String applicationName();
    void restoreWindowPosition();
    void showWindow();

    CoreView* coreView;
    juce::TooltipWindow tooltipWindow { nullptr, 700 };
};

} // namespace oc
