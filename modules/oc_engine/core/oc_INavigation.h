#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_IOVNode.h"

namespace oc
{

class CallQueue;
class ILibrary;

// The screen navigation model: which main menu is installed, which entry is the home screen, which page is
// being opened. It selects entries of the menu's node list and turns the list's notices into navigation
// events. Every operation is called on the message thread.
class INavigation : public ReferenceCountedObject
{
public:
    // Called on the queue the listener registered with.
    class Listener
    {
    public:
        // A request began: a page is being prepared or a screen loads.
        virtual void onNavigationStarted() {}
        virtual void onNavigationFinished() {}
        // The menu entry was selected and its page is being prepared.
        virtual void onNavigationPageStarted(ReferenceCountedObjectPtr<IOVNode> node) {}
        // Preparation of the entry ended; prepared is null when it failed or was interrupted.
        virtual void onNavigationPageChanged(ReferenceCountedObjectPtr<IOVNode> node,
                                             ReferenceCountedObjectPtr<IOVNode> prepared)
        {
        }
        // A different main menu was installed.
        virtual void onNavigationMenuChanged() {}

    protected:
        ~Listener() = default;
    };

    ~INavigation() override = default;

    virtual void addListener(Listener* listener, CallQueue& queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
    // Stores the library and starts the worker.
    virtual void start(ReferenceCountedObjectPtr<ILibrary> library) = 0;
    // Stops the worker behind the work already queued and waits for it.
    virtual void stop() = 0;
    // Closes the menu list (it stays held).
    virtual void aboutToClose() = 0;
    // Browse screens report their own loading through these; only queued onto the worker.
    virtual void requestStarted() = 0;
    virtual void requestFinished() = 0;
    // Without a menu the navigateTo* operations do nothing.
    virtual void navigateToHome() = 0;
    virtual void navigateToFavorites() = 0;
    virtual void navigateToAllTracks() = 0;
    // Opens a main-menu entry with its lookup's default parameters.
    virtual void navigateToMainMenuItem(ReferenceCountedObjectPtr<IOVNode> node) = 0;
    // Selects the entry as it is; null clears the selection.
    virtual void navigateToMenuItem(ReferenceCountedObjectPtr<IOVNode> node) = 0;
    // 0 phone, 1 tablet, anything else the desktop menu; the same menu again changes nothing.
    virtual void setMenu(int menu) = 0;
    // The next setMenu builds the menu list again, even for the same menu.
    virtual void resetMenu() = 0;
    // The entry of the home screen or of a screen index, its lookup reset, not selected; null without a menu.
    virtual ReferenceCountedObjectPtr<IOVNode> getHomeMenuItem() = 0;
    virtual ReferenceCountedObjectPtr<IOVNode> getMenuItemByScreenKind(int screen) = 0;
    // The menu's root node; null without a menu.
    virtual ReferenceCountedObjectPtr<IOVNode> getSelectedMenuItem() = 0;
    // Null and 0 without a menu.
    virtual ReferenceCountedObjectPtr<IOVNode> getMenuItem(int index) = 0;
    virtual int getMenuItemCount() = 0;
};

} // namespace oc
