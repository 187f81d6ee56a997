#pragma once

#include "oc_data/general/oc_ITrackMediaBuffer.h"

namespace oc
{

class TrackMedia;

// The buffer of a recorded media: its writer appends to the media's file, its readers follow the growing
// file and end only once writing has finished.
class TrackMediaFileBuffer : public ITrackMediaBuffer
{
public:
    static ReferenceCountedObjectPtr<TrackMediaFileBuffer> New(TrackMedia& media);

protected:
    TrackMediaFileBuffer() = default;
};

} // namespace oc
