#include "oc_juceui/general/oc_ShellScreens.h"

namespace oc
{

namespace
{
ShellScreens* installedScreens = nullptr;
}

std::unique_ptr<juce::Component> ShellScreens::createRoutingPanel(CoreView&)
{
    return nullptr;
}

// There is no store edition on Linux whose data could wait to be moved.
bool ShellScreens::askForAppStoreMigration()
{
    return false;
}

juce::Component* ShellScreens::launchAppStoreMigrationPanel(juce::Colour)
{
    return nullptr;
}

ShellScreens& ShellScreens::get()
{
    static ShellScreens builtIn;
    return installedScreens != nullptr ? *installedScreens : builtIn;
}

void ShellScreens::install(ShellScreens* screens)
{
    installedScreens = screens;
}

} // namespace oc
