#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace oc
{

// The background of a call-out box (the track-action call-out, About, the output routing). Where the desktop
// composites, the bubble with its arrow and shadow over a transparent window; elsewhere (a bare X server, most
// X11 desktops without a compositor) the window's transparent pixels would show black, so the whole window is
// filled and framed with a visible edge instead.
namespace CallOutSurface
{
// JUCE's own test: a compositing manager owns _NET_WM_CM_S0 and a 32-bit visual exists (asked each time, so a
// compositor started or ended later is followed by the next call-out).
bool desktopComposites();
// Tests fix the answer; empty puts the desktop's back.
void overrideCompositing(std::optional<bool> composites);
// The bubble is filled with composedFill (transparent: left to the content) and stroked in the outline colour;
// without compositing the window is filled with opaqueFill and framed with the edge colour.
void draw(juce::CallOutBox& box, juce::Graphics& g, const juce::Path& bubble, juce::Image& cachedShadow,
          juce::Colour composedFill, juce::Colour opaqueFill, juce::Colour edge, juce::Colour outline);
} // namespace CallOutSurface

} // namespace oc
