#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <string>

namespace oc
{

class ITrackRef;

// Where the track repository reports a reference it dropped while loading a list. The event log lives in
// a library above this one, so the repository knows it only through this interface.
class TrackRefRemovalLog
{
public:
    virtual ~TrackRefRemovalLog() = default;

    // reason: empty, or a translated text appended to the entry.
    virtual void logTrackRefRemoved(const ReferenceCountedObjectPtr<ITrackRef>& ref, const std::string& reason) = 0;
};

} // namespace oc
