#pragma once

namespace oc
{
// Makes the window-manager atoms that JUCE's windows use unchecked exist on the X server (see the source);
// call before JUCE opens its display.
void internWindowManagerAtoms();
} // namespace oc
