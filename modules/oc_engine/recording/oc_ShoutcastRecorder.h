#pragma once

#include "oc_engine/recording/oc_ShoutcastStreamerCommon.h"

#include <string>

namespace oc
{

// A feed that records the station's streams into track media.
class ShoutcastRecorder : public ShoutcastStreamerCommon
{
public:
    // storageFolderPath empty: media paths stay relative to the storage folder.
    static ReferenceCountedObjectPtr<ShoutcastRecorder>
    New(std::unique_ptr<ThreadWithCallQueue> thread, ReferenceCountedObjectPtr<ILibrary> library,
        ReferenceCountedObjectPtr<OVTrackSource> trackSource, ReferenceCountedObjectPtr<TrackList> trackList,
        ReferenceCountedObjectPtr<Radio> station, const std::string& storageFolderPath, bool split, bool dumpStream,
        bool dumpSearchWindows, Clock& clock = Clock::system());

protected:
    using ShoutcastStreamerCommon::ShoutcastStreamerCommon;
};

} // namespace oc
