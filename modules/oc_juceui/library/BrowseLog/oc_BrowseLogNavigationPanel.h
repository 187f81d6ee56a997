#pragma once

#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupNavigationPanel.h"
#include "oc_services/serverlookup/oc_LogLookup.h"

#include <vector>

namespace oc
{

// Told after every change of the log screen's choices: the rows re-style themselves, the screen reloads.
class BrowseLogListener
{
public:
    virtual ~BrowseLogListener() = default;
    virtual void onBrowseLogParamsChanged() = 0;
};

// The column of the "Log" screen: the search field, the categories and the time periods. It queries
// nothing itself: the screen, one of its listeners, reloads the table from the event log. Message thread only.
class BrowseLogNavigationPanel : public BrowseLookupNavigationPanel<LogLookup, OVBrowseLogNavigation>
{
public:
    BrowseLogNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                             ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<LogLookup> lookup);
    ~BrowseLogNavigationPanel() override;

    // Not owned; null and repeated registrations are ignored.
    void addBrowseLogListener(BrowseLogListener* listener);
    void removeBrowseLogListener(BrowseLogListener* listener);

    void onBrowseDetailsLookupParamsChanged() override;
    // Shows the received message as it is.
    void onOVListViewPrepareError(NodePtr node, std::string message) override;

protected:
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;

private:
    std::vector<BrowseLogListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseLogNavigationPanel)
};

} // namespace oc
