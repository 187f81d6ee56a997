/*
 * Reports changes in the kernel's routing by calling a handler. Starting a watch opens a netlink
 * socket and an eventfd and passes both to a thread, which polls them until the eventfd is
 * written. The handler gets no arguments, so the status has to be asked for separately, which
 * reads the route tables afresh. The settable source keeps its status in memory and runs its
 * handler on the thread that sets it.
 */
#include "oc_ReachabilityStatusSource.h"

#include "oc_RouteTable.h"

#include <cerrno>
#include <cstdint>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace oc::platform
{

namespace
{
int openRouteWatchSocket()
{
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return -1;
    sockaddr_nl address {};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
    {
        close(fd);
        return -1;
    }
    return fd;
}

// True when at least one message (or an overflow, which means lost changes) was read.
bool drainMessages(int fd)
{
    // The message contents are thrown away. Reading until the socket is empty folds a burst of
    // messages into one change, and MSG_DONTWAIT keeps the last recv from blocking a thread that
    // must also notice the eventfd.
    char buffer[8192];
    bool changed = false;
    for (;;)
    {
        const ssize_t got = recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (got > 0)
            changed = true;
        else if (got < 0 && errno == ENOBUFS)
            changed = true;
        else if (got < 0 && errno == EINTR)
            continue;
        else
            return changed;
    }
}
} // namespace

KernelRouteStatusSource::~KernelRouteStatusSource()
{
    stopWatching();
}

int KernelRouteStatusSource::currentStatus()
{
    return kernelReachabilityStatus();
}

bool KernelRouteStatusSource::startWatching(ChangeHandler handler)
{
    // Assigning to a std::thread that is still joinable ends the program, so an earlier watch is
    // stopped and joined first.
    stopWatching();
    const int socketFd = openRouteWatchSocket();
    if (socketFd < 0)
        return false;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0)
    {
        close(socketFd);
        return false;
    }
    std::lock_guard<std::mutex> guard(lock);
    wakeFd = wake;
    watcher = std::thread(&KernelRouteStatusSource::watch, this, socketFd, wake, std::move(handler));
    return true;
}

void KernelRouteStatusSource::stopWatching()
{
    std::thread ending;
    int wake = -1;
    {
        std::lock_guard<std::mutex> guard(lock);
        // Thread and descriptor are taken out together under the lock, so only one caller gets to
        // join, and the join runs with the lock free.
        ending = std::move(watcher);
        wake = wakeFd;
        wakeFd = -1;
    }
    if (!ending.joinable())
        return;
    const uint64_t one = 1;
    (void)!write(wake, &one, sizeof(one));
    ending.join();
    // Closed only after the join, because the thread polls this descriptor until it ends.
    close(wake);
}

void KernelRouteStatusSource::watch(int socketFd, int wake, ChangeHandler handler)
{
    pthread_setname_np(pthread_self(), "Reachability");
    pollfd watched[2] = { { socketFd, POLLIN, 0 }, { wake, POLLIN, 0 } };
    for (;;)
    {
        if (poll(watched, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        // Checked before the socket, so a route message that arrives together with the stop no
        // longer reaches the handler.
        if (watched[1].revents != 0)
            break;
        // An error flag that comes with POLLIN still goes on to drainMessages, where an overflow
        // shows as ENOBUFS.
        if ((watched[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (watched[0].revents & POLLIN) == 0)
            break;
        if (drainMessages(socketFd))
            handler();
    }
    close(socketFd);
}

bool SettableReachabilityStatusSource::startWatching(ChangeHandler newHandler)
{
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    handler = std::move(newHandler);
    return true;
}

void SettableReachabilityStatusSource::stopWatching()
{
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    handler = nullptr;
}

void SettableReachabilityStatusSource::setStatus(int newStatus)
{
    // Stored before the handler runs, so a handler that asks for the status gets the new one. The
    // old value is not compared: setting 1 twice calls the handler twice.
    status.store(newStatus);
    std::lock_guard<std::recursive_mutex> guard(deliveryLock);
    if (handler)
        handler();
}

} // namespace oc::platform
