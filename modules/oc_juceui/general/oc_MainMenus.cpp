/*
 * Builds the menu bar's menus and the extra application menu items from ordered lists of command
 * ids. createMenu compares the requested name with the translated menu names and calls the
 * matching builder; the builders hand their ids to addItems. There the command manager supplies
 * each item, and mainMenuShortcutText then replaces its shortcut text. No state is kept: a menu is
 * built anew at each call, from the commands and key mappings as they are then.
 */
#include "oc_juceui/general/oc_MainMenus.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_ShellCommands.h"

#include <initializer_list>

namespace oc
{

namespace
{

// 0 stands for a separator.
constexpr juce::CommandID separator = 0;

// The command's keys as the menu shows them, leaving out the keys without a name: the media keys have none
// here, and the menu's own text would end in a comma after the keys it can name.
juce::String mainMenuShortcutText(juce::ApplicationCommandManager& commands, juce::CommandID id)
{
    juce::StringArray keys;
    if (auto* mappings = commands.getKeyMappings())
        for (const juce::KeyPress& key : mappings->getKeyPressesAssignedToCommand(id))
        {
            // A lone ASCII character is hard to recognise as a key in a menu, so the key M reads
            // shortcut: 'M'. A single symbol above 127 and longer texts such as F5 are added as
            // they are.
            const juce::String text = key.getTextDescriptionWithIcons();
            if (text.length() == 1 && text[0] < 128)
                keys.add("shortcut: '" + text + "'");
            else if (text.isNotEmpty())
                keys.add(text);
        }
    return keys.joinIntoString(", ");
}

void addItems(juce::ApplicationCommandManager& commands, juce::PopupMenu& menu,
              std::initializer_list<juce::CommandID> ids)
{
    for (juce::CommandID id : ids)
    {
        if (id == separator)
        {
            // JUCE merges adjacent separators and shows none at the top, so a group whose commands
            // are all unregistered leaves no double line.
            menu.addSeparator();
            continue;
        }
        // An unregistered command adds nothing. Without comparing the counts, its keys would be
        // written onto the item before it.
        const int before = menu.getNumItems();
        menu.addCommandItem(&commands, id);
        if (menu.getNumItems() == before)
            continue;
        // The iterator does not enter submenus here, so the last item it yields is the one just
        // added.
        juce::PopupMenu::Item* added = nullptr;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            added = &it.getItem();
        added->shortcutKeyDescription = mainMenuShortcutText(commands, id);
    }
}

// The order is shared with createMenu, which picks the builder by index: moving a key here means
// moving its branch there.
const char* const menuKeys[] = { "File Mac", "Controls", "Window", "Help" };

} // namespace

juce::StringArray MainMenus::getMenuNames()
{
    juce::StringArray names;
    for (const char* key : menuKeys)
        names.add(Resources::JuceTranslate(key));
    return names;
}

void MainMenus::createMenu(juce::ApplicationCommandManager& commands, juce::PopupMenu& menu, const juce::String& name)
{
    // Should two names have the same translation, the earlier menu is the one built. A name that
    // matches none leaves menu as the caller passed it.
    const juce::StringArray names = getMenuNames();
    if (name == names[0])
        menu = createFileMenu(commands);
    else if (name == names[1])
        menu = createControlsMenu(commands);
    else if (name == names[2])
        menu = createWindowMenu(commands);
    else if (name == names[3])
        menu = createHelpMenu(commands);
}

juce::PopupMenu MainMenus::createFileMenu(juce::ApplicationCommandManager& commands)
{
    juce::PopupMenu creation;
    addItems(commands, creation, { AppCommands::newRadioStation, AppCommands::newPersonalRadio, AppCommands::newPlaylist });
    juce::PopupMenu menu;
    menu.addSubMenu(Resources::JuceTranslate("New"), creation, true);
    return menu;
}

juce::PopupMenu MainMenus::createControlsMenu(juce::ApplicationCommandManager& commands)
{
    using namespace ShellCommands;
    juce::PopupMenu menu;
    addItems(commands, menu,
             { playPause, record, nextTrack, previousTrack, showCurrentTrack, stop, separator, shortJumpForward,
               shortJumpBackward, mediumJumpForward, mediumJumpBackward, bigJumpForward, bigJumpBackward, separator,
               volumeUp, volumeDown });
    return menu;
}

juce::PopupMenu MainMenus::createWindowMenu(juce::ApplicationCommandManager& commands)
{
    juce::PopupMenu menu;
    addItems(commands, menu,
             { ShellCommands::sleepTimer, separator, ShellCommands::suggestRadio, ShellCommands::giveFeedback, separator,
               AppCommands::minimise, separator, AppCommands::fullScreen });
    return menu;
}

juce::PopupMenu MainMenus::createHelpMenu(juce::ApplicationCommandManager& commands)
{
    juce::PopupMenu menu;
    addItems(commands, menu, { ShellCommands::help });
    return menu;
}

juce::PopupMenu MainMenus::createAppleMenu(juce::ApplicationCommandManager& commands)
{
    using namespace ShellCommands;
    juce::PopupMenu menu;
    // The sleep timer, feedback and suggestion commands also stand in the Window menu; both copies
    // take their state from the same command.
    addItems(commands, menu,
             { about, separator, settings, separator, sleepTimer, separator, giveFeedback, suggestRadio, separator });
    return menu;
}

} // namespace oc
