#pragma once

#include "oc_juceui/library/oc_TrackSourcePanel.h"

namespace oc
{

// The page of a personal radio, with the station-list placeholder as its artwork.
class OVPersonalRadioPanel : public TrackSourcePanel
{
public:
    OVPersonalRadioPanel(CoreView& coreView, ReferenceCountedObjectPtr<OVTrackSource> source,
                         ReferenceCountedObjectPtr<TrackList> trackList);

    void lookAndFeelChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(OVPersonalRadioPanel)
};

} // namespace oc
