#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"
#include "oc_core/audio/oc_IAudioMixerListener.h"

#include <mutex>

namespace oc
{

// Stands between the mixer and a view model: the mixer may deliver a callback after the view has removed
// itself (a removal it completes later on its own thread), so the view never hands the mixer its own
// address. It hands out this counted relay instead and cuts it off when it closes; the relay outlives the
// view for as long as someone still holds it.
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
