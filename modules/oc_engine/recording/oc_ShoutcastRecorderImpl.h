/*
 * Declares the recording feed that ShoutcastRecorder::New hands out: it reports itself as not live
 * and carries the settings that each new recording request is given.
 */
#pragma once

#include "oc_basics/files/oc_File.h"
#include "oc_engine/recording/oc_ShoutcastRecorder.h"

namespace oc
{

class ShoutcastRecorderImpl : public ShoutcastRecorder
{
public:
    ShoutcastRecorderImpl(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
                          ReferenceCountedObjectPtr<OVTrackSource> trackSource,
                          ReferenceCountedObjectPtr<TrackList> trackList, ReferenceCountedObjectPtr<Radio> station,
                          const std::string& storageFolderPath, bool split, bool dumpStream, bool dumpSearchWindows,
                          Clock& clock);
    // The thread ends before the parts that it uses go.
    ~ShoutcastRecorderImpl() override;

    bool getLive() override { return false; }
    bool getSplit() override { return split; }
    // An OCHttpShoutcastRecorder with the stream's recording parameters.
    ReferenceCountedObjectPtr<OCHttpShoutcast> createStreamer(const RadioStream& stream) override;

private:
    // Set by the constructor and read on the feed thread without a lock, so it must not change
    // while the feed runs.
    bool split;
    bool dumpSearchWindows;
    // File::nonexistent when the path given was empty.
    File storageFolder;
};

} // namespace oc
