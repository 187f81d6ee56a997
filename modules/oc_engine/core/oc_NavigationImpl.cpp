/*
 * Keeps the navigation menu, a list view created by the library, and turns its selection and
 * preparation callbacks into navigation events. Selecting a node makes the list call back into
 * this object; the callback queues a step onto the worker, and the step queues the events to the
 * listeners on their own queues. Home screens are plain numbers that are matched to menu entries,
 * whose lookup parameters are reset on the way. A menu list needs a library, so start comes before
 * setMenu, and start also runs the worker that the events pass through.
 */
#include "oc_engine/core/oc_NavigationImpl.h"

#include "oc_basics/events/oc_OCGuiCallQueue.h"
#include "oc_basics/settings/oc_Options.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVBrowseNodeData.h"
#include "oc_services/serverlookup/oc_RadioStationsLookup.h"

namespace oc
{

namespace
{

constexpr int32_t phoneMenuTree = 6;
constexpr int32_t tabletMenuTree = 7;
constexpr int32_t desktopMenuTree = 8;

// The home screens that open one browse entry of their own kind.
int32_t browseKindOfScreen(int screen)
{
    switch (screen)
    {
    case 0:
        return NodeKind::browseFavorites;
    case 1:
        return NodeKind::browseRecentlyPlayed;
    case 6:
        return NodeKind::browseStationLists;
    case 7:
        return NodeKind::browsePlaylists;
    default:
        // Tells menuItemForScreen to look among the radio-station entries instead.
        return -1;
    }
}

// Null when the node is null, carries no browse data or has no parameters, so callers need a
// single test.
ReferenceCountedObjectPtr<OVNodeData> browseParamsOf(const ReferenceCountedObjectPtr<IOVNode>& node)
{
    if (node == nullptr)
        return nullptr;
    auto* browse = dynamic_cast<OVBrowseNodeData*>(node->getData().get());
    return browse != nullptr ? browse->getParams() : nullptr;
}

// Screens 2 to 5 look for the radio-station entry that already shows their page.
bool radioStationsLookupShowsScreen(const RadioStationsLookup& lookup, int screen)
{
    if (screen == 2)
        return lookup.getYourRadioStationsIsSelected();
    // Screens 3 to 5 stand for sort values 0 to 2: screen 4 matches an entry that sorts by 1 and
    // does not show the user's own stations.
    if (screen >= 3 && screen <= 5)
        return !lookup.getYourRadioStationsIsSelected() && lookup.getSortBy() == screen - 3;
    return false;
}

void setUpRadioStationsLookup(RadioStationsLookup& lookup, int screen)
{
    // Defaults come first so that they cannot overwrite the page chosen below; a screen outside 2
    // to 5 is left with the defaults.
    lookup.initDefaults();
    if (screen == 2)
        lookup.setYourRadioStationsIsSelected(true);
    else if (screen >= 3 && screen <= 5)
        lookup.setSortBy(screen - 3);
}

} // namespace

ReferenceCountedObjectPtr<INavigation> Navigation::New(OCGuiCallQueue& guiQueue)
{
    return new NavigationImpl(guiQueue);
}

NavigationImpl::NavigationImpl(OCGuiCallQueue& queue) : guiQueue(queue) {}

NavigationImpl::~NavigationImpl()
{
    // The worker raises through the listener list, which goes before it.
    worker.stop(true);
    // The list holds a plain pointer to this object and may live on elsewhere.
    if (menuListView != nullptr)
        menuListView->removeListener(this);
}

int32_t NavigationImpl::treeNumberOfMenu(int menu)
{
    if (menu == 0)
        return phoneMenuTree;
    if (menu == 1)
        return tabletMenuTree;
    // Any value other than 0 and 1 gets the desktop tree.
    return desktopMenuTree;
}

void NavigationImpl::addListener(INavigation::Listener* listener, CallQueue& queue)
{
    listeners.add(listener, queue);
}

void NavigationImpl::removeListener(INavigation::Listener* listener)
{
    listeners.remove(listener);
}

void NavigationImpl::start(ReferenceCountedObjectPtr<ILibrary> newLibrary)
{
    library = std::move(newLibrary);
    // A library opened again after closing finds the worker running.
    if (!worker.isStarted())
        worker.start(this);
}

void NavigationImpl::stop()
{
    // Only the worker ends; the library and the menu list stay, and start can run the worker
    // again.
    worker.stop(true);
}

void NavigationImpl::aboutToClose()
{
    if (menuListView != nullptr)
        menuListView->aboutToClose();
}

void NavigationImpl::requestStarted()
{
    // Goes through the worker like the page events, so that both kinds reach the listeners by the
    // same path.
    worker.queue(&NavigationImpl::doRequestStarted, this);
}

void NavigationImpl::requestFinished()
{
    worker.queue(&NavigationImpl::doRequestFinished, this);
}

void NavigationImpl::navigateToHome()
{
    if (auto node = getHomeMenuItem())
        navigateToMenuItem(node);
}

void NavigationImpl::navigateToFavorites()
{
    if (auto node = menuItemForScreen(0))
        navigateToMenuItem(node);
}

void NavigationImpl::navigateToAllTracks()
{
    if (menuListView == nullptr)
        return;
    auto node = menuListView->getChildIOVNodeByKind(NodeKind::browseAllTracks);
    auto params = browseParamsOf(node);
    if (params == nullptr)
        return;
    // Clears what the entry was last narrowed to, so the page opens on all tracks.
    params->initDefaults();
    navigateToMenuItem(node);
}

void NavigationImpl::navigateToMainMenuItem(ReferenceCountedObjectPtr<IOVNode> node)
{
    // A main-menu entry always opens its page as it first comes.
    if (auto* lookup = dynamic_cast<BrowseDetailsLookup*>(browseParamsOf(node).get()))
        lookup->initDefaults();
    navigateToMenuItem(node);
}

void NavigationImpl::navigateToMenuItem(ReferenceCountedObjectPtr<IOVNode> node)
{
    // The list tells onOVListViewSelectNode at once, which queues the first two events.
    if (menuListView != nullptr)
        menuListView->selectNode(node);
}

// Switches to the tree of the given menu: menu 1 gives tree 7, and asking for it again does
// nothing. Without a library the number is stored and the list is null, yet the listeners are
// still told.
void NavigationImpl::setMenu(int menu)
{
    const int32_t tree = treeNumberOfMenu(menu);
    if (tree == menuNumber)
        return;
    // The old list is detached before the member is overwritten, as it could not be reached
    // afterwards.
    closeMenuListView();
    menuNumber = tree;
    menuListView = library != nullptr ? library->createIListView(guiQueue, tree, false) : nullptr;
    // The list answers with a refresh at once, which the model does not need.
    if (menuListView != nullptr)
        menuListView->addListener(this);
    listeners.queue(&INavigation::Listener::onNavigationMenuChanged);
}

void NavigationImpl::resetMenu()
{
    // Zero is no tree number (these are 6 to 8), so the next setMenu builds its list afresh even
    // for the same menu, for instance from a library opened since. The present list stays in place
    // until then.
    menuNumber = 0;
}

ReferenceCountedObjectPtr<IOVNode> NavigationImpl::getHomeMenuItem()
{
    return menuItemForScreen(Options::HomeScreen());
}

// More than a query: the entry found has its parameters reset for the screen, as it does in
// getHomeMenuItem.
ReferenceCountedObjectPtr<IOVNode> NavigationImpl::getMenuItemByScreenKind(int screen)
{
    return menuItemForScreen(screen);
}

ReferenceCountedObjectPtr<IOVNode> NavigationImpl::getSelectedMenuItem()
{
    return menuListView != nullptr ? menuListView->getIOVNode() : nullptr;
}

ReferenceCountedObjectPtr<IOVNode> NavigationImpl::getMenuItem(int index)
{
    // An index outside the list, negative ones included, gives null.
    if (menuListView == nullptr || index < 0 || static_cast<size_t>(index) >= menuListView->getEntryCount())
        return nullptr;
    const IOVListView::Entry* entry = menuListView->getEntry(index);
    return entry != nullptr ? entry->getIOVNode() : nullptr;
}

int NavigationImpl::getMenuItemCount()
{
    return menuListView != nullptr ? static_cast<int>(menuListView->getEntryCount()) : 0;
}

void NavigationImpl::onOVListViewSelectNode(ReferenceCountedObjectPtr<IOVNode> node)
{
    // The list calls this during selectNode; the work moves to the worker, where doPageStarted
    // expects to run.
    worker.queue(&NavigationImpl::doPageStarted, this, node);
}

void NavigationImpl::onOVListViewPrepareFinished(ReferenceCountedObjectPtr<IOVNode> node,
                                                 ReferenceCountedObjectPtr<IOVNode> prepared)
{
    worker.queue(&NavigationImpl::doPageChanged, this, node, prepared);
}

void NavigationImpl::onOVListViewPrepareError(ReferenceCountedObjectPtr<IOVNode> node, std::string)
{
    // The error text is dropped here; listeners recognise the failure by the null prepared node.
    onOVListViewPrepareFinished(node, nullptr);
}

void NavigationImpl::onOVListViewPrepareInterrupted(ReferenceCountedObjectPtr<IOVNode> node)
{
    // An interrupted page must finish too, or the start already announced would have no matching
    // end.
    onOVListViewPrepareFinished(node, nullptr);
}

void NavigationImpl::doRequestStarted()
{
    OC_ASSERT_ON_QUEUE(worker);
    listeners.queue(&INavigation::Listener::onNavigationStarted);
}

void NavigationImpl::doRequestFinished()
{
    OC_ASSERT_ON_QUEUE(worker);
    listeners.queue(&INavigation::Listener::onNavigationFinished);
}

void NavigationImpl::doPageStarted(ReferenceCountedObjectPtr<IOVNode> node)
{
    OC_ASSERT_ON_QUEUE(worker);
    listeners.queue(&INavigation::Listener::onNavigationStarted);
    // A null node still counts as a start, just as doPageChanged still reports its finish, so the
    // two stay paired.
    if (node != nullptr)
        listeners.queue(&INavigation::Listener::onNavigationPageStarted, node);
}

void NavigationImpl::doPageChanged(ReferenceCountedObjectPtr<IOVNode> node, ReferenceCountedObjectPtr<IOVNode> prepared)
{
    OC_ASSERT_ON_QUEUE(worker);
    // The finish is queued before the page change, so a listener hears that the activity is over
    // before it gets the new page.
    listeners.queue(&INavigation::Listener::onNavigationFinished);
    if (node != nullptr)
        listeners.queue(&INavigation::Listener::onNavigationPageChanged, node, prepared);
}

// Screens 0, 1, 6 and 7 have a browse entry of their own; every other number goes to the
// radio-station entries. An unknown screen such as 9 matches none of those and ends at the last
// one, set to its defaults.
ReferenceCountedObjectPtr<IOVNode> NavigationImpl::menuItemForScreen(int screen)
{
    if (menuListView == nullptr)
        return nullptr;
    return browseKindOfScreen(screen) >= 0 ? browseEntryForScreen(screen) : radioStationsEntryForScreen(screen);
}

ReferenceCountedObjectPtr<IOVNode> NavigationImpl::browseEntryForScreen(int screen)
{
    // The caller has checked that there is a menu list.
    auto node = menuListView->getChildIOVNodeByKind(browseKindOfScreen(screen));
    auto params = browseParamsOf(node);
    if (params == nullptr)
        return nullptr;
    params->initDefaults();
    return node;
}

// Prefers the entry that already shows the screen's page and otherwise turns the last usable
// radio-station entry into it. For screen 4 with two entries sorting by 0 and 1, the second is
// returned; if they sort by 0 and 2, the second is changed to sort by 1.
ReferenceCountedObjectPtr<IOVNode> NavigationImpl::radioStationsEntryForScreen(int screen)
{
    ReferenceCountedObjectPtr<IOVNode> last;
    RadioStationsLookup* lastLookup = nullptr;
    const size_t count = menuListView->getEntryCount();
    for (size_t i = 0; i < count; ++i)
    {
        const IOVListView::Entry* entry = menuListView->getEntry(static_cast<unsigned long>(i));
        auto node = entry != nullptr ? entry->getIOVNode() : nullptr;
        if (node == nullptr || node->getData() == nullptr || node->getData()->getKind() != NodeKind::browseRadioStations)
            continue;
        auto* lookup = dynamic_cast<RadioStationsLookup*>(browseParamsOf(node).get());
        if (lookup == nullptr)
            continue;
        if (radioStationsLookupShowsScreen(*lookup, screen))
        {
            // Even a matching entry is set up again, because other parameters may have been
            // changed since.
            setUpRadioStationsLookup(*lookup, screen);
            return node;
        }
        last = node;
        lastLookup = lookup;
    }
    // Only one entry is altered, after the loop, so the entries passed over keep their settings.
    if (lastLookup != nullptr)
        setUpRadioStationsLookup(*lastLookup, screen);
    // Null when the menu has no radio-station entry with usable parameters.
    return last;
}

void NavigationImpl::closeMenuListView()
{
    if (menuListView == nullptr)
        return;
    // Removed first, so nothing the list reports while closing reaches this object.
    menuListView->removeListener(this);
    menuListView->aboutToClose();
}

} // namespace oc
