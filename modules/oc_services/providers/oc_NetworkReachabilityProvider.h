#pragma once

#include "oc_basics/events/oc_Listeners.h"
#include "oc_basics/threads/oc_RecursiveMutex.h"
#include "oc_services/providers/oc_INetworkReachabilityProvider.h"

#include <functional>
#include <memory>
#include <string>

namespace oc::platform
{
class NotificationCenter;
class Reachability;
} // namespace oc::platform

namespace oc
{

// Reachability of the default route through the platform's reachability object; every change notice of
// the system reaches the listeners, also when neither flag changed.
class NetworkReachabilityProvider : public INetworkReachabilityProvider
{
public:
    using ReachabilityFactory = std::function<std::unique_ptr<platform::Reachability>()>;

    // Start makes its reachability object with the factory; the default watches the kernel's routes.
    explicit NetworkReachabilityProvider(ReachabilityFactory makeReachability = {});
    ~NetworkReachabilityProvider() override;

    void Start() override;
    void Stop() override;
    void Close() override;
    void GetReachability(bool& viaWiFi, bool& viaWWAN) override;
    void AddListener(NetworkListener* listener, CallQueue* queue) override;
    void RemoveListener(NetworkListener* listener) override;

private:
    // The notice callback; observer is the provider.
    static void networkStatusChanged(platform::NotificationCenter* center, void* observer, const std::string& name,
                                     const void* sender);
    void NetworkStatusChanged();
    void UpdateNetworkStatus();

    bool reachableViaWiFi = false;
    bool reachableViaWWAN = false;
    RecursiveMutex lock;
    std::unique_ptr<platform::Reachability> reachability; // under lock
    Listeners<NetworkListener> listeners;
    ReachabilityFactory makeReachability;
};

} // namespace oc
