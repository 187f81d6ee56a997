#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>

namespace oc
{

class ITrackRef;
class OVTrackSource;

// The ordered track references of one track source, with the current one.
class ITrackList : public ReferenceCountedObject
{
public:
    ~ITrackList() override = default;

    virtual int64_t getTrackListID() const = 0;
    virtual ReferenceCountedObjectPtr<OVTrackSource> getOwner() const = 0;
    virtual ReferenceCountedObjectPtr<ITrackRef> getCurrentITrackRef() const = 0;
};

} // namespace oc
