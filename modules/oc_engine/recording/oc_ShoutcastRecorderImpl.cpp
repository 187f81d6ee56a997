/*
 * Builds the recording kind of feed and, for each connection that its base class opens, a fresh
 * recording request. The base runs the feed thread and calls back into createStreamer; this class
 * adds the storage folder, the split setting and the search window setting, which stay as
 * constructed.
 */
#include "oc_engine/recording/oc_ShoutcastRecorderImpl.h"

#include "oc_engine/recording/oc_OCHttpShoutcastRecorder.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_Radio.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/library/oc_ILibrary.h"

namespace oc
{

ReferenceCountedObjectPtr<ShoutcastRecorder>
ShoutcastRecorder::New(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
                       ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                       ReferenceCountedObjectPtr<TrackList> trackList, ReferenceCountedObjectPtr<Radio> station,
                       const std::string& storageFolderPath, bool split, bool dumpStream, bool dumpSearchWindows,
                       Clock& clock)
{
    return new ShoutcastRecorderImpl(std::move(thread), library, trackSource, trackList, station, storageFolderPath,
                                     split, dumpStream, dumpSearchWindows, clock);
}

ShoutcastRecorderImpl::ShoutcastRecorderImpl(std::unique_ptr<ThreadWithCallQueue> thread,
                                             ReferenceCountedObjectPtr<ILibrary> library,
                                             ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                                             ReferenceCountedObjectPtr<TrackList> trackList,
                                             ReferenceCountedObjectPtr<Radio> station,
                                             const std::string& storageFolderPath, bool split, bool dumpStream,
                                             bool dumpSearchWindows, Clock& clock)
    : ShoutcastRecorder(std::move(thread), library, trackSource, trackList, station, dumpStream, clock), split(split),
      dumpSearchWindows(dumpSearchWindows),
      storageFolder(storageFolderPath.empty() ? File::nonexistent : File(storageFolderPath))
{
}

// stop is called here although the base destructor calls it too: the feed thread calls
// createStreamer, which reads members of this class, so the thread has to end while they still
// exist. The base's later call finds no thread and returns.
ShoutcastRecorderImpl::~ShoutcastRecorderImpl()
{
    stop();
}

ReferenceCountedObjectPtr<OCHttpShoutcast> ShoutcastRecorderImpl::createStreamer(const RadioStream& stream)
{
    ReferenceCountedObjectPtr<OCHttpShoutcastRecorder> request = new OCHttpShoutcastRecorder(
        this, listeners, library, storageFolder, split, dumpStream, dumpSearchWindows);
    // URL, abort hook and title order have to be in place before connect executes the request.
    prepareRequest(*request, stream);
    request->setRecordingParameters(stream);
    return request.get();
}

} // namespace oc
