#pragma once

#include "oc_engine/library/oc_ILibrary.h"
#include "oc_engine/library/oc_ITrackView.h"
#include "oc_juceui/general/oc_ListeningComponent.h"
#include "oc_juceui/library/oc_TrackListBox.h"
#include "oc_services/serverlookup/oc_AllTracksLookup.h"

namespace oc
{

class CoreView;

// The table of the "Tracks" screen: every track of the library's all-tracks list, without drag and drop and
// without the table's own search, which the column does instead.
class BrowseAllTracksDetailsPanel : public ListeningComponent
{
public:
    BrowseAllTracksDetailsPanel(CoreView& coreView, ReferenceCountedObjectPtr<ILibrary> library,
                                ReferenceCountedObjectPtr<ITrackView> trackView,
                                ReferenceCountedObjectPtr<AllTracksLookup> lookup);

    void aboutToClose() override;
    void resized() override;

    TrackListBox& getTable() { return table; }

private:
    CoreView& coreView;
    ReferenceCountedObjectPtr<ILibrary> library;
    ReferenceCountedObjectPtr<ITrackView> trackView;
    ReferenceCountedObjectPtr<AllTracksLookup> lookup;
    ReferenceCountedObjectPtr<OVTrackSource> trackSource;
    ReferenceCountedObjectPtr<TrackList> trackList;
    TrackListBox table;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(BrowseAllTracksDetailsPanel)
};

} // namespace oc
