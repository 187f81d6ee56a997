#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrackList.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"

#include <cstdint>
#include <map>
#include <string>

namespace oc
{

// The stream manager's records and state values as views see them: the snapshot its listeners receive
// and the display texts of each state.
class IStreamManager
{
public:
    enum State : int32_t
    {
        NoNetwork = 0,
        StorageLow = 1,
        RecordingDisabled = 2,
        Paused = 3,
        Active = 4,
        ActiveReserved = 5,
        Stopped = 6,
    };

    struct ActiveTrackSource
    {
        ActiveTrackSource() = default;
        ActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<ITrackList> list,
                          bool live, bool splitStream, bool tracksOnly, bool background);

        ReferenceCountedObjectPtr<OVTrackSource> trackSource;
        ReferenceCountedObjectPtr<ITrackList> trackList;
        ReferenceCountedObjectPtr<ITrackRef> trackRef;
        std::string streamingTitle;
        bool live = false;
        bool splitStream = false;
        bool tracksOnly = false;
        bool background = false;
        State state = Stopped;
        bool stopped = true;
    };

    struct StreamManagerState
    {
        ReferenceCountedObjectPtr<OVTrackSource> currentTrackSource;
        // Keyed by the source's identity (its address), so iteration follows those identities.
        std::map<const OVTrackSource*, ActiveTrackSource> activeTrackSources;
    };

    // Fills title and text with the translated display texts of a state; states from Stopped on leave
    // them as they were unless showStopped is set.
    static void getInfoForState(State state, bool live, bool background, bool showStopped, std::string& title,
                                std::string& text);
};

} // namespace oc
