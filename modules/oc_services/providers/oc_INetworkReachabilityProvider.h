#pragma once

#include "oc_basics/memory/oc_ReferenceCountedObject.h"

namespace oc
{

class CallQueue;

// Whether the internet can be reached, over Wi-Fi or a wired network, or over a cellular connection.
class INetworkReachabilityProvider : public ReferenceCountedObject
{
public:
    class NetworkListener
    {
    public:
        virtual ~NetworkListener() = default;
        virtual void OnNetworkStatusChanged(bool reachableViaWiFi, bool reachableViaWWAN) {}
    };

    // The platform's provider, not yet started.
    static ReferenceCountedObjectPtr<INetworkReachabilityProvider> New();

    ~INetworkReachabilityProvider() override = default;

    // Begins watching; the listeners hear the current state at once.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Stops watching; the flags keep their last values.
    virtual void Close() = 0;
    // From any thread.
    virtual void GetReachability(bool& viaWiFi, bool& viaWWAN) = 0;
    // The new listener alone hears the current flags through its queue.
    virtual void AddListener(NetworkListener* listener, CallQueue* queue) = 0;
    virtual void RemoveListener(NetworkListener* listener) = 0;
};

} // namespace oc
