#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_core/audio/oc_IAudioMixer.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"
#include "oc_data/general/oc_ITrackRef.h"

#include <mutex>

namespace oc
{

// Stands between the mixer and a view model: a mixer may still deliver a callback that was on its way when
// the view removed itself (a removal it completes later on its own thread), so the view never hands the
// mixer its own address. It hands out this counted relay, cuts it off when it closes, keeps it while it
// lives and lets it go through the delivery queue, behind anything posted to it before.
class MixerListenerRelay : public ReferenceCountedObject, public IAudioMixerListener
{
public:
    explicit MixerListenerRelay(IAudioMixerListener& target) : target(&target) {}

    // From now on nothing is passed on.
    void cutOff()
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        target = nullptr;
    }

    // Removes the relay from the mixer and cuts it off.
    void detach(IAudioMixer& mixer)
    {
        mixer.RemoveListener(this);
        cutOff();
    }

    // Lets the owner's hold go through the queue the mixer delivers on: a callback the mixer posted there
    // before still finds the relay alive (and cut off).
    static void release(ReferenceCountedObjectPtr<MixerListenerRelay>& relay, CallQueue& deliveryQueue)
    {
        if (relay == nullptr)
            return;
        deliveryQueue.queuef([keep = relay] {});
        relay = nullptr;
    }

    // The views follow only this one event.
    void OnAudioMixerCurrentTrackRefChanged(ReferenceCountedObjectPtr<ITrackRef> trackRef) override
    {
        // Held while passing on: cutOff waits for a callback in progress on another thread.
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (target != nullptr)
            target->OnAudioMixerCurrentTrackRefChanged(trackRef);
    }

private:
    std::recursive_mutex lock;
    IAudioMixerListener* target;
};

} // namespace oc
