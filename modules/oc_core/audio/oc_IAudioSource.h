#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

class IAudioStream2;

// What the mixer keeps audible: the stream of the current track and, optionally, the stream that follows.
class IAudioSource : public ReferenceCountedObject
{
public:
    static ReferenceCountedObjectPtr<IAudioSource> New();
    // current must be set. A persistent source never ends by itself.
    static ReferenceCountedObjectPtr<IAudioSource> New(ReferenceCountedObjectPtr<IAudioStream2> current,
                                                       ReferenceCountedObjectPtr<IAudioStream2> next, bool persistent);

    ~IAudioSource() override = default;

    virtual ReferenceCountedObjectPtr<IAudioStream2> getStream() = 0;
    // Empty when none.
    virtual ReferenceCountedObjectPtr<IAudioStream2> getNextStream() = 0;
};

} // namespace oc
