#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc::test
{

// Puts the real pointer in the screen's far corner before a test window opens. Left over the window by an
// earlier run on the display, its crossing and motion events, late on a loaded machine, reach JUCE between
// the mouse events a test sends through the window's peer and move or release its mouse. Moved once the
// window is shown, the pointer sends the same late events on its way out.
inline void movePointerIntoTheCorner()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        juce::Desktop::setMousePosition(display->totalArea.getBottomRight() - juce::Point<int>(1, 1));
}

} // namespace oc::test
