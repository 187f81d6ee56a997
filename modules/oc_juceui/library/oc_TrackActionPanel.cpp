/*
 * Opens a call-out with the actions for some tracks and shows them as a tree on a page stack.
 * Without a node the library returns the actions directly, so the panel can be counted, measured
 * and dropped if empty. With a node the panel has a helper list view prepare it and shows the page
 * when the answer comes. Both ways end in selectRoot, which replaces the stack's pages with one
 * tree.
 */
#include "oc_juceui/library/oc_TrackActionPanel.h"

#include "oc_data/general/oc_NodeKind.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_data/general/oc_OVNodeData.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_engine/core/oc_ITransport.h"
#include "oc_engine/library/oc_ILibrary.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/oc_TrackActionTree.h"

namespace oc
{

namespace
{

constexpr int panelWidth = 320;
constexpr int nodePanelHeight = 390;
constexpr int headerHeight = 45;
constexpr int headerGap = 15;

} // namespace

void TrackActionPanel::launchAsync(CoreView& coreView, const Refs& refs, NodePtr node, juce::Rectangle<int> area)
{
    ReferenceCountedObjectPtr<OVTrackSource> source;
    if (coreView.core != nullptr)
        if (ITransport* transport = coreView.core->getTransport())
            source = transport->getCurrentTrackSource();
    std::unique_ptr<TrackActionPanel> panel;
    if (node != nullptr)
    {
        // The actions come with the list view's answer, so the height is fixed rather than
        // measured.
        panel = std::make_unique<TrackActionPanel>(coreView, refs, node);
        panel->setSize(panelWidth, nodePanelHeight);
    }
    else
    {
        panel = std::make_unique<TrackActionPanel>(coreView, refs, source);
        if (panel->getActionCount() == 0)
            return;
        panel->setSize(panelWidth, panel->getPreferedHeight());
    }
    // The box takes ownership of the panel. Its parent is null, so it opens on the desktop and the
    // area is in screen coordinates.
    juce::CallOutBox::launchAsynchronously(std::move(panel), area, nullptr);
}

TrackActionPanel::TrackActionPanel(CoreView& view, const Refs& references, ReferenceCountedObjectPtr<OVTrackSource> source)
    : coreView(view), refs(references), header(view)
{
    setUp();
    const auto lib = library();
    if (lib == nullptr)
        return;
    Refs asked = refs;
    const NodePtr actions = lib->getTrackActions(asked, source);
    // A missing or otherwise typed answer leaves root null, and launchAsync then drops the panel,
    // as the count is 0.
    root = dynamic_cast<OVNode*>(actions.get());
    if (root == nullptr)
        return;
    const auto data = root->getData();
    title = data != nullptr ? juce::String::fromUTF8(data->getName().c_str()) : juce::String();
    selectRoot(NodePtr(root.get()));
}

TrackActionPanel::TrackActionPanel(CoreView& view, const Refs& references, NodePtr node)
    : coreView(view), refs(references), header(view)
{
    setUp();
    if (!refs.empty() && refs.front() != nullptr)
        title = juce::String::fromUTF8(refs.front()->getColumnString(TrackRefColumn::titleAndArtist).c_str());
    const auto lib = library();
    if (lib == nullptr)
        return;
    // This node only gives the list view something to start from, under the panel's title. root
    // stays null on this path, so the count is 0 and the preferred height 105.
    const auto placeholder = OVNode::New(OVNodeData::New(NodeKind::plain, title.toStdString(), "", "", ""));
    listView = lib->createIListView(coreView, NodePtr(placeholder.get()), false);
    // Listening starts before the selection, so that the answer is not missed.
    listView->addListener(this);
    listView->selectNode(node);
}

void TrackActionPanel::setUp()
{
    setOpaque(false);
    header.setComponentID("TrackActionPanel_Header");
    addAndMakeVisible(header);
    header.setTargetStack(&stack);
    stack.setComponentID("TrackActionPanel_Stack");
    addAndMakeVisible(stack);
}

// Pages close before the queue is drained, so no notice queued for them arrives after they are gone.
TrackActionPanel::~TrackActionPanel()
{
    stack.aboutToClearStack();
    coreView.flush();
    releaseListView();
    header.setTargetStack(nullptr);
    stack.clearStack(false);
}

void TrackActionPanel::releaseListView()
{
    if (listView == nullptr)
        return;
    // The listener goes first, so that closing the view does not call back into the panel.
    listView->removeListener(this);
    listView->aboutToClose();
    listView = nullptr;
}

ReferenceCountedObjectPtr<ILibrary> TrackActionPanel::library() const
{
    return coreView.core != nullptr ? coreView.core->getLibrary() : nullptr;
}

// The view is calling: its last reference goes on a later turn of the queue.
void TrackActionPanel::onOVListViewPrepareFinished(NodePtr, NodePtr prepared)
{
    // The view serves for one answer: a null node leaves the stack as it was, and the view is
    // released just the same.
    if (prepared != nullptr)
        selectRoot(prepared);
    const ReferenceCountedObjectPtr<IOVListView> calling = listView;
    releaseListView();
    coreView.queuef([calling] {});
}

void TrackActionPanel::selectRoot(NodePtr rootNode)
{
    stack.aboutToClearStack();
    coreView.flush();
    stack.clearStack(true);
    const auto lib = library();
    if (lib == nullptr || rootNode == nullptr)
        return;
    auto view = lib->createIListView(coreView, rootNode, false);
    auto* tree = new TrackActionTree(coreView, refs);
    tree->setLibrary(lib);
    tree->setListView(view);
    tree->refreshEntries();
    TrackActionHeader::setStackContentTitle(tree, title);
    stack.push(tree, true, true, false);
    // Only a component on screen can take the keyboard focus; when the constructor calls this, the
    // panel is not shown yet.
    if (tree->isShowing())
        tree->grabKeyboardFocus();
}

int TrackActionPanel::getActionCount() const
{
    if (root == nullptr)
        return 0;
    int count = 0;
    // A group counts as one more than its children: groups of 3 and 2 give 4 + 3 = 7.
    for (const OVNode& child : root->getChildren())
        count += 1 + static_cast<int>(child.getChildren().size());
    return count;
}

int TrackActionPanel::getPreferedHeight() const
{
    if (root == nullptr || root->getChildren().empty())
        return 105;
    int height = 60;
    // Groups of 3 and 2 children give 60 + 112 + 82 + 45 = 299.
    for (const OVNode& child : root->getChildren())
        height += 22 + 30 * static_cast<int>(child.getChildren().size());
    return height + 45;
}

void TrackActionPanel::resized()
{
    header.setBounds(0, 0, getWidth(), headerHeight);
    const int top = header.getHeight() + headerGap;
    stack.setBounds(0, top, getWidth(), getHeight() - top);
}

} // namespace oc
