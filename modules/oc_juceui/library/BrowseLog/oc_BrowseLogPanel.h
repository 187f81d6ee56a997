#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/library/BrowseLog/oc_BrowseLogNavigationPanel.h"
#include "oc_services/providers/oc_LogProvider.h"
#include "oc_services/serverlookup/oc_LogLookup.h"

#include <memory>
#include <vector>

namespace oc
{

class BrowseLogDetailsPanel;
class CoreView;

// The "Log" screen: the event log as a table, filtered by the search text, category and time period of its
// column. Every change of the choices and every new entry reload the whole table. Reloads coalesce: one
// query is on its way at a time, and when anything changed meanwhile one more follows its answer, so the
// table ends as if every reload had run. Message thread only.
class BrowseLogPanel : public ListeningComponent, public LogProvider::Listener, public BrowseLogListener
{
public:
    BrowseLogPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                   ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<LogLookup> lookup);
    ~BrowseLogPanel() override;

    void refresh();
    void aboutToClose() override;
    void resized() override;
    void onBrowseLogParamsChanged() override;
    void onLogChanged() override;
    void onGetLogFinished(void* requester, std::vector<Log> rows) override;

    PrimaryTitleLabel& getTitle() { return title; }
    BrowseLogNavigationPanel& getNavigationColumn() const { return *navigationColumn; }
    BrowseLogDetailsPanel& getDetailsPanel() const { return *detailsPanel; }
    bool isListening() const { return listening; }
    // Queries sent to the event log so far.
    int getQueriesSent() const { return queriesSent; }

private:
    void sendQuery();

    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> listView;
    ReferenceCountedObjectPtr<LogLookup> lookup;
    bool listening = false;
    PrimaryTitleLabel title { {}, {} };
    std::unique_ptr<BrowseLogNavigationPanel> navigationColumn;
    std::unique_ptr<BrowseLogDetailsPanel> detailsPanel;
    LogProvider* logProvider = nullptr;
    bool queryOnItsWay = false;
    bool reloadWanted = false;
    int queriesSent = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseLogPanel)
};

} // namespace oc
