/*
 * Shows a track source panel with no artwork image of its own, only the station-list placeholder,
 * set at construction and again on each look-and-feel change.
 */
#include "oc_juceui/library/oc_OVPersonalRadioPanel.h"

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"

namespace oc
{

OVPersonalRadioPanel::OVPersonalRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                                           ReferenceCountedObjectPtr<TrackList> trackList)
    : TrackSourcePanel(coreView, std::move(source), std::move(trackList))
{
    setArtwork({}, File::nonexistent, &OVIcons::createStationListPlaceholder, false);
    updatePanel(false);
}

void OVPersonalRadioPanel::lookAndFeelChanged()
{
    TrackSourcePanel::lookAndFeelChanged();
    // Comes after the base class has handled the change, so the placeholder set here is applied
    // last.
    setArtwork({}, File::nonexistent, &OVIcons::createStationListPlaceholder, true);
}

} // namespace oc
