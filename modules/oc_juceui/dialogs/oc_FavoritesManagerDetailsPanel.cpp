/*
 * Keeps the favourites list in step with its queries and pairs every start reported to the
 * navigation model with one finish. A selected node raises the count, and a finished, interrupted
 * or failed preparation lowers it; closing or destruction settles the rest. With two queries
 * started and one answered, closing reports the one still open.
 */
#include "oc_juceui/dialogs/oc_FavoritesManagerDetailsPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/dialogs/oc_FavoritesManagerPanelTreeItem.h"
#include "oc_juceui/general/oc_CoreView.h"

namespace oc
{

namespace
{

ReferenceCountedObjectPtr<ILibrary> favoritesManagerLibrary(CoreView& view)
{
    return view.core != nullptr ? view.core->getLibrary() : nullptr;
}

} // namespace

// The list view argument is not used here; the owner hands the list over through setListView.
FavoritesManagerDetailsPanel::FavoritesManagerDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<IOVListView>,
                                                           ReferenceCountedObjectPtr<FavoritesLookup> params)
    : BrowseDetailsPanel(view, favoritesManagerLibrary(view)), lookup(std::move(params))
{
    OC_ASSERT_MESSAGE_THREAD();
}

FavoritesManagerDetailsPanel::~FavoritesManagerDetailsPanel()
{
    // Does nothing if aboutToClose has already brought the count to zero.
    finishAllRequests();
}

void FavoritesManagerDetailsPanel::onOVListViewRefresh()
{
    OC_ASSERT_MESSAGE_THREAD();
    // A drop queries the list again; the rows the user was looking at stay where they were.
    const int y = getViewport()->getViewPositionY();
    BrowseDetailsPanel::onOVListViewRefresh();
    // Only the vertical position is put back from before the refresh. If the list became shorter,
    // the viewport limits it to the new content.
    getViewport()->setViewPosition(getViewport()->getViewPositionX(), y);
}

// The list view only updates the row of a favourite that stopped being one; the manager lists favourites only.
void FavoritesManagerDetailsPanel::onOVListViewUpdateRow(int row)
{
    OC_ASSERT_MESSAGE_THREAD();
    BrowseDetailsPanel::onOVListViewUpdateRow(row);
    auto view = getListView();
    const IOVListView::Entry* entry = view != nullptr ? view->getEntry(row) : nullptr;
    // The owning panel listens to this lookup and runs the query again, which drops the row.
    if (entry != nullptr && !entry->getIsFavorite() && lookup != nullptr)
        lookup->paramsChanged();
}

void FavoritesManagerDetailsPanel::onOVListViewSelectNode(NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    IOVCore* core = coreView.core.get();
    INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr;
    if (navigation == nullptr)
        return;
    // Counted only when there is a navigation model to tell, so the count never includes an
    // unreported start.
    ++openRequests;
    navigation->requestStarted();
}

void FavoritesManagerDetailsPanel::onOVListViewPrepareFinished(NodePtr, NodePtr preparedNode)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Without a prepared node the list stays as it is, but the request still counts as finished.
    if (preparedNode != nullptr)
    {
        if (auto view = getListView())
            view->setNode(preparedNode);
        else if (auto library = getLibrary())
            setListView(library->createIListView(coreView, preparedNode, false));
    }
    finishOneRequest();
}

void FavoritesManagerDetailsPanel::onOVListViewPrepareInterrupted(NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    refreshEntries();
    finishOneRequest();
}

void FavoritesManagerDetailsPanel::onOVListViewPrepareError(NodePtr, std::string)
{
    OC_ASSERT_MESSAGE_THREAD();
    refreshEntries();
    finishOneRequest();
}

juce::TreeViewItem* FavoritesManagerDetailsPanel::createEntry(int index)
{
    return new FavoritesManagerPanelTreeItem(*this, index);
}

ReferenceCountedObjectPtr<BrowseDetailsLookup> FavoritesManagerDetailsPanel::getParams()
{
    return ReferenceCountedObjectPtr<BrowseDetailsLookup>(lookup.get());
}

void FavoritesManagerDetailsPanel::aboutToClose()
{
    BrowseDetailsPanel::aboutToClose();
    // No answer reaches the list after closing: the loading bar must not wait for one.
    finishAllRequests();
}

void FavoritesManagerDetailsPanel::finishOneRequest()
{
    // A late answer after finishAllRequests ends here and is not reported twice.
    if (openRequests <= 0)
        return;
    // Lowered even when the core or navigation model is gone; otherwise the loop in
    // finishAllRequests would never end.
    --openRequests;
    IOVCore* core = coreView.core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

void FavoritesManagerDetailsPanel::finishAllRequests()
{
    while (openRequests > 0)
        finishOneRequest();
}

} // namespace oc
