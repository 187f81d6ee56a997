/*
 * Watches the platform's network status and passes changes on to listeners through their queues.
 * Start registers for the platform's notice and creates the watch; each notice then leads through
 * the static networkStatusChanged to NetworkStatusChanged, which refreshes two flags and queues
 * them to the listeners. The lock guards the flags and the watch, and Close undoes what Start set
 * up.
 */
#include "oc_services/providers/oc_NetworkReachabilityProvider.h"

#include "oc_basics/diagnostic/oc_Tracer.h"

#include "systemconfiguration/oc_NotificationCenter.h"
#include "systemconfiguration/oc_Reachability.h"

#include <mutex>

namespace oc
{

ReferenceCountedObjectPtr<INetworkReachabilityProvider> INetworkReachabilityProvider::New()
{
    return ReferenceCountedObjectPtr<INetworkReachabilityProvider>(new NetworkReachabilityProvider());
}

// An empty factory selects the platform's own watch for the internet connection.
NetworkReachabilityProvider::NetworkReachabilityProvider(ReachabilityFactory factory)
    : makeReachability(factory ? std::move(factory)
                               : ReachabilityFactory(&platform::Reachability::reachabilityForInternetConnection))
{
}

NetworkReachabilityProvider::~NetworkReachabilityProvider()
{
    Close();
}

void NetworkReachabilityProvider::Start()
{
    // A second Start thus replaces the first watch and does not register the observer twice.
    Close();
    platform::NotificationCenter::getLocalCenter().addObserver(this, &NetworkReachabilityProvider::networkStatusChanged,
                                                               platform::kNetworkReachabilityChangedNotification,
                                                               nullptr);
    std::unique_ptr<platform::Reachability> made = makeReachability();
    if (made != nullptr && !made->startNotifier())
        CTracer::Instance()->Write(CTracer::WARNING,
                                   "Network changes cannot be watched; the status is read at start only");
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        reachability = std::move(made);
    }
    // Reports the state at the start. It also covers a notice that came before the watch was
    // stored, when UpdateNetworkStatus had nothing to ask.
    NetworkStatusChanged();
}

void NetworkReachabilityProvider::Stop()
{
    Close();
}

void NetworkReachabilityProvider::Close()
{
    // First no more notices, then the watch ends; the lock is not held while either waits.
    platform::NotificationCenter::getLocalCenter().removeEveryObserver(this);
    // Declared outside the locked block, so the watch is destroyed after the lock is released.
    std::unique_ptr<platform::Reachability> closing;
    {
        std::lock_guard<RecursiveMutex> guard(lock);
        closing = std::move(reachability);
    }
}

void NetworkReachabilityProvider::GetReachability(bool& viaWiFi, bool& viaWWAN)
{
    std::lock_guard<RecursiveMutex> guard(lock);
    viaWiFi = reachableViaWiFi;
    viaWWAN = reachableViaWWAN;
}

void NetworkReachabilityProvider::AddListener(NetworkListener* listener, CallQueue* queue)
{
    // Added before the flags are read: a change in between may be heard twice but is not missed.
    // The queue must not be null.
    listeners.add(listener, *queue);
    bool viaWiFi = false;
    bool viaWWAN = false;
    GetReachability(viaWiFi, viaWWAN);
    listeners.queue1(listener, &NetworkListener::OnNetworkStatusChanged, viaWiFi, viaWWAN);
}

void NetworkReachabilityProvider::RemoveListener(NetworkListener* listener)
{
    listeners.remove(listener);
}

void NetworkReachabilityProvider::networkStatusChanged(platform::NotificationCenter*, void* observer,
                                                       const std::string&, const void*)
{
    // The observer is the pointer that Start gave to addObserver.
    static_cast<NetworkReachabilityProvider*>(observer)->NetworkStatusChanged();
}

void NetworkReachabilityProvider::NetworkStatusChanged()
{
    UpdateNetworkStatus();
    bool viaWiFi = false;
    bool viaWWAN = false;
    GetReachability(viaWiFi, viaWWAN);
    listeners.queue(&NetworkListener::OnNetworkStatusChanged, viaWiFi, viaWWAN);
}

void NetworkReachabilityProvider::UpdateNetworkStatus()
{
    std::lock_guard<RecursiveMutex> guard(lock);
    // After Close there is nothing to ask, and the flags stay as they are.
    if (reachability == nullptr)
        return;
    const auto status = reachability->currentReachabilityStatus();
    // The status has one value, so at most one flag is true; any other status clears both.
    reachableViaWiFi = status == platform::Reachability::ReachableViaWiFi;
    reachableViaWWAN = status == platform::Reachability::ReachableViaWWAN;
}

} // namespace oc
