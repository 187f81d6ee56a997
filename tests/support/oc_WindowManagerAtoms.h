#pragma once

namespace oc::test
{
// Lets tests show real windows on a bare virtual X server (see the source); call before JUCE opens its display.
void internWindowManagerAtoms();
} // namespace oc::test
