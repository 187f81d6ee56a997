#pragma once

#include "oc_data/general/oc_ITrackMediaBuffer.h"

namespace oc
{

class TrackMedia;

// The ring in memory that carries a live stream from the live streamer to the player. Its reader waits
// until the ring has filled to a threshold, which doubles (with the ring) each time the player runs dry.
class TrackMediaCircularBuffer : public ITrackMediaBuffer
{
public:
    // Sizes in bytes; the ring starts at initialSize and grows up to maximumSize.
    static ReferenceCountedObjectPtr<TrackMediaCircularBuffer> New(TrackMedia& media, int initialSize, int maximumSize);

protected:
    TrackMediaCircularBuffer() = default;
};

} // namespace oc
