#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_IOVListView.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/controls/labels/oc_LabelOnDarkBackground.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include <memory>

namespace oc
{

class BrowseAllTracksDetailsPanel;
class BrowseAllTracksNavigationPanel;
class CoreView;

// The "Tracks" screen: the page's name as title, the search and sort column on the left and the table of
// every track of the library on the right. The screen reports the query it starts on the page's list view
// to the loading indication; one still open when the screen closes is finished then. Message thread only.
class BrowseAllTracksPanel : public ListeningComponent, public IOVListView::Listener
{
public:
    using NodePtr = ReferenceCountedObjectPtr<IOVNode>;

    BrowseAllTracksPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                         ReferenceCountedObjectPtr<IOVListView> listView, ReferenceCountedObjectPtr<ITrackView> trackView,
                         ReferenceCountedObjectPtr<AllTracksLookup> lookup);
    ~BrowseAllTracksPanel() override;

    void aboutToClose() override;
    void resized() override;

    void onOVListViewSelectNode(NodePtr node) override;
    void onOVListViewPrepareFinished(NodePtr node, NodePtr preparedNode) override;
    void onOVListViewPrepareError(NodePtr node, std::string message) override;
    void onOVListViewPrepareInterrupted(NodePtr node) override;

    // The layout the log screen shares: the title at (10, 15), the column 220 wide from y 60 and the
    // details beside it, both to the bottom.
    static void layOutTitledColumns(juce::Component& screen, juce::Label& title, juce::Component& column,
                                    juce::Component& details);
    static constexpr int headerZoneHeight = 60;
    static constexpr int columnWidth = 220;

    PrimaryTitleLabel& getTitle() { return title; }
    BrowseAllTracksNavigationPanel& getNavigationColumn() const { return *navigationColumn; }
    BrowseAllTracksDetailsPanel& getDetailsPanel() const { return *detailsPanel; }
    bool isListening() const { return listening; }
    // Queries the screen reported started and not yet finished.
    int getOpenRequests() const { return openRequests; }

private:
    void startRequest();
    void finishRequest();

    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<IOVListView> listView;
    ReferenceCountedObjectPtr<AllTracksLookup> lookup;
    bool listening = false;
    PrimaryTitleLabel title { {}, {} };
    std::unique_ptr<BrowseAllTracksNavigationPanel> navigationColumn;
    std::unique_ptr<BrowseAllTracksDetailsPanel> detailsPanel;
    int openRequests = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseAllTracksPanel)
};

} // namespace oc
