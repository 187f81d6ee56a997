#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

// The menu bar's menus. Every item is a command item of the command manager: it shows the command's short
// name and default key and is enabled or ticked as the command's information says when the menu opens, so
// a command that is not registered yet leaves no item.
class MainMenus
{
public:
    // The translations of "File Mac", "Controls", "Window" and "Help", in this order.
    static juce::StringArray getMenuNames();
    // Fills the menu named by one of the four translations; any other name leaves it empty.
    static void createMenu(juce::ApplicationCommandManager& commands, juce::PopupMenu& menu, const juce::String& name);
    static juce::PopupMenu createFileMenu(juce::ApplicationCommandManager& commands);
    static juce::PopupMenu createControlsMenu(juce::ApplicationCommandManager& commands);
    static juce::PopupMenu createWindowMenu(juce::ApplicationCommandManager& commands);
    static juce::PopupMenu createHelpMenu(juce::ApplicationCommandManager& commands);
    // The extra items of the application menu, placed before its quit item.
    static juce::PopupMenu createAppleMenu(juce::ApplicationCommandManager& commands);

};

} // namespace oc
