#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

#include <memory>

namespace juce
{
class Component;
}

namespace oc
{

class IAudioMixer;
class OCGuiCallQueue;

// What the volume control needs of the shell's core view: the GUI call queue, the mixer and the audio-output
// chooser it shows in a call-out.
class IVolumeComponentHost
{
public:
    virtual OCGuiCallQueue& getGuiCallQueue() = 0;
    virtual ReferenceCountedObjectPtr<IAudioMixer> getIMixer() = 0;
    // A new routing panel, owned by the caller; null when there is none.
    virtual std::unique_ptr<juce::Component> createRoutingPanel() = 0;

protected:
    ~IVolumeComponentHost() = default;
};

} // namespace oc
