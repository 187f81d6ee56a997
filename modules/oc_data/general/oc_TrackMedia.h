#pragma once

#include "oc_data/general/oc_ITrackMedia.h"

namespace oc
{

// The abstract base of the track media implementation, through which tracks hold their media.
class TrackMedia : public ITrackMedia
{
public:
    ~TrackMedia() override = default;

protected:
    TrackMedia() = default;
};

} // namespace oc
