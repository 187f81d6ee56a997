/*
 * Builds the live kind of feed, whose requests play a stream without recording it. Connecting,
 * failing over and waiting are left to the base class, which calls createStreamer on the feed
 * thread for each connection.
 */
#include "oc_engine/recording/oc_ShoutcastStreamerImpl.h"

#include "oc_engine/recording/oc_OCHttpShoutcastStreamer.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

ReferenceCountedObjectPtr<ShoutcastStreamer>
ShoutcastStreamer::New(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
                       ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                       ReferenceCountedObjectPtr<TrackList> trackList, ReferenceCountedObjectPtr<Radio> station,
                       bool dumpStream, Clock& clock)
{
    return new ShoutcastStreamerImpl(std::move(thread), library, trackSource, trackList, station, dumpStream, clock);
}

ShoutcastStreamerImpl::ShoutcastStreamerImpl(std::unique_ptr<ThreadWithCallQueue> thread,
                                             ReferenceCountedObjectPtr<ILibrary> library,
                                             ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                                             ReferenceCountedObjectPtr<TrackList> trackList,
                                             ReferenceCountedObjectPtr<Radio> station, bool dumpStream, Clock& clock)
    : ShoutcastStreamer(std::move(thread), library, trackSource, trackList, station, dumpStream, clock)
{
}

// The feed thread calls this class's createStreamer, so it has to end before this part of the
// object is gone; the base destructor's own stop then has nothing left to do.
ShoutcastStreamerImpl::~ShoutcastStreamerImpl()
{
    stop();
}

ReferenceCountedObjectPtr<OCHttpShoutcast> ShoutcastStreamerImpl::createStreamer(const RadioStream& stream)
{
    // The listeners are passed by reference and live in this feed, so the request also takes a
    // counted pointer to the feed. connect drops its hold on the request when it returns.
    ReferenceCountedObjectPtr<OCHttpShoutcastStreamer> request =
        new OCHttpShoutcastStreamer(this, listeners, library, dumpStream, clock);
    prepareRequest(*request, stream);
    return request.get();
}

} // namespace oc
