/*
 * Runs a browse screen from its first query to its closing. A query selects a node around the
 * shared lookup on the page's list view; the answer comes back through the listener methods, which
 * pass the result to the list or grid and balance the count of open requests. A change of the view
 * settings replaces the result view and queries again. Derived constructors must call start, and
 * aboutToClose undoes its registrations.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseCategoryPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"
#include "oc_services/serverlookup/oc_BrowseDetailsLookup.h"

namespace oc
{

BrowseCategoryPanel::BrowseCategoryPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> lib,
                                         ReferenceCountedObjectPtr<IOVListView> pageView,
                                         ReferenceCountedObjectPtr<BrowseDetailsLookup> params, int width)
    : view(coreView), library(std::move(lib)), listView(std::move(pageView)), lookup(std::move(params)),
      columnWidth(width)
{
}

BrowseCategoryPanel::~BrowseCategoryPanel()
{
    // The flag is cleared by aboutToClose, so a screen already closed is not closed twice. From
    // here virtual calls such as closeHeader stop at this class, so a category's own header is
    // closed when aboutToClose runs before destruction.
    if (listening)
        aboutToClose();
    detailsView.reset();
    navigationColumn.reset();
}

void BrowseCategoryPanel::start(juce::Component& header, std::unique_ptr<BrowseNavigationPanel> column)
{
    navigationColumn = std::move(column);
    // Remembers the settings the result view is built with; onOptionsChanged compares against
    // them.
    showsList = Options::ShowListViewsInsteadOfGridViews();
    hidesLogo = Options::DontShowLogoInListViews();
    addAndMakeVisible(header);
    addAndMakeVisible(*navigationColumn);
    createDetailsView();
    Options::addListener(this, view.core != nullptr ? &view.core->getUICallQueue() : nullptr);
    listening = true;
    if (listView != nullptr)
        listView->addListener(this);
    // Last, because the screen must already listen for the selection to be counted as a request
    // and its answer to be received.
    runQuery();
}

void BrowseCategoryPanel::createDetailsView()
{
    detailsView = Options::ShowListViewsInsteadOfGridViews() ? createListBinding() : createGridBinding();
    detailsViewInterface = dynamic_cast<IDetailsViewComponent*>(detailsView.get());
    if (detailsView != nullptr)
        addAndMakeVisible(*detailsView);
}

void BrowseCategoryPanel::runQuery()
{
    auto pageView = navigationColumn != nullptr ? navigationColumn->getListView() : nullptr;
    // Each query gets a new node around the same lookup object, so repeating it with unchanged
    // parameters still selects a different node.
    if (pageView != nullptr && lookup != nullptr)
        pageView->selectNode(NodePtr(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(lookup.get())).get()));
}

void BrowseCategoryPanel::aboutToClose()
{
    // Comes first, so that nothing the later steps set off on the list view calls back into a
    // closing screen.
    if (listView != nullptr)
        listView->removeListener(this);
    closeHeader();
    if (navigationColumn != nullptr)
        navigationColumn->aboutToClose();
    Options::removeListener(this);
    if (auto* closing = dynamic_cast<IListeningComponent*>(detailsView.get()))
        closing->aboutToClose();
    view.flush();
    listening = false;
    // Answers to queries still on the way no longer reach the screen; their loading indication ends here.
    while (openRequests > 0)
        finishRequest();
}

void BrowseCategoryPanel::resized()
{
    const int headerHeight = layOutHeader();
    const int height = std::max(0, getHeight() - headerHeight);
    if (navigationColumn != nullptr)
        navigationColumn->setBounds(0, headerHeight, columnWidth, height);
    if (detailsView != nullptr)
        detailsView->setBounds(columnWidth, headerHeight, std::max(0, getWidth() - columnWidth), height);
}

void BrowseCategoryPanel::onOptionsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    const bool list = Options::ShowListViewsInsteadOfGridViews();
    const bool noLogo = Options::DontShowLogoInListViews();
    // The logo setting matters for lists alone. With a grid showing, a changed logo setting
    // returns here; with a list showing, it rebuilds the view.
    if (list == showsList && (!list || noLogo == hidesLogo))
        return;
    if (auto* closing = dynamic_cast<IListeningComponent*>(detailsView.get()))
        closing->aboutToClose();
    view.flush();
    if (detailsView != nullptr)
        removeChildComponent(detailsView.get());
    detailsView.reset();
    // This raw pointer refers into the view just destroyed, and createDetailsView may not find a
    // replacement for it.
    detailsViewInterface = nullptr;
    createDetailsView();
    resized();
    // The new result view has no list view yet; the answer to this query supplies one.
    runQuery();
    showsList = list;
    hidesLogo = noLogo;
}

void BrowseCategoryPanel::startRequest()
{
    IOVCore* core = view.core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        // Counted only when the navigation was really told, so the count matches the finishes
        // still owed to it.
        ++openRequests;
        navigation->requestStarted();
    }
}

void BrowseCategoryPanel::finishRequest()
{
    IOVCore* core = view.core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        // Stays at zero if an answer arrives without a counted start.
        openRequests = std::max(0, openRequests - 1);
        navigation->requestFinished();
    }
}

void BrowseCategoryPanel::onOVListViewSelectNode(NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    startRequest();
}

void BrowseCategoryPanel::onOVListViewPrepareFinished(NodePtr requestedNode, NodePtr preparedNode)
{
    OC_ASSERT_MESSAGE_THREAD();
    const NodePtr page = listView != nullptr ? listView->getIOVNode() : nullptr;
    // Nodes are compared by their data object, not by their own address. When the page itself was
    // prepared, the result view is left alone, but the request below still ends.
    const bool isPage = preparedNode != nullptr && page != nullptr && preparedNode->getData() == page->getData();
    if (preparedNode != nullptr && !isPage)
    {
        showRange(requestedNode, preparedNode);
        if (detailsViewInterface != nullptr)
        {
            // The first result creates the list view; later results reuse it and just change its
            // node.
            if (auto resultView = detailsViewInterface->getListView())
                resultView->setNode(preparedNode);
            else if (library != nullptr)
                detailsViewInterface->setListView(library->createIListView(view, preparedNode, false));
        }
    }
    finishRequest();
}

void BrowseCategoryPanel::onOVListViewPrepareError(NodePtr, std::string)
{
    OC_ASSERT_MESSAGE_THREAD();
    // No new node arrives on failure, so the result view redraws the entries it already has.
    if (detailsViewInterface != nullptr)
        detailsViewInterface->refreshEntries();
    finishRequest();
}

void BrowseCategoryPanel::onOVListViewPrepareInterrupted(NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (detailsViewInterface != nullptr)
        detailsViewInterface->refreshEntries();
    finishRequest();
}

} // namespace oc
