/*
 * Connects the rows of a query column with the lookup they edit. A changed lookup calls back here;
 * the rows are told first, then beforeQuery runs, and last a node around the lookup is selected in
 * the list view. The column listens to the lookup from construction until its rows are gone.
 */
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationPanel.h"

#include "oc_basics/localisation/oc_Resources.h"
#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseNavigationTreeItem.h"

namespace oc
{

BrowseNavigationPanel::BrowseNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib,
                                             ReferenceCountedObjectPtr<BrowseDetailsLookup> params, int32_t nodeKind)
    : NavigationTree(view), lookup(std::move(params)), navigationNodeKind(nodeKind)
{
    OC_ASSERT_MESSAGE_THREAD();
    if (lookup != nullptr)
        lookup->addListener(this);
    setLibrary(std::move(lib));
}

BrowseNavigationPanel::~BrowseNavigationPanel()
{
    // The rows unregister from the column as they go.
    deleteRootItem();
    if (lookup != nullptr)
        lookup->removeListener(this);
}

void BrowseNavigationPanel::attach(ReferenceCountedObjectPtr<IOVListView> listView)
{
    setListView(std::move(listView));
    refreshEntries();
}

void BrowseNavigationPanel::addParamsListener(ParamsListener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    // A listener added twice is held once, so a single removal is enough to drop it.
    if (listener != nullptr)
        paramsListeners.addIfNotAlreadyThere(listener);
}

void BrowseNavigationPanel::removeParamsListener(ParamsListener* listener)
{
    OC_ASSERT_MESSAGE_THREAD();
    paramsListeners.removeFirstMatchingValue(listener);
}

juce::TreeViewItem* BrowseNavigationPanel::createEntry(int index)
{
    return new BrowseNavigationTreeItem(*this, index);
}

void BrowseNavigationPanel::onBrowseDetailsLookupParamsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    // Runs backwards and checks the size again because a callback may remove listeners. If the
    // call for index 4 of 5 removes three of them, indices 3 and 2 are skipped and the loop goes
    // on at 1.
    for (int i = paramsListeners.size(); --i >= 0;)
        if (i < paramsListeners.size())
            paramsListeners.getUnchecked(i)->onBrowseNavigationParamsChanged();
    beforeQuery();
    auto view = getListView();
    // Until attach has set a list view, a change still reaches the rows but starts no query.
    if (view == nullptr || lookup == nullptr)
        return;
    // The node wraps the lookup object itself, which the rows go on editing.
    view->selectNode(NodePtr(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(lookup.get())).get()));
}

void BrowseNavigationPanel::onOVListViewPrepareError(NodePtr node, std::string message)
{
    OC_ASSERT_MESSAGE_THREAD();
    NavigationTree::onOVListViewPrepareError(node, std::move(message));
    // The server's own text means nothing to the user; every category says the same. The answer arrives
    // through the GUI call queue: a blocking alert here would hold every later call of that queue.
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Resources::JuceTranslate("Error"),
                                           Resources::JuceTranslate("Can't connect to radio database"), "OK", nullptr);
}

} // namespace oc
