#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_AudioBufferPool.h"
#include "oc_core/audio/oc_IEnvelopeIndex.h"

#include <cstdint>

namespace oc
{

class CallQueue;
class ITrackRef;

// One playing track reference, decoded ahead on a thread of its own ("AudioStream2Impl") and delivered
// as float stereo at the device rate.
class IAudioStream2 : public ReferenceCountedObject
{
public:
    // Callbacks, each queued on the call queue the listener registered with. The stream is named by
    // identity only.
    class Listener
    {
    public:
        virtual void OnPlay(IAudioStream2* stream, bool play) {}
        virtual void OnPlayPos(IAudioStream2* stream, int64_t frame) {}
        virtual void OnPrepared(IAudioStream2* stream, int64_t inSample, int64_t outSample, int64_t lengthInFrames,
                                long sampleRate)
        {
        }
        virtual void OnEnvelopesPrepared(IAudioStream2* stream, ReferenceCountedObjectPtr<IEnvelopeIndex> envelopes) {}

    protected:
        ~Listener() = default;
    };

    static constexpr int64_t liveEnd = INT64_MAX;

    // A stream of a media without content type is silent: it delivers silence and never ends.
    static ReferenceCountedObjectPtr<IAudioStream2> New(ReferenceCountedObjectPtr<ITrackRef> trackRef,
                                                        OrvaAudioBlockPool& pool, bool dynamicReplayGain,
                                                        float preampDb, float playPosIntervalSeconds);

    ~IAudioStream2() override = default;

    // frame liveEnd: the live end of a media still being written.
    virtual void setPlayPos(int64_t frame, bool fadeIn, bool immediate) = 0;
    virtual ReferenceCountedObjectPtr<ITrackRef> getITrackRef() = 0;
    // The new listener gets the play flag and the prepared properties queued to it alone.
    virtual void addListener(Listener* listener, CallQueue* queue) = 0;
    virtual void removeListener(Listener* listener) = 0;
};

} // namespace oc
