/*
 * Connects the log column, the table and the log provider. Changed choices and new log entries
 * both end in refresh(), which sends a query or notes that another is wanted; onGetLogFinished()
 * fills the table and sends the noted one. The listening flag guards both ends: once closed, the
 * panel sends nothing and drops late answers.
 */
#include "oc_juceui/library/BrowseLog/oc_BrowseLogPanel.h"

#include "oc_basics/threads/oc_ThreadRules.h"
#include "oc_data/general/oc_OVNode.h"
#include "oc_engine/core/oc_IOVCore.h"
#include "oc_juceui/general/oc_CoreView.h"
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksPanel.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogDetailsPanel.h"

namespace oc
{

BrowseLogPanel::BrowseLogPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib,
                               ReferenceCountedObjectPtr<IOVListView> pageView, ReferenceCountedObjectPtr<LogLookup> params)
    : coreView(view), library(std::move(lib)), listView(std::move(pageView)), lookup(std::move(params))
{
    OC_ASSERT_MESSAGE_THREAD();
    setInterceptsMouseClicks(false, true);
    // The members are used because lib, pageView and params have been moved from.
    navigationColumn = std::make_unique<BrowseLogNavigationPanel>(view, library, listView, lookup);
    detailsPanel = std::make_unique<BrowseLogDetailsPanel>();
    const auto node = listView != nullptr ? listView->getIOVNode() : nullptr;
    const auto data = node != nullptr ? node->getData() : nullptr;
    title.setText(data != nullptr ? juce::String::fromUTF8(data->getName().c_str()) : juce::String(),
                  juce::dontSendNotification);
    addAndMakeVisible(title);
    addAndMakeVisible(*navigationColumn);
    addAndMakeVisible(*detailsPanel);
    // Set before refresh() at the end of the constructor, which would return without a query
    // otherwise.
    listening = true;
    if (IOVCore* core = coreView.core.get())
    {
        logProvider = core->getLogProvider();
        if (logProvider != nullptr)
            logProvider->addListener(this, core->getUICallQueue());
    }
    navigationColumn->addBrowseLogListener(this);
    auto columnView = navigationColumn->getListView();
    // The selected node carries the lookup itself as its data, and this happens before the first
    // query is sent.
    if (columnView != nullptr && lookup != nullptr)
        columnView->selectNode(ReferenceCountedObjectPtr<IOVNode>(
            OVNode::New(ReferenceCountedObjectPtr<OVNodeData>(lookup.get())).get()));
    refresh();
}

BrowseLogPanel::~BrowseLogPanel()
{
    // The owner may have closed the panel already. Closing uses the column, so it has to come
    // before the resets below.
    if (listening)
        aboutToClose();
    detailsPanel.reset();
    navigationColumn.reset();
}

void BrowseLogPanel::aboutToClose()
{
    if (logProvider != nullptr)
        logProvider->removeListener(this);
    // From here on changes in the column no longer reach refresh(), even while the column closes.
    navigationColumn->removeBrowseLogListener(this);
    navigationColumn->aboutToClose();
    coreView.flush();
    listening = false;
}

void BrowseLogPanel::resized()
{
    BrowseAllTracksPanel::layOutTitledColumns(*this, title, *navigationColumn, *detailsPanel);
}

void BrowseLogPanel::refresh()
{
    OC_ASSERT_MESSAGE_THREAD();
    if (!listening || logProvider == nullptr || lookup == nullptr)
        return;
    // Of four refreshes in a row, the first sends a query and the other three only set the flag.
    // One more query follows the answer, so two are sent and not four.
    if (queryOnItsWay)
    {
        reloadWanted = true;
        return;
    }
    sendQuery();
}

void BrowseLogPanel::sendQuery()
{
    // The flags are set before the call, so even an answer given from inside getLog() would find
    // them right.
    queryOnItsWay = true;
    reloadWanted = false;
    ++queriesSent;
    // No row limit, oldest first.
    logProvider->getLog(this, lookup->getFilterText(), lookup->getCategory(), lookup->getFrom(), lookup->getTo(), 0,
                        false);
}

void BrowseLogPanel::onGetLogFinished(void* requester, std::vector<Log> rows)
{
    OC_ASSERT_MESSAGE_THREAD();
    // The requester is the pointer given to getLog(); answers meant for others are ignored.
    if (requester != this || !listening)
        return;
    // Cleared only here, so refresh() sends nothing new until the answer has come.
    queryOnItsWay = false;
    detailsPanel->update(rows);
    // What changed meanwhile is in the lookup or the log now: one query covers all of it.
    if (reloadWanted)
        sendQuery();
}

void BrowseLogPanel::onLogChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    refresh();
}

void BrowseLogPanel::onBrowseLogParamsChanged()
{
    OC_ASSERT_MESSAGE_THREAD();
    refresh();
}

} // namespace oc
