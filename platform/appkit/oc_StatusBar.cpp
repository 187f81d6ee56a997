/*
 * Asks the X server which window owns the tray selection, through libX11 functions looked up at
 * run time. The first call to owner builds the static X11 object with its connection; later calls
 * reuse both, one at a time.
 */
#include "appkit/oc_StatusBar.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

namespace oc
{

namespace
{

// libX11 is opened at run time, as JUCE does, so the program links no X library.
struct X11
{
    using OpenDisplay = void* (*)(const char*);
    using DefaultScreen = int (*)(void*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using GetSelectionOwner = unsigned long (*)(void*, unsigned long);

    void* display = nullptr;
    DefaultScreen defaultScreen = nullptr;
    InternAtom internAtom = nullptr;
    GetSelectionOwner getSelectionOwner = nullptr;

    X11()
    {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(library, "XOpenDisplay"));
        defaultScreen = reinterpret_cast<DefaultScreen>(dlsym(library, "XDefaultScreen"));
        internAtom = reinterpret_cast<InternAtom>(dlsym(library, "XInternAtom"));
        getSelectionOwner = reinterpret_cast<GetSelectionOwner>(dlsym(library, "XGetSelectionOwner"));
        // The display stays null unless all four functions were found, so owner need test only the
        // display before calling through the other pointers.
        if (openDisplay != nullptr && defaultScreen != nullptr && internAtom != nullptr && getSelectionOwner != nullptr)
            display = openDisplay(nullptr); // kept for the process
    }
};

} // namespace

unsigned long StatusBar::owner()
{
    static X11 x11;
    static std::mutex lock;
    if (x11.display == nullptr)
        return 0;
    // All callers share one connection, so the lock keeps their Xlib calls from overlapping.
    std::lock_guard<std::mutex> guard(lock);
    // Screen 0 gives "_NET_SYSTEM_TRAY_S0", a separate selection for each screen.
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(x11.defaultScreen(x11.display));
    const unsigned long selection = x11.internAtom(x11.display, name.c_str(), 0);
    return selection != 0 ? x11.getSelectionOwner(x11.display, selection) : 0;
}

} // namespace oc
