/*
 * Builds a track source page whose artwork is the playlist placeholder. The artwork is set before
 * the first panel update, and again after a change of look, once the base class has handled it.
 */
#include "oc_juceui/library/oc_PlaylistPanel.h"

#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"

namespace oc
{

PlaylistPanel::PlaylistPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                             ReferenceCountedObjectPtr<TrackList> trackList)
    : TrackSourcePanel(coreView, std::move(source), std::move(trackList))
{
    setArtwork({}, File::nonexistent, &OVIcons::createPlaylistPlaceholder, false);
    updatePanel(false);
}

void PlaylistPanel::lookAndFeelChanged()
{
    TrackSourcePanel::lookAndFeelChanged();
    setArtwork({}, File::nonexistent, &OVIcons::createPlaylistPlaceholder, true);
}

} // namespace oc
