/*
 * Builds the window's menu bar from the shared command manager. The static menu builders add
 * nothing when there is no manager, while the model object holds a reference to it, so the model
 * must be removed before the manager is destroyed.
 */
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
    mainMenuModel = std::make_unique<MainMenuModel>(*commands, getApplicationName());
    mainWindow->setMenuBar(mainMenuModel.get());
}

OrvaneApp::MainMenuModel::MainMenuModel(juce::ApplicationCommandManager& commands, const juce::String& applicationName)
    : commands(commands), applicationName(applicationName)
{
    setApplicationCommandManagerToWatch(&commands);
}

OrvaneApp::MainMenuModel::~MainMenuModel()
{
    // Ends the watch, so the manager keeps no listener that is gone.
    setApplicationCommandManagerToWatch(nullptr);
}

juce::StringArray OrvaneApp::MainMenuModel::getMenuBarNames()
{
    // Index 0 is the program's name; getMenuForIndex() relies on this order, so the other menus
    // start at 1.
    juce::StringArray names(applicationName);
    names.addArray(OrvaneApp::getMenuNames());
    return names;
}

// The application menu holds the extra items and then quit, which the toolkit's menu would add itself.
juce::PopupMenu OrvaneApp::MainMenuModel::getMenuForIndex(int index, const juce::String& name)
{
    if (index == 0)
    {
        juce::PopupMenu menu = MainMenus::createAppleMenu(commands);
        menu.addCommandItem(&commands, juce::StandardApplicationCommandIDs::quit);
        return menu;
    }
    juce::PopupMenu menu;
    MainMenus::createMenu(commands, menu, name);
    return menu;
}

void OrvaneApp::removeMainMenu()
{
    // The window lets go of the bar before the model is freed, as it was given a plain pointer to
    // it.
    if (mainWindow != nullptr)
        mainWindow->setMenuBar(nullptr);
    mainMenuModel.reset();
}

} // namespace oc
