#pragma once

// An X server without a window manager (a bare Xvfb) knows none of the window-manager atoms, and JUCE's
// windows use some of them unchecked, which ends the process with BadAtom. Interning them before JUCE opens
// its own connection lets the program and the tests show real windows there. The connection stays open
// because the server forgets its atoms when their last client leaves. Header only, so the test support
// library can call it without linking this layer. Answers whether the X server could be reached.

#include <dlfcn.h>
#include <initializer_list>

namespace oc::platform
{

inline bool internWindowManagerAtoms()
{
    static void* display = nullptr;
    if (display != nullptr)
        return true;
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (x11 == nullptr)
        return false;
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return false;
    display = openDisplay(nullptr);
    if (display == nullptr)
        return false;
    for (const char* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_PING",
           "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom(display, name, 0);
    return true;
}

} // namespace oc::platform
