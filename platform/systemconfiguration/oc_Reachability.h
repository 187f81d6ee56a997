#pragma once

#include "oc_ReachabilityStatusSource.h"

#include <memory>

namespace oc::platform
{

// The name of the change notice that a Reachability posts on the local notification centre.
inline constexpr const char* kNetworkReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

// Whether the internet can be reached over the default route, with a change notice on the local
// notification centre while its notifier runs.
class Reachability
{
public:
    enum NetworkStatus
    {
        NotReachable = 0,
        ReachableViaWiFi = 1,
        ReachableViaWWAN = 2,
    };

    // Watches the kernel's default route.
    static std::unique_ptr<Reachability> reachabilityForInternetConnection();
    // Watches the given source instead; tests pass a SettableReachabilityStatusSource.
    static std::unique_ptr<Reachability> reachabilityWithStatusSource(std::shared_ptr<ReachabilityStatusSource> source);

    explicit Reachability(std::shared_ptr<ReachabilityStatusSource> source);
    // Stops the notifier.
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Posts the notice, with this object as sender, at every change; false when changes cannot be watched.
    bool startNotifier();
    void stopNotifier();

    NetworkStatus currentReachabilityStatus() const;

private:
    std::shared_ptr<ReachabilityStatusSource> source;
    // A source may outlive this object and be watched by the next one; only our own watch is stopped.
    bool notifying = false;
};

} // namespace oc::platform
