/*
 * Finds, inspects, photographs and drives the windows of an X server as a separate client. The
 * public functions get a connection from open(), directly or through one another, and it closes
 * when its DisplayPtr goes out of scope. Window ids are valid across the whole server, so one
 * returned by find() can be handed to a later call on another connection. Failures come back as
 * false or an empty optional, which relies on the error handler that open() installs.
 */
#include "oc_XWindows.h"

#include <juce_graphics/juce_graphics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>

namespace oc::test::XWindows
{

namespace
{

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// A window can go while it is being looked at (a dialog closing); Xlib's default handler would end the test.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

DisplayPtr open()
{
    // The handler belongs to the whole process, so it also covers other X connections in it and
    // stays set after this display closes.
    XSetErrorHandler(ignoreXError);
    return DisplayPtr(XOpenDisplay(nullptr));
}

// WM_NAME as its bytes, whatever its encoding (JUCE writes UTF8_STRING, which XFetchName refuses).
std::string titleOf(Display* display, Window window)
{
    XTextProperty property {};
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr)
        return {};
    // The length comes from the property, and the text is copied before XFree releases Xlib's
    // buffer.
    std::string title(reinterpret_cast<const char*>(property.value), property.nitems);
    XFree(property.value);
    return title;
}

// Walks the tree depth first, testing a window before its children, and stops at the first exact
// match. A window that vanishes midway ends only its own branch, because XQueryTree then returns
// 0.
std::optional<Window> search(Display* display, Window window, const std::string& title)
{
    if (titleOf(display, window) == title)
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return std::nullopt;
    std::optional<Window> found;
    for (unsigned int i = 0; i < count && !found; ++i)
        found = search(display, children[i], title);
    if (children != nullptr)
        XFree(children);
    return found;
}

} // namespace

std::optional<unsigned long> find(const std::string& title)
{
    auto display = open();
    if (display == nullptr)
        return std::nullopt;
    auto found = search(display.get(), DefaultRootWindow(display.get()), title);
    if (!found)
        return std::nullopt;
    return static_cast<unsigned long>(*found);
}

bool isViewable(unsigned long window)
{
    auto display = open();
    XWindowAttributes attributes {};
    // IsViewable requires every ancestor to be mapped too, but says nothing about other windows
    // lying on top.
    return display != nullptr && XGetWindowAttributes(display.get(), window, &attributes) != 0
           && attributes.map_state == IsViewable;
}

std::optional<unsigned long> findShown(const std::string& title)
{
    auto window = find(title);
    return window.has_value() && isViewable(*window) ? window : std::nullopt;
}

bool saveScreenshot(unsigned long window, const std::filesystem::path& file)
{
    auto display = open();
    if (display == nullptr)
        return false;
    XWindowAttributes attributes {};
    if (XGetWindowAttributes(display.get(), window, &attributes) == 0 || attributes.width <= 0
        || attributes.height <= 0)
        return false;
    int x = 0, y = 0;
    Window child = 0;
    const Window root = DefaultRootWindow(display.get());
    XTranslateCoordinates(display.get(), window, root, 0, 0, &x, &y, &child);
    // The picture is cut out of the root window, so it includes whatever covers the window. An
    // area reaching off the screen makes XGetImage fail and return null.
    XImage* shot = XGetImage(display.get(), root, x, y, static_cast<unsigned>(attributes.width),
                             static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return false;
    juce::Image image(juce::Image::RGB, attributes.width, attributes.height, false, juce::SoftwareImageType());
    for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column)
        {
            const unsigned long pixel = XGetPixel(shot, column, row);
            // The pixel is read as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue 0x99.
            image.setPixelAt(column, row,
                             juce::Colour(static_cast<juce::uint8>((pixel >> 16) & 0xff),
                                          static_cast<juce::uint8>((pixel >> 8) & 0xff),
                                          static_cast<juce::uint8>(pixel & 0xff)));
        }
    XDestroyImage(shot);
    const juce::File target(juce::String(file.string()));
    // JUCE's FileOutputStream appends to an existing file, so an older picture has to go first.
    target.deleteFile();
    juce::FileOutputStream out(target);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

namespace
{

// Returns false with nothing sent when no key of the current layout yields the symbol. The key
// code alone does not carry Shift, so the caller says whether it is held around the press.
bool typeKeysym(Display* display, KeySym keysym, bool shifted)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0)
        return false;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
    return true;
}

} // namespace

bool click(unsigned long window, int x, int y)
{
    auto display = open();
    if (display == nullptr)
        return false;
    int rootX = 0, rootY = 0;
    Window child = 0;
    // With the window's corner at (100, 50) on the screen, the point (89, 12) becomes (189, 62).
    if (XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), x, y, &rootX, &rootY, &child) == 0)
        return false;
    // The sync makes the server handle the move before the button goes down; the press then
    // reaches whatever lies under the pointer. The 30 and 60 below are delays in milliseconds.
    XTestFakeMotionEvent(display.get(), -1, rootX, rootY, CurrentTime);
    XSync(display.get(), False);
    XTestFakeButtonEvent(display.get(), 1, True, 30);
    XTestFakeButtonEvent(display.get(), 1, False, 60);
    XSync(display.get(), False);
    return true;
}

bool pressKey(const std::string& keysymName)
{
    auto display = open();
    const KeySym keysym = XStringToKeysym(keysymName.c_str());
    return display != nullptr && keysym != NoSymbol && typeKeysym(display.get(), keysym, false);
}

bool typeText(const std::string& text)
{
    auto display = open();
    if (display == nullptr)
        return false;
    // These symbols need Shift on a US keyboard layout.
    const std::string shiftedSymbols = "~!@#$%^&*()_+{}|:\"<>?";
    for (const char c : text)
    {
        const bool shifted = (c >= 'A' && c <= 'Z') || shiftedSymbols.find(c) != std::string::npos;
        // For printable ASCII the keysym equals the character code, so 'A' is 0x41. A character
        // without a key stops the typing, with the earlier ones already sent.
        if (!typeKeysym(display.get(), static_cast<KeySym>(static_cast<unsigned char>(c)), shifted))
            return false;
    }
    return true;
}

std::optional<std::pair<int, int>> size(unsigned long window)
{
    auto display = open();
    XWindowAttributes attributes {};
    if (display == nullptr || XGetWindowAttributes(display.get(), window, &attributes) == 0)
        return std::nullopt;
    return std::make_pair(attributes.width, attributes.height);
}

std::optional<std::pair<int, int>> position(unsigned long window)
{
    auto display = open();
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's own (0, 0) gives the screen position even inside a window manager's
    // frame, where the attributes' x and y would be relative to that frame.
    if (display == nullptr
        || XTranslateCoordinates(display.get(), window, DefaultRootWindow(display.get()), 0, 0, &x, &y, &child) == 0)
        return std::nullopt;
    return std::make_pair(x, y);
}

} // namespace oc::test::XWindows
