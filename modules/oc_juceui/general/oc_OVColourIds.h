#pragma once

namespace oc
{

// The kit's own JUCE colour ids, looked up with findColour like JUCE's.
enum OVColourIds
{
    labelButtonTextColourId = 0x1a00100, // also the outline of a header button
    headerButtonGradientStartColourId = 0x1a00101,
    headerButtonGradientStopColourId = 0x1a00102,
    headerButtonTextColourId = 0x1a00103,
    mainBackgroundColourId = 0x1a00200,
};

} // namespace oc
