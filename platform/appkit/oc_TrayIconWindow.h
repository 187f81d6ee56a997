#pragma once

namespace juce
{
class Component;
}

namespace oc::platform
{

// The icon's window once the tray has embedded it. A tray sizes its slot from the icon window's size hints,
// read when the dock request arrives; JUCE sets them only after that request, so the slot stays one pixel wide.
namespace TrayIconWindow
{
// Before the dock request: a square of that side, so that the tray's first look finds a size; the window is
// then mapped by the tray only (a tray that finds it mapped already gives it a slot one pixel wide).
void prepareForDocking(juce::Component& icon, int side);
// When the tray holds the icon's window: sets its size hints to a square at the tray's height and answers that
// height, negative when the tray's slot is narrower than that (a tray that saw the window mapped before it
// embedded it keeps such a slot); 0 while the window is not embedded yet.
int fitToTray(juce::Component& icon);
} // namespace TrayIconWindow

} // namespace oc::platform
