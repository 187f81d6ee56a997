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
// Whether a tray holds the icon's window: false once the tray ended, which leaves the window on the root.
bool isEmbedded(juce::Component& icon);
// Sets the size hints to a square of that side again: JUCE writes hints of its own (a size without a minimum)
// whenever the window's bounds change, and a tray that reads those gives the icon a slot one pixel wide.
void holdSquare(juce::Component& icon, int side);
} // namespace TrayIconWindow

} // namespace oc::platform
