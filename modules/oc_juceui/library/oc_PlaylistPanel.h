#pragma once

#include "oc_juceui/library/oc_TrackSourcePanel.h"

namespace oc
{

// The page of a playlist or of all tracks, with the playlist placeholder as its artwork.
class PlaylistPanel : public TrackSourcePanel
{
public:
    PlaylistPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                  ReferenceCountedObjectPtr<TrackList> trackList);

    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PlaylistPanel)
};

} // namespace oc
