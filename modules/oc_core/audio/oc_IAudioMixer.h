#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <cstdint>

namespace oc
{

class ITrackRef;

// The mixer as its users outside the audio engine see it. Both calls are queued to the mixer's manager
// thread and applied on the audio thread.
class IAudioMixer : public ReferenceCountedObject
{
public:
    ~IAudioMixer() override = default;

    // current plays, next follows; a negative position keeps the position; playPosInterval goes to the
    // new track's stream.
    virtual void setCurrentTrackRef(ReferenceCountedObjectPtr<ITrackRef> current,
                                    ReferenceCountedObjectPtr<ITrackRef> next, float fadeIn, float fadeOut, bool play,
                                    int64_t position, float playPosInterval) = 0;
    // The factor scaling the output; 0 or below becomes 1e-10, 1 or above becomes 1.
    virtual void setVolumeFadeFactor(float factor) = 0;
};

} // namespace oc
