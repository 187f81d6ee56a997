#pragma once

#include "oc_engine/core/oc_ITransport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace oc
{

class AnimatedButton;

// The record button with its record-mode button, as the transport bar and the mini transport both show them.
namespace TransportRecordControls
{

// The record icon last drawn (0 record and split, 1 its paused form, 2 record continuously, 3 its paused
// form, 4 none yet) and whether it was drawn in the recording colours.
struct Shape
{
    int shape = 4;
    bool recordingColours = false;
};

// Shows the two buttons for a station or personal radio and redraws them when the shape or the recording
// state changed, or when forced. The theme is the one the buttons' owner finds; without one nothing is drawn.
void update(ITransport* transport, juce::Component& owner, AnimatedButton& record, AnimatedButton& mode, Shape& shown,
            bool force);

// The record-mode menu for the transport's current source; empty without one.
juce::PopupMenu createModeMenu(ITransport* transport);
// Carries out a record-mode menu choice; 0 does nothing.
void performMode(ITransport* transport, int choice);

} // namespace TransportRecordControls

} // namespace oc
