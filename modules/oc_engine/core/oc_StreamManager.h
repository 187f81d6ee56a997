#pragma once

#include "oc_basics/time/oc_Clock.h"
#include "oc_engine/core/oc_IStreamManager.h"

namespace oc
{

class CallQueue;
class IAudioMixer;
class IEnvironmentTracker;
class INetworkReachabilityProvider;
class LogProvider;

// The stream manager's factory.
class StreamManager : public IStreamManager
{
public:
    // Not started; the feeds wait and retry on the clock. The mixer is only called on the GUI queue.
    static ReferenceCountedObjectPtr<StreamManager> New(CallQueue& guiQueue, IAudioMixer& mixer,
                                                        LogProvider& logProvider,
                                                        INetworkReachabilityProvider& reachability,
                                                        IEnvironmentTracker& environment,
                                                        Clock& clock = Clock::system());
};

} // namespace oc
