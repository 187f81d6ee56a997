// JUCE's X11 layer and its table of libX11 functions.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "appkit/oc_TrayIconWindow.h"
#include "appkit/oc_WindowStacking.h"

#include <X11/Xutil.h>

namespace oc::platform
{

namespace
{

::Window windowOf(juce::ComponentPeer& peer)
{
    // The native handle is a pointer whose value is the X window id, so it passes through an
    // integer of pointer size before narrowing to Window.
    return static_cast<::Window>(reinterpret_cast<juce::pointer_sized_uint>(peer.getNativeHandle()));
}

void setSquareHints(::Display* display, ::Window window, int side)
{
    auto* x = juce::X11Symbols::getInstance();
    if (auto* hints = x->xAllocSizeHints())
    {
        // Equal minimum and maximum pin the size: a side of 24 asks for exactly 24 by 24.
        hints->flags = PMinSize | PMaxSize | PBaseSize;
        hints->min_width = hints->max_width = hints->base_width = side;
        hints->min_height = hints->max_height = hints->base_height = side;
        x->xSetWMNormalHints(display, window, hints);
        x->xFree(hints);
        // Sends the change at once; otherwise it could wait in Xlib's output buffer until a later
        // call flushes it.
        x->xFlush(display);
    }
}

} // namespace

void TrayIconWindow::prepareForDocking(juce::Component& icon, int side)
{
    auto* peer = icon.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return;
    setSquareHints(display, windowOf(*peer), side);
    // Its _XEMBED_INFO (JUCE sets it) asks the tray to map it.
    WindowStacking::leaveMappingToEmbedder(windowOf(*peer));
}

void TrayIconWindow::holdSquare(juce::Component& icon, int side)
{
    auto* peer = icon.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    // A side of 0 or 1 is ignored, and so is a negative one, such as fitToTray answers for a
    // narrow slot.
    if (peer != nullptr && display != nullptr && side > 1)
        setSquareHints(display, windowOf(*peer), side);
}

namespace
{
// The window the icon's window lies in; 0 when it lies on the root or cannot be asked.
::Window embedderOf(::Display* display, ::Window window)
{
    auto* x = juce::X11Symbols::getInstance();
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned int count = 0;
    if (x->xQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return 0;
    // Xlib allocates the child list even though only the parent is wanted here; it is null for a
    // window without children.
    if (children != nullptr)
        x->xFree(children);
    // Any parent other than the root counts as an embedder, whichever client owns it.
    return parent == root ? 0 : parent;
}
} // namespace

bool TrayIconWindow::isEmbedded(juce::Component& icon)
{
    auto* peer = icon.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    return peer != nullptr && display != nullptr && embedderOf(display, windowOf(*peer)) != 0;
}

int TrayIconWindow::fitToTray(juce::Component& icon)
{
    auto* peer = icon.getPeer();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || display == nullptr)
        return 0;
    auto* x = juce::X11Symbols::getInstance();
    const auto window = windowOf(*peer);
    const ::Window parent = embedderOf(display, window);
    if (parent == 0)
        return 0;
    ::Window root = 0;
    int px = 0, py = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // A parent less than 2 pixels high gives 0, the same answer as for a window not embedded yet,
    // and leaves the hints untouched.
    if (x->xGetGeometry(display, parent, &root, &px, &py, &width, &height, &border, &depth) == 0 || height < 2)
        return 0;
    setSquareHints(display, window, static_cast<int>(height));
    // A parent 24 wide and 24 high gives 24, one 1 wide and 24 high gives -24. The height becomes
    // an int before the minus sign, since negating the unsigned value would wrap around.
    return static_cast<int>(width) < static_cast<int>(height) ? -static_cast<int>(height) : static_cast<int>(height);
}

} // namespace oc::platform
