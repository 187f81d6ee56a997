/*
 * Assembles the Tracks screen from a title, the query column and the track table. Column and table
 * share one track view and one lookup, so a choice made in the column shows in the table without
 * passing through this panel. The panel also listens to the page's list view and reports its
 * loading to the navigation model. openRequests counts the reported starts, so that each can be
 * matched by a finish, at the latest in aboutToClose.
 */
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_engine/core/oc_INavigation.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/general/oc_OVLookAndFeelBase.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksDetailsPanel.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksNavigationPanel.h"

#include <cmath>

namespace oc
{

namespace
{
juce::String pageNameOf(const ReferenceCountedObjectPtr<IOVListView>& listView)
{
    // Any missing link, from the view to its node to the data, gives an empty title.
    const auto node = listView != nullptr ? listView->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    return data != nullptr ? juce::String::fromUTF8(data->getName().c_str()) : juce::String();
}
} // namespace

BrowseAllTracksPanel::BrowseAllTracksPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib,
                                           ReferenceCountedObjectPtr<IOVListView> pageView,
                                           ReferenceCountedObjectPtr<ITrackView> trackView,
                                           ReferenceCountedObjectPtr<AllTracksLookup> params)
    : coreView(view), library(std::move(lib)), listView(std::move(pageView)), lookup(std::move(params))
{
    OC_ASSERT_MESSAGE_THREAD();
    navigationColumn = std::make_unique<BrowseAllTracksNavigationPanel>(view, library, listView, trackView, lookup);
    detailsPanel = std::make_unique<BrowseAllTracksDetailsPanel>(view, library, trackView, lookup);
    title.setText(pageNameOf(listView), juce::dontSendNotification);
    addAndMakeVisible(title);
    addAndMakeVisible(*navigationColumn);
    addAndMakeVisible(*detailsPanel);
    // Set even without a list view, because aboutToClose must also close the two child panels.
    listening = true;
    if (listView != nullptr)
        listView->addListener(this);
    auto columnView = navigationColumn->getListView();
    // The lookup is wrapped in a new node and selected, so the column starts out on this screen's
    // own query.
    if (columnView != nullptr && lookup != nullptr)
        columnView->selectNode(NodePtr(OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(lookup.get())).get()));
}

BrowseAllTracksPanel::~BrowseAllTracksPanel()
{
    // aboutToClose uses both child panels without a null check, so it has to run before they are
    // reset.
    if (listening)
        aboutToClose();
    detailsPanel.reset();
    navigationColumn.reset();
}

void BrowseAllTracksPanel::aboutToClose()
{
    // Listening ends first, so the list view starts no further requests here while the children
    // close. The open ones are settled last: with two still counted, finishRequest runs twice and
    // the navigation model gets two finishes.
    if (listView != nullptr)
        listView->removeListener(this);
    navigationColumn->aboutToClose();
    detailsPanel->aboutToClose();
    coreView.flush();
    listening = false;
    // The answer to a query still on the way no longer reaches the screen; its loading indication ends here.
    while (openRequests > 0)
        finishRequest();
}

void BrowseAllTracksPanel::layOutTitledColumns(juce::Component& screen, juce::Label& title, juce::Component& column,
                                               juce::Component& details)
{
    OVLookAndFeelBase& lf = OVLookAndFeelBase::of(screen);
    const int width = screen.getWidth();
    // The clamps keep the sizes from going negative when the screen is smaller than the header or
    // the column.
    const int height = std::max(0, screen.getHeight() - headerZoneHeight);
    // The title is as wide as its text but never reaches past the right edge; rounding the font
    // height up keeps the last pixel row.
    title.setBounds(10, 15, std::min(lf.getWidthToFitText(title), width - 10),
                    static_cast<int>(std::ceil(title.getFont().getHeight())));
    column.setBounds(0, headerZoneHeight, columnWidth, height);
    details.setBounds(columnWidth, headerZoneHeight, std::max(0, width - columnWidth), height);
}

void BrowseAllTracksPanel::resized()
{
    layOutTitledColumns(*this, title, *navigationColumn, *detailsPanel);
}

void BrowseAllTracksPanel::startRequest()
{
    IOVCore* core = coreView.core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
    {
        // Counted only when there is a navigation model to tell, so a start that was never
        // reported is not finished later.
        ++openRequests;
        navigation->requestStarted();
    }
}

void BrowseAllTracksPanel::finishRequest()
{
    // An ending without a counted start is ignored, for instance one that arrives after
    // aboutToClose has settled the count.
    if (openRequests == 0)
        return;
    // The count goes down even if the navigation model has gone, otherwise the loop in
    // aboutToClose would never end.
    --openRequests;
    IOVCore* core = coreView.core.get();
    if (INavigation* navigation = core != nullptr ? core->getNavigation() : nullptr)
        navigation->requestFinished();
}

void BrowseAllTracksPanel::onOVListViewSelectNode(NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    // Each selection opens one request, which one of the three handlers below closes: finished,
    // failed or interrupted.
    startRequest();
}

void BrowseAllTracksPanel::onOVListViewPrepareFinished(NodePtr, NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    finishRequest();
}

void BrowseAllTracksPanel::onOVListViewPrepareError(NodePtr, std::string)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The error text is not used here; a failure only ends the loading indication.
    finishRequest();
}

void BrowseAllTracksPanel::onOVListViewPrepareInterrupted(NodePtr)
{
    OC_ASSERT_MESSAGE_THREAD();
    // An interrupted query counts as ended too, or the loading indication would stay on until the
    // screen closes.
    finishRequest();
}

} // namespace oc
