/*
 * Shows the all-tracks list in a single table, using the track source and list taken from the
 * lookup and the track view it is given. Closing passes on to the table first and then flushes the
 * core view.
 */
#include "oc_juceui/library/BrowseAllTracks/oc_BrowseAllTracksDetailsPanel.h"

#include "oc_juceui/general/oc_CoreView.h"

namespace oc
{

namespace
{
ReferenceCountedObjectPtr<OVTrackSource> allTracksSourceOf(const ReferenceCountedObjectPtr<AllTracksLookup>& lookup)
{
    // A missing lookup gives a null source, so the panel can still be built.
    return lookup != nullptr ? lookup->getTrackSource() : nullptr;
}

ReferenceCountedObjectPtr<TrackList> allTracksListOf(const ReferenceCountedObjectPtr<AllTracksLookup>& lookup)
{
    return lookup != nullptr ? lookup->getTrackList() : nullptr;
}
} // namespace

BrowseAllTracksDetailsPanel::BrowseAllTracksDetailsPanel(CoreView& view, ReferenceCountedObjectPtr<ILibrary> lib,
                                                         ReferenceCountedObjectPtr<ITrackView> tracks,
                                                         ReferenceCountedObjectPtr<AllTracksLookup> params)
    : coreView(view),
      library(std::move(lib)),
      trackView(std::move(tracks)),
      lookup(std::move(params)),
      trackSource(allTracksSourceOf(lookup)),
      trackList(allTracksListOf(lookup)),
      table(view, library, trackList, false)
{
    // By now the constructor arguments have been moved from. The initialisers read the members
    // instead, so lookup must stay declared before trackSource and trackList, and table after
    // them.
    table.setSearchButtonVisible(false);
    table.setCurrent(trackSource, trackView);
    addAndMakeVisible(table);
}

void BrowseAllTracksDetailsPanel::aboutToClose()
{
    table.aboutToClose();
    coreView.flush();
}

void BrowseAllTracksDetailsPanel::resized()
{
    // Leaves 7 pixels on the left and 23 on the right: a width of 800 gives a table of 770. Below
    // 30 the width stays at zero.
    table.setBounds(7, 0, std::max(0, getWidth() - 30), getHeight());
}

} // namespace oc
