/*
 * Keeps the application's commands in one table and answers two questions from it: which ids there
 * are, and what each is called, described and bound to. A command needs a row here to be both
 * listed and described. The two ShellCommands functions supply the program's name, alone or set
 * into a translated text.
 */
#include "oc_juceui/general/oc_AppCommandTable.h"

#include "oc_BuildInfo.h"
#include "oc_basics/localisation/oc_Resources.h"
#include "oc_juceui/general/oc_AppCommands.h"
#include "oc_juceui/general/oc_ShellCommands.h"

namespace oc
{

// Falls back to the name built into the program when no application object exists.
juce::String ShellCommands::applicationName()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        return app->getApplicationName();
    return BuildInfo::applicationName;
}

// The name goes in after the translation, so translated texts must keep {AppName} as it is.
juce::String ShellCommands::translateWithAppName(const char* key)
{
    return Resources::JuceTranslate(key).replace("{AppName}", applicationName());
}

namespace
{

// name and description are translation keys, looked up each time a command's information is filled
// in; a keyCode of 0 means no default key.
struct AppCommandRow
{
    juce::CommandID id;
    const char* name;
    const char* description;
    int keyCode;
    int modifiers;
};

// Cmd is the toolkit's command modifier: Ctrl on Linux, so Cmd+Ctrl is Ctrl alone.
constexpr int cmd = juce::ModifierKeys::commandModifier;
constexpr int ctrl = juce::ModifierKeys::ctrlModifier;

// The ids are added in row order, which is not the order of their numbers.
const AppCommandRow rows[] = {
    { AppCommands::newRadioStation, "Radio Station", "New Radio Station Desc", 0, 0 },
    { AppCommands::newPersonalRadio, "Personal Radio", "New Personal Radio Desc", 0, 0 },
    { AppCommands::newPlaylist, "Playlist", "New Playlist Desc", 0, 0 },
    { AppCommands::favoritesManager, "Favorites Manager", "Favorites Manager Desc", 0, 0 },
    { AppCommands::quickStart, "Personal Radio Quickstart", "Personal Radio Quickstart Desc", 0, 0 },
    { AppCommands::showWindow, "Show Orvane", "Show Orvane Desc", 0, 0 },
    { AppCommands::minimise, "Minimize", "Put Orvane into the Dock", 'M', cmd },
    { AppCommands::fullScreen, "Toggle Fullscreen", "Enter or exit fullscreen mode", 'F', cmd | ctrl },
};

} // namespace

void AppCommands::addAllCommands(juce::Array<juce::CommandID>& commands)
{
    for (const auto& row : rows)
        commands.add(row.id);
}

bool AppCommands::fillCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    for (const auto& row : rows)
    {
        if (row.id != commandID)
            continue;
        result.setInfo(Resources::JuceTranslate(row.name), Resources::JuceTranslate(row.description),
                       ShellCommands::category, commandFlags);
        if (row.keyCode != 0)
            result.addDefaultKeypress(row.keyCode, juce::ModifierKeys(row.modifiers));
        return true;
    }
    return false;
}

} // namespace oc
