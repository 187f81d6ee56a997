/*
 * Declares the streamer variant that answers true for live and false for split; it is built from a
 * thread, library, track source, track list, station and clock, and supplies its own HTTP streamer
 * for a given radio stream through createStreamer.
 */
#pragma once

#include "oc_engine/recording/oc_ShoutcastStreamer.h"

namespace oc
{

class ShoutcastStreamerImpl : public ShoutcastStreamer
{
public:
    ShoutcastStreamerImpl(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                          ReferenceCountedObjectPtr<TrackList> trackList, ReferenceCountedObjectPtr<Radio> station,
                          bool dumpStream, Clock& clock);
    // The thread ends before the parts that it uses go.
    ~ShoutcastStreamerImpl() override;

    bool getLive() override { return true; }
    bool getSplit() override { return false; }
    // An OCHttpShoutcastStreamer.
    ReferenceCountedObjectPtr<OCHttpShoutcast> createStreamer(const RadioStream& stream) override;
};

} // namespace oc
