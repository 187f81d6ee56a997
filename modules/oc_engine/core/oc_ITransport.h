#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_data/general/oc_ITrackRef.h"
#include "oc_data/general/oc_OVTrackSource.h"

namespace oc
{

class CallQueue;

// Playback control: the current track source and reference and the play state. Header only, so that the
// services below the engine may hold a transport without linking the engine.
class ITransport : public ReferenceCountedObject
{
public:
    class TransportListener
    {
    public:
        virtual ~TransportListener() = default;
        virtual void onTransportCurrentTrackSourceChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                          ReferenceCountedObjectPtr<ITrackRef> ref)
        {
        }
        virtual void onTransportCurrentTrackRefChanged(ReferenceCountedObjectPtr<OVTrackSource> source,
                                                       ReferenceCountedObjectPtr<ITrackRef> ref)
        {
        }
        virtual void onTransportPlayChanged(bool playing) {}
    };

    ~ITransport() override = default;

    // Posts the new listener the current source and reference, the play state and the other current values.
    virtual void addTransportListener(TransportListener* listener, CallQueue& queue) = 0;
    virtual void removeTransportListener(TransportListener* listener) = 0;
    // play false with flag false switches playback off.
    virtual void setPlay(bool play, bool flag) = 0;
    // Stops playback of the current track source.
    virtual void stop() = 0;
    virtual void stopRecordingAllTrackSources() = 0;
};

} // namespace oc
