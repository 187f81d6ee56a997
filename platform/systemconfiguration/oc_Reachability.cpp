/*
 * Turns a status source's changes into notices on the local centre and its numeric status into a
 * NetworkStatus. The notice carries no status, so an observer asks currentReachabilityStatus(),
 * which also works without the notifier.
 */
#include "oc_Reachability.h"

#include "oc_NotificationCenter.h"

namespace oc::platform
{

std::unique_ptr<Reachability> Reachability::reachabilityForInternetConnection()
{
    return std::make_unique<Reachability>(std::make_shared<KernelRouteStatusSource>());
}

std::unique_ptr<Reachability>
Reachability::reachabilityWithStatusSource(std::shared_ptr<ReachabilityStatusSource> source)
{
    return std::make_unique<Reachability>(std::move(source));
}

Reachability::Reachability(std::shared_ptr<ReachabilityStatusSource> source) : source(std::move(source)) {}

Reachability::~Reachability()
{
    // The watch's callback holds a bare pointer to this object, so it must end before the object
    // does.
    stopNotifier();
}

bool Reachability::startNotifier()
{
    notifying = source->startWatching(
        [this]
        { NotificationCenter::getLocalCenter().postNotification(kNetworkReachabilityChangedNotification, this); });
    return notifying;
}

void Reachability::stopNotifier()
{
    if (notifying)
        source->stopWatching();
    notifying = false;
}

Reachability::NetworkStatus Reachability::currentReachabilityStatus() const
{
    switch (source->currentStatus())
    {
    case 1:
        return ReachableViaWiFi;
    case 2:
        return ReachableViaWWAN;
    // Any value other than 1 or 2 counts as no connection.
    default:
        return NotReachable;
    }
}

} // namespace oc::platform
