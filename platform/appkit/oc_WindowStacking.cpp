// JUCE's X11 layer, with the table of libX11 functions it calls through: a window is mapped there.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "appkit/oc_WindowStacking.h"

#include <X11/Xatom.h>

#include <iterator>
#include <map>
#include <set>

namespace oc::platform
{

namespace
{

using XWindow = ::Window;

juce::X11Symbols::XMapWindow mapWindowOfJuce = nullptr;
juce::X11Symbols::XMapRaised mapRaisedOfJuce = nullptr;
juce::X11Symbols::XRestackWindows restackOfJuce = nullptr;
// Window -> the window it was made transient for.
std::map<XWindow, XWindow> openers;
std::set<XWindow> mappedByEmbedder;

XWindow handleOf(juce::Component& component)
{
    auto* peer = component.getPeer();
    return peer != nullptr ? static_cast<XWindow>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle()))
                           : 0;
}

juce::Component* componentOf(XWindow window)
{
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
    {
        auto* peer = juce::ComponentPeer::getPeer(i);
        if (static_cast<XWindow>(reinterpret_cast<juce::pointer_sized_uint>(peer->getNativeHandle())) == window)
            return &peer->getComponent();
    }
    return nullptr;
}

bool isPrimary(juce::Component& window)
{
    return dynamic_cast<juce::DocumentWindow*>(&window) != nullptr
        && dynamic_cast<juce::DialogWindow*>(&window) == nullptr;
}

bool isTemporary(juce::Component& window)
{
    auto* peer = window.getPeer();
    return peer == nullptr || (peer->getStyleFlags() & juce::ComponentPeer::windowIsTemporary) != 0;
}

// A window of the program that can be a parent: its own desktop window, managed, not this one.
juce::Component* asParent(juce::Component* candidate, juce::Component& window, bool mustBeShown)
{
    if (candidate == nullptr)
        return nullptr;
    auto* top = candidate->getTopLevelComponent();
    if (top == &window || !top->isOnDesktop() || isTemporary(*top) || (mustBeShown && !top->isShowing()))
        return nullptr;
    return top;
}

juce::Component* openerFor(juce::Component& window)
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    for (int i = 0; i < modal.getNumModalComponents(); ++i)
        if (auto* parent = asParent(modal.getModalComponent(i), window, false))
            return parent;
    if (auto* parent = asParent(juce::TopLevelWindow::getActiveTopLevelWindow(), window, true))
        return parent;
    if (auto* parent = asParent(juce::Component::getCurrentlyFocusedComponent(), window, true))
        return parent;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* candidate = desktop.getComponent(i); candidate != nullptr && isPrimary(*candidate))
            if (auto* parent = asParent(candidate, window, true))
                return parent;
    return nullptr;
}

bool wantsParent(juce::Component& window)
{
    return dynamic_cast<juce::TopLevelWindow*>(&window) != nullptr && !isPrimary(window) && !isTemporary(window)
        && !window.isAlwaysOnTop();
}

// A window mapped again (brought to the front) may find a window it opened itself as the candidate parent.
bool opensChain(XWindow window, XWindow parent)
{
    for (XWindow above = parent; above != 0;)
    {
        if (above == window)
            return true;
        const auto found = openers.find(above);
        above = found != openers.end() ? found->second : 0;
    }
    return false;
}

void makeTransient(::Display* display, XWindow window, XWindow parent, bool modal)
{
    if (parent == 0 || opensChain(window, parent))
        return;
    auto* x = juce::X11Symbols::getInstance();
    x->xChangeProperty(display, window, XA_WM_TRANSIENT_FOR, XA_WINDOW, 32, PropModeReplace,
                       reinterpret_cast<unsigned char*>(&parent), 1);
    if (modal)
    {
        // Read by the window manager when the window is first mapped.
        Atom state = x->xInternAtom(display, "_NET_WM_STATE", False);
        Atom modalState = x->xInternAtom(display, "_NET_WM_STATE_MODAL", False);
        x->xChangeProperty(display, window, state, XA_ATOM, 32, PropModeAppend,
                           reinterpret_cast<unsigned char*>(&modalState), 1);
    }
    openers[window] = parent;
}

void forgetClosedWindows()
{
    for (auto it = openers.begin(); it != openers.end();)
        it = componentOf(it->first) == nullptr ? openers.erase(it) : std::next(it);
    for (auto it = mappedByEmbedder.begin(); it != mappedByEmbedder.end();)
        it = componentOf(*it) == nullptr ? mappedByEmbedder.erase(it) : std::next(it);
}

// Without a window manager a newly mapped window covers all others, the windows it opened included.
bool raiseWindowsOpenedBy(::Display* display, XWindow parent)
{
    bool raisedModal = false;
    for (const auto& [window, opener] : openers)
    {
        auto* child = componentOf(window);
        if (opener != parent || child == nullptr || !child->isVisible())
            continue;
        mapRaisedOfJuce(display, window);
        raisedModal = child->isCurrentlyModal(false) || raisedModal;
        raisedModal = raiseWindowsOpenedBy(display, window) || raisedModal;
    }
    return raisedModal;
}

void mapAboveOpener(::Display* display, XWindow window)
{
    forgetClosedWindows();
    if (mappedByEmbedder.count(window) != 0)
        return;
    if (auto* component = componentOf(window); component != nullptr && wantsParent(*component)
                                               && openers.find(window) == openers.end())
        if (auto* parent = openerFor(*component))
            makeTransient(display, window, handleOf(*parent), component->isCurrentlyModal(false));
    mapWindowOfJuce(display, window);
    // The focus goes back to the topmost modal window when a primary window it blocks is shown. Bringing it to
    // the front maps it again, which must not ask for that once more.
    static bool focusPending = false;
    auto* component = componentOf(window);
    if (raiseWindowsOpenedBy(display, window) && component != nullptr && isPrimary(*component) && !focusPending)
    {
        focusPending = true;
        juce::MessageManager::callAsync(
            []
            {
                juce::ModalComponentManager::getInstance()->bringModalComponentsToFront(true);
                focusPending = false;
            });
    }
}

// JUCE restacks the modal windows when the user clicks a window they block, but the wrong way round on X11 (a
// window "behind" another ends above it): the windows each one opened go back above it.
void restackKeepingOpenedAbove(::Display* display, XWindow* windows, int count)
{
    restackOfJuce(display, windows, count);
    forgetClosedWindows();
    for (int i = 0; i < count; ++i)
        raiseWindowsOpenedBy(display, windows[i]);
}

} // namespace

void WindowStacking::install()
{
    if (mapWindowOfJuce != nullptr)
        return;
    // JUCE fills the function table when it opens its display.
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return;
    auto* x = juce::X11Symbols::getInstance();
    mapWindowOfJuce = x->xMapWindow;
    mapRaisedOfJuce = x->xMapRaised;
    restackOfJuce = x->xRestackWindows;
    x->xMapWindow = &mapAboveOpener;
    x->xRestackWindows = &restackKeepingOpenedAbove;
}

void WindowStacking::leaveMappingToEmbedder(unsigned long window)
{
    if (window != 0)
        mappedByEmbedder.insert(static_cast<XWindow>(window));
}

unsigned long WindowStacking::openerOf(unsigned long window)
{
    const auto found = openers.find(static_cast<XWindow>(window));
    return found != openers.end() ? found->second : 0;
}

} // namespace oc::platform
