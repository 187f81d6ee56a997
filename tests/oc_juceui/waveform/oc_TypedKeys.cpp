/*
 * Opens its own X connection for each key, fakes a press and a release on it, and runs the JUCE
 * message loop in between.
 */
#include "oc_TypedKeys.h"

#include <juce_events/juce_events.h>

// Xlib's macros stay in this file.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace oc::test
{

bool typeKey(TypedKey key)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const KeySym symbol = key == TypedKey::space ? XK_space : key == TypedKey::returnKey ? XK_Return : XK_Escape;
    const KeyCode code = XKeysymToKeycode(display, symbol);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    // Xlib buffers requests; without the flush the press might not reach the server before the
    // loop runs.
    XFlush(display);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    XCloseDisplay(display);
    return true;
}

} // namespace oc::test
