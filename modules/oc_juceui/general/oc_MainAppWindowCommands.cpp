#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/time/oc_Time.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_MainPanel.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"

#include "workspace/oc_Workspace.h"

namespace oc
{


MainPanel* MainAppWindow::getMainPanel() const
{
    return dynamic_cast<MainPanel*>(getContentComponent());
}

void MainAppWindow::registerListeners()
{
    if (coreView == nullptr)
        return;
    listeningToOptions = true;
    Options::addListener(this, coreView);
    if (coreView->core == nullptr)
        return;
    if (auto* updater = coreView->core->getAppUpdater())
    {
        listeningToUpdater = true;
        updater->addListener(this, *coreView);
    }
    if (auto* tracker = coreView->core->getIEnvironmentTracker())
    {
        listeningToEnvironment = true;
        tracker->addListener(this, coreView);
    }
}

void MainAppWindow::removeListeners()
{
    if (listeningToOptions)
        Options::removeListener(this);
    if (coreView != nullptr && coreView->core != nullptr)
    {
        if (listeningToUpdater)
            if (auto* updater = coreView->core->getAppUpdater())
                updater->removeListener(this);
        if (listeningToEnvironment)
            if (auto* tracker = coreView->core->getIEnvironmentTracker())
                tracker->removeListener(this);
    }
    listeningToOptions = false;
    listeningToUpdater = false;
    listeningToEnvironment = false;
}

// An inactive window lets go of the focus of its children. Taking the focus itself, as it would elsewhere,
// asks the X server for the input focus and so takes it back from the window just activated.
void MainAppWindow::activeWindowStatusChanged()
{
    postActivation();
    if (!isActiveWindow())
        if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && isParentOf(focused))
            focused->giveAwayKeyboardFocus();
    repaint();
}

bool MainAppWindow::isInFullScreenMode() const
{
    return juce::Desktop::getInstance().getKioskModeComponent() == this;
}

// As a double-click on a title bar: zooms between the user's size and the largest one (maximised here).
void MainAppWindow::mouseDoubleClick(const juce::MouseEvent&)
{
    if (!isInFullScreenMode())
        setFullScreen(!isFullScreen());
}

// The desktop's full-screen mode, which covers the panels as well; the maximised state stays the zoom.
void MainAppWindow::toggleFullScreen()
{
    juce::Desktop::getInstance().setKioskModeComponent(isInFullScreenMode() ? nullptr : this, false);
}

// The menu-bar icon joins in with the desktop integration; the panel hears of every settings change.
void MainAppWindow::onOptionsChanged()
{
    if (auto* panel = getMainPanel())
        panel->onOptionsChanged();
    updateTrayIcon();
}

void MainAppWindow::onInterfaceStyleChanged(IEnvironmentTracker::InterfaceStyle)
{
    rebuildTrayIcon();
}

void MainAppWindow::showQuickstart()
{
    if (coreView == nullptr)
        return;
    auto* manager = coreView->commandManager;
    coreView->queuef(
        [manager]
        {
            if (manager != nullptr)
                manager->invokeDirectly(AppCommands::quickStart, false);
        });
}

void MainAppWindow::launchDialog(juce::Component* content, bool owned, const char* titleKey, int width, int height,
                                 bool escapeCloses, std::function<void(int)> onClose)
{
    if (content == nullptr)
        return;
    content->setSize(width, height);
    // The window takes the keyboard back when the dialog goes: otherwise, with no window manager to hand it
    // over, the user's first click into the window only restores the focus it had before the dialog.
    juce::Component::SafePointer<MainAppWindow> self(this);
    launchedDialogs.launch(content, owned, LaunchedDialogs::Look::of(*this, titleKey, escapeCloses),
                           [self, onClose = std::move(onClose)](int result)
                           {
                               if (onClose)
                                   onClose(result);
                               if (self != nullptr && self->isShowing())
                                   self->toFront(true);
                           });
}

// A hidden window cannot hold the focus.
void MainAppWindow::takeKeyboardFocus()
{
    if (isShowing())
        grabKeyboardFocus();
}

