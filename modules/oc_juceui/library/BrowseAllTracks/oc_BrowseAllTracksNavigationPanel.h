#pragma once

#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/library/BrowseGeneral/oc_BrowseLookupNavigationPanel.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

#include <vector>

namespace oc
{

// The rows of the all-tracks column that read their on/off state again after every change of the choices.
class BrowseAllTracksListener
{
public:
    virtual ~BrowseAllTracksListener() = default;
    virtual void onBrowseAllTracksParamsChanged() = 0;
};

// The query column of the "Tracks" screen: the search field and the sort choices. Unlike the other browse
// columns it queries nothing: every change of the choices is applied to the table's own track view, which
// filters and sorts its rows on its worker. Message thread only.
class BrowseAllTracksNavigationPanel : public BrowseLookupNavigationPanel<AllTracksLookup, OVBrowseAllTracksNavigation>
{
public:
    BrowseAllTracksNavigationPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> library,
                                   ReferenceCountedObjectPtr<IOVListView> listView,
                                   ReferenceCountedObjectPtr<ITrackView> trackView,
                                   ReferenceCountedObjectPtr<AllTracksLookup> lookup);
    ~BrowseAllTracksNavigationPanel() override;

    // Not owned; null and repeated registrations are ignored.
    void addBrowseAllTracksListener(BrowseAllTracksListener* listener);
    void removeBrowseAllTracksListener(BrowseAllTracksListener* listener);

    void onBrowseDetailsLookupParamsChanged() override;

    ReferenceCountedObjectPtr<ITrackView> getTrackView() const { return trackView; }

    // The table column of a sort choice: title 1, artist 3, recording time 8, source 5; 0 for any other.
    static int columnOfSortChoice(int sortBy);

protected:
    std::unique_ptr<juce::Component> createRowOfKind(const IOVListView::Entry& entry, Kind kind) override;

private:
    ReferenceCountedObjectPtr<ITrackView> trackView;
    std::vector<BrowseAllTracksListener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseAllTracksNavigationPanel)
};

} // namespace oc
