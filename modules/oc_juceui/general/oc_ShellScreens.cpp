/*
 * Holds the process-wide choice of screens, together with the creators for audio routing and the
 * store migration. Callers reach every screen through get(), which prefers the installed object
 * and otherwise falls back to one built-in instance.
 */
#include "oc_juceui/general/oc_ShellScreens.h"

#include "oc_basics/threads/oc_ThreadRules.h"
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
    OC_ASSERT_MESSAGE_THREAD();
    return std::make_unique<RoutingPanel>(coreView);
}

// There is no store edition on Linux whose data could wait to be moved.
bool ShellScreens::askForAppStoreMigration()
{
    OC_ASSERT_MESSAGE_THREAD();
    return AppStoreMigrationHelper::AskForAppStoreMigration();
}

juce::Component* ShellScreens::launchAppStoreMigrationPanel(juce::Colour background)
{
    OC_ASSERT_MESSAGE_THREAD();
    return AppStoreMigrationPanel::launchAsync(background);
}

ShellScreens& ShellScreens::get()
{
    // Built on the first call and kept until the program exits, so the returned reference stays
    // valid.
    static ShellScreens builtIn;
    return installedScreens != nullptr ? *installedScreens : builtIn;
}

void ShellScreens::install(ShellScreens* screens)
{
    // Only the pointer is kept. The caller must install null before destroying its screens, or
    // get() would return a dead object.
    installedScreens = screens;
}

} // namespace oc
