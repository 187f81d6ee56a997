/*
 * Plays the part of a desktop's icon tray on an X display while one object lives. The constructor
 * opens libX11, looks the functions up by name, makes a 1x1 window and names it owner of the tray
 * selection; release() or the destructor gives the selection up again. The display pointer is the
 * shared state: while it is null, owns() is false and release() has nothing to undo.
 */
#pragma once

#include <dlfcn.h>

#include <string>

namespace oc::test
{

// Takes the X icon-tray selection of the default screen, as a desktop's tray does, until the object goes.
// libX11 is opened at run time like the program does.
class TrayOwner
{
public:
    TrayOwner()
    {
        library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto openDisplay = symbol<void* (*)(const char*)>("XOpenDisplay");
        auto defaultScreen = symbol<int (*)(void*)>("XDefaultScreen");
        auto rootWindow = symbol<unsigned long (*)(void*, int)>("XRootWindow");
        auto createWindow = symbol<unsigned long (*)(void*, unsigned long, int, int, unsigned, unsigned, unsigned,
                                                     unsigned long, unsigned long)>("XCreateSimpleWindow");
        auto internAtom = symbol<unsigned long (*)(void*, const char*, int)>("XInternAtom");
        auto setOwner = symbol<int (*)(void*, unsigned long, unsigned long, unsigned long)>("XSetSelectionOwner");
        auto sync = symbol<int (*)(void*, int)>("XSync");
        display = openDisplay(nullptr);
        if (display == nullptr)
            return;
        const int screen = defaultScreen(display);
        window = createWindow(display, rootWindow(display, screen), 0, 0, 1, 1, 0, 0, 0);
        // The screen number is part of the selection's name, so screen 0 gives
        // _NET_SYSTEM_TRAY_S0; the last argument, 0, has the atom created if it does not exist
        // yet.
        selection = internAtom(display, ("_NET_SYSTEM_TRAY_S" + std::to_string(screen)).c_str(), 0);
        setOwner(display, selection, window, 0);
        // Xlib buffers requests; the sync waits until the server has handled them, so another
        // connection that asks afterwards sees the new owner.
        sync(display, 0);
    }
    ~TrayOwner() { release(); }
    TrayOwner(const TrayOwner&) = delete;
    TrayOwner& operator=(const TrayOwner&) = delete;

    bool owns() const { return display != nullptr && window != 0; }

    void release()
    {
        if (display == nullptr)
            return;
        symbol<int (*)(void*, unsigned long, unsigned long, unsigned long)>("XSetSelectionOwner")(display, selection, 0, 0);
        symbol<int (*)(void*, unsigned long)>("XDestroyWindow")(display, window);
        symbol<int (*)(void*)>("XCloseDisplay")(display);
        // Nulling the display makes a second call, such as the destructor's after an explicit
        // release(), return early.
        display = nullptr;
        window = 0;
    }

private:
    void* library = nullptr;
    void* display = nullptr;
    unsigned long window = 0;
    unsigned long selection = 0;

    template <typename Function> Function symbol(const char* name) const
    {
        return reinterpret_cast<Function>(dlsym(library, name));
    }
};

} // namespace oc::test