juce::String MainAppWindow::askForName(const char* titleKey, const char* labelKey)
{
    takeKeyboardFocus();
    juce::AlertWindow prompt(Resources::JuceTranslate(titleKey), Resources::JuceTranslate(labelKey),
                             juce::MessageBoxIconType::QuestionIcon, this);
    prompt.addTextEditor("Name", "");
    prompt.addButton(Resources::JuceTranslate("OK"), 1, juce::KeyPress(juce::KeyPress::returnKey));
    prompt.addButton(Resources::JuceTranslate("Cancel"), 0);
    // After the last item: every addition lays the editors out at the alert's own height again.
    if (auto* editor = prompt.getTextEditor("Name"))
    {
        if (auto* theme = OVLookAndFeelBase::find(*this))
            theme->prepareEditor(*editor, theme->getRegularTextFont());
        editor->setSize(editor->getWidth(), nameEditorHeight);
    }
    if (prompt.runModalLoop() != 1)
        return {};
    return prompt.getTextEditorContents("Name");
}

void MainAppWindow::newPersonalRadio()
{
    const juce::String name = askForName("New Personal Radio...", "Personal Radio Name:");
    auto library = coreView != nullptr && coreView->core != nullptr ? coreView->core->getLibrary() : nullptr;
    if (name.isEmpty() || library == nullptr)
        return;
    library->addPersonalRadio(this, nullptr, false, name.toStdString(), {}, true, false);
}

void MainAppWindow::newPlaylist()
{
    const juce::String name = askForName("New Playlist...", "Playlist Name:");
    auto library = coreView != nullptr && coreView->core != nullptr ? coreView->core->getLibrary() : nullptr;
    if (name.isEmpty() || library == nullptr)
        return;
    library->addPlaylist(this, nullptr, false, name.toStdString(), {}, true, false);
}

void MainAppWindow::showQuickStartDialog()
{
    if (coreView == nullptr)
        return;
    launchDialog(ShellScreens::get().createQuickStartPanel(*coreView).release(), true, "Welcome to OV", quickStartWidth,
                 quickStartHeight, false);
}

// The panel outlives its dialog, so that its fields can be read when the dialog ends.
void MainAppWindow::newRadioStation()
{
    if (coreView == nullptr)
        return;
    takeKeyboardFocus();
    addRadioStationPanel = ShellScreens::get().createAddRadioStationPanel(*coreView);
    juce::Component::SafePointer<MainAppWindow> self(this);
    launchDialog(addRadioStationPanel.get(), false, "Add Radio", addStationWidth, addStationHeight, true,
                 [self](int result)
                 {
                     if (self != nullptr)
                         self->addRadioStationFinished(result);
                 });
}

void MainAppWindow::addRadioStationFinished(int result)
{
    if (addRadioStationPanel == nullptr)
        return;
    if (result == 2)
    {
        showSuggestRadio(addRadioStationPanel->getStationName().trim(), addRadioStationPanel->getHomepage().trim(),
                         addRadioStationPanel->getStreamAddress().trim());
        return;
    }
    if (result != 1)
        return;
    auto library = coreView != nullptr && coreView->core != nullptr ? coreView->core->getLibrary() : nullptr;
    auto station = addRadioStationPanel->createRadioStation();
    if (library == nullptr || station == nullptr)
        return;
    library->addRadioStation(this, nullptr, false, station, true, false);
}

void MainAppWindow::showSuggestRadio(const juce::String& name, const juce::String& homepage, const juce::String& stream)
{
    auto panel = ShellScreens::get().createSuggestRadioPanel(*coreView);
    if (panel == nullptr)
        return;
    panel->setParams(name, homepage, stream);
    launchDialog(panel.release(), true, "Suggest Radio", suggestWidth, suggestHeight, true);
}

// Only an update that is available or downloaded is offered, and at most once a day.
void MainAppWindow::onAppUpdaterStatusChanged(IAppUpdater::State state, std::string, File, std::string)
{
    if (state != IAppUpdater::UpdateAvailable && state != IAppUpdater::UpdateDownloaded)
        return;
    auto* updater = coreView != nullptr && coreView->core != nullptr ? coreView->core->getAppUpdater() : nullptr;
    if (updater == nullptr || !updater->isAskUserPermitted())
        return;
    takeKeyboardFocus();
    launchDialog(ShellScreens::get().createAppUpdaterPanel(*coreView).release(), true, "Update Orvane?", updaterWidth,
                 updaterHeight, false);
    Options::LastUpdateCheckTime(Time::getCurrentTime());
}

// A downloaded update is never run: the user is shown where it is and its folder opens; the program goes on.
void MainAppWindow::onAppUpdaterInstallUpdate(IAppUpdater::State, std::string, File file, std::string)
{
    takeKeyboardFocus();
    const std::string folder = file.getParentDirectory().getFullPathName();
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, Resources::JuceTranslate("Update Orvane?"),
                                           juce::String::fromUTF8(file.getFullPathName().c_str()), "OK", this);
    platform::Workspace::openFolder(folder);
}

} // namespace oc
