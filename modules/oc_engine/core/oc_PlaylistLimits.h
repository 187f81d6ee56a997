#pragma once

#include "oc_data/general/oc_ITrackRef.h"

#include <cstdint>
#include <map>
#include <string>

namespace oc
{

class TrackList;

// The bounds of a recording source's playlist: whether there is room for more recordings, whether the
// list is over its maximum, and which first entries go when it grows past it. Reads the list under its lock.
class PlaylistLimits
{
public:
    struct Settings
    {
        int32_t maximum = 500; // MaximumNowPlayingCount
        int32_t minimum = 250; // MinimumNowPlayingCount
        int32_t history = 10;  // MinimumNowPlayingHistory
    };

    using Removals = std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string>;

    // The three settings as they are now.
    static Settings current();

    // list may be null (an empty list); current is the reference being played, may be empty; running tells
    // whether the source's feeds run.
    static void getStates(const TrackList* list, const ITrackRef* current, int32_t feedCount, bool running,
                          const Settings& settings, bool& room, bool& overMaximum);

    // The first unpinned references beyond the maximum (reason sizeReason) while the history before the
    // current one allows, then every other reference whose media is to be deleted (empty reason). The
    // current reference is never among them.
    static Removals collectPurge(const TrackList& list, const ITrackRef* current, int32_t feedCount,
                                 const Settings& settings, const std::string& sizeReason);
};

} // namespace oc
