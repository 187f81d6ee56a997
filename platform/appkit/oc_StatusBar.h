#pragma once

namespace oc
{

// The desktop's status bar, where the menu-bar icon docks: on X an icon tray, which owns the selection
// "_NET_SYSTEM_TRAY_S<screen>" of the default screen.
class StatusBar
{
public:
    // True while a window owns the tray selection; false without an X display.
    static bool isAvailable() { return owner() != 0; }
    // The window that owns the tray selection now, 0 when none. A tray started again may own it with the id
    // of the window before.
    static unsigned long owner();
};

} // namespace oc
