#pragma once

#include "oc_data/general/oc_OVTrackSource.h"

#include <cstdint>

namespace oc
{

// The one track source whose track list holds every recorded media.
class AllTracksTrackSource : public OVTrackSource
{
public:
    static ReferenceCountedObjectPtr<AllTracksTrackSource> New();

    // One below the largest row id, so no station, personal radio or playlist ever has it; the track
    // repository finds the all-tracks list by it without an instance.
    static constexpr int64_t Identifier() { return 9223372036854775806LL; }

    void getResumePlayModeFlags(bool& tracksOnly, bool& live, bool& splitStream) const override;

private:
    AllTracksTrackSource();
};

} // namespace oc
