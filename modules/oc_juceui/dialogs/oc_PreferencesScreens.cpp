/*
 * Creates the preferences panel as a plain component, so callers need not know its class.
 */
#include "oc_juceui/dialogs/oc_OVPreferencesPanel.h"
#include "oc_juceui/general/oc_ShellScreens.h"

namespace oc
{

std::unique_ptr<juce::Component> ShellScreens::createPreferencesPanel()
{
    return std::make_unique<OVPreferencesPanel>();
}

} // namespace oc
