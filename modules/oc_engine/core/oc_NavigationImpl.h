#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_ThreadWithCallQueue.h"
#include "oc_engine/core/oc_Navigation.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"

#include <cstdint>

namespace oc
{

// Holds the list view of the installed main menu, selects its entries and raises the navigation events on
// "Navigation Worker", so that request and list notices reach the listeners in the order they were made.
// The menu number and the list are used on the message thread only.
class NavigationImpl : public Navigation, private ThreadWithCallQueue::EntryPoints, private IOVListView::Listener
{
public:
    explicit NavigationImpl(OCGuiCallQueue& guiQueue);
    ~NavigationImpl() override;

    void addListener(INavigation::Listener* listener, CallQueue& queue) override;
    void removeListener(INavigation::Listener* listener) override;
    void start(ReferenceCountedObjectPtr<ILibrary> library) override;
    void stop() override;
    void aboutToClose() override;
    void requestStarted() override;
    void requestFinished() override;
    void navigateToHome() override;
    void navigateToFavorites() override;
    void navigateToAllTracks() override;
    void navigateToMainMenuItem(ReferenceCountedObjectPtr<IOVNode> node) override;
    void navigateToMenuItem(ReferenceCountedObjectPtr<IOVNode> node) override;
    void setMenu(int menu) override;
    void resetMenu() override;
    ReferenceCountedObjectPtr<IOVNode> getHomeMenuItem() override;
    ReferenceCountedObjectPtr<IOVNode> getMenuItemByScreenKind(int screen) override;
    ReferenceCountedObjectPtr<IOVNode> getSelectedMenuItem() override;
    ReferenceCountedObjectPtr<IOVNode> getMenuItem(int index) override;
    int getMenuItemCount() override;

    // The library's tree number of a menu argument: 0 phone (6), 1 tablet (7), anything else desktop (8).
    static int32_t treeNumberOfMenu(int menu);

private:
    void onOVListViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node) override;
    void onOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> node,
                                     ReferenceCountedObjectPtr<IOVNode> prepared) override;
    void onOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string message) override;
    void onOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node) override;

    void doRequestStarted();
    void doRequestFinished();
    void doPageStarted(ReferenceCountedObjectPtr<IOVNode> node);
    void doPageChanged(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<IOVNode> prepared);

    // The entry of a home-screen index with its lookup reset; null (and nothing reset) when there is none.
    ReferenceCountedObjectPtr<IOVNode> menuItemForScreen(int screen);
    ReferenceCountedObjectPtr<IOVNode> browseEntryForScreen(int screen);
    ReferenceCountedObjectPtr<IOVNode> radioStationsEntryForScreen(int screen);
    void closeMenuListView();

    OCGuiCallQueue& guiQueue;
    ThreadWithCallQueue worker { "Navigation Worker" };
    int32_t menuNumber = 0;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> menuListView;
    Listeners<INavigation::Listener> listeners;
};

} // namespace oc
