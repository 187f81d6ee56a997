#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

// The part of playback control that the sleep timer ends when it expires. The transport implements it; the
// timer sits in a layer below the engine and knows no more of it than this.
class ISleepTimerTransport : public ReferenceCountedObject
{
public:
    // play false with keepStreamOnPause false switches playback off.
    virtual void setPlay(bool play, bool keepStreamOnPause) = 0;
    // Stops playback of the current track source.
    virtual void stop() = 0;
    virtual void stopRecordingAllTrackSources() = 0;
};

} // namespace oc
