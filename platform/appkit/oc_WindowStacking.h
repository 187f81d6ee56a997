#pragma once

namespace oc::platform
{

// Keeps every window the program opens above the window that opened it, as the macOS window server does for
// sheets and panels. Under X11 only the window manager stacks windows, and only for a window that names its
// parent in WM_TRANSIENT_FOR before it is mapped; JUCE names none. Once installed, every top-level window that
// JUCE maps (alert, dialog, file chooser) that is not a primary window (a document window other than a dialog)
// gets the window that opened it as its parent: the modal window below it, else the active window, else the
// visible primary window; a modal one is marked modal for the window manager (_NET_WM_STATE_MODAL). Without
// a window manager, mapping a window raises the windows it opened above it again, and the topmost modal one
// takes the keyboard focus. Override-redirect windows (pop-up menus, call-outs) and always-on-top windows stay
// as they are: they are above the others already.
namespace WindowStacking
{
// Message thread, once JUCE can open its display; further calls do nothing.
void install();
// The window a window was made transient for; 0 when none.
unsigned long openerOf(unsigned long window);
// A window that another client embeds and maps (the tray icon, by XEmbed): JUCE's own map requests for it are
// left out, since a tray that finds the window mapped already gives it a slot one pixel wide.
void leaveMappingToEmbedder(unsigned long window);
} // namespace WindowStacking

} // namespace oc::platform
