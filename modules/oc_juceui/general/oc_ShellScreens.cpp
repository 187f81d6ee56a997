#include "oc_juceui/general/oc_ShellScreens.h"

#include "oc_juceui/appstoremigration/oc_AppStoreMigrationHelper.h"
#include "oc_juceui/appstoremigration/oc_AppStoreMigrationPanel.h"
#include "oc_juceui/dialogs/oc_RoutingPanel.h"

namespace oc
{

namespace
{
ShellScreens* installedScreens = nullptr;
}

std::unique_ptr<juce::Component> ShellScreens::createRoutingPanel(CoreView& coreView)
{
    return std::make_unique<RoutingPanel>(coreView);
}

// There is no store edition on Linux whose data could wait to be moved.
bool ShellScreens::askForAppStoreMigration()
{
    return AppStoreMigrationHelper::AskForAppStoreMigration();
}

juce::Component* ShellScreens::launchAppStoreMigrationPanel(juce::Colour background)
{
    return AppStoreMigrationPanel::launchAsync(background);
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
