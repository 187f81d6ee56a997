#include "app/oc_OrvaneApp.h"
#include "oc_juceui/general/oc_MainAppWindow.h"
#include "oc_juceui/general/oc_MainMenus.h"

namespace oc
{

juce::StringArray OrvaneApp::getMenuNames()
{
    return MainMenus::getMenuNames();
}

void OrvaneApp::createMenu(juce::PopupMenu& menu, const juce::String& name)
{
    if (auto* commands = getCommandManager())
        MainMenus::createMenu(*commands, menu, name);
}

juce::PopupMenu OrvaneApp::createAppleMenu()
{
    auto* commands = getCommandManager();
    return commands != nullptr ? MainMenus::createAppleMenu(*commands) : juce::PopupMenu();
}

// Linux has no global menu bar: the window carries it, the application menu first.
void OrvaneApp::installMainMenu()
{
    auto* commands = getCommandManager();
    if (commands == nullptr || mainWindow == nullptr)
        return;
    mainMenuModel = std::make_unique<MainMenus::MenuModel>(*commands, getApplicationName());
    mainWindow->setMenuBar(mainMenuModel.get());
}

void OrvaneApp::removeMainMenu()
{
    if (mainWindow != nullptr)
        mainWindow->setMenuBar(nullptr);
    mainMenuModel.reset();
}

} // namespace oc
