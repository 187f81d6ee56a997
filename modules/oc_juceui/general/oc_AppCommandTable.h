#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc::AppCommands
{

// The application object's own commands after the toolkit's quit, in the order the menus expect.
void addAllCommands(juce::Array<juce::CommandID>& commands);
// Fills in the information of one of them; false for any other id.
bool fillCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result);

} // namespace oc::AppCommands
