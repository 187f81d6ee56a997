#pragma once

#include "oc_engine/recording/oc_ShoutcastStreamerCommon.h"

namespace oc
{

// A live feed: the station's streams go into circular buffers that the player reads, nothing is recorded.
class ShoutcastStreamer : public ShoutcastStreamerCommon
{
public:
    static ReferenceCountedObjectPtr<ShoutcastStreamer>
    New(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<OVTrackSource> trackSource, ReferenceCountedObjectPtr<TrackList> trackList,
        ReferenceCountedObjectPtr<Radio> station, bool dumpStream, Clock& clock = Clock::system());

protected:
    using ShoutcastStreamerCommon::ShoutcastStreamerCommon;
};

} // namespace oc
