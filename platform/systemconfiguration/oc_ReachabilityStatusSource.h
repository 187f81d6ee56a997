#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace oc::platform
{

// Where a Reachability reads its status and hears of changes.
class ReachabilityStatusSource
{
public:
    using ChangeHandler = std::function<void()>;

    virtual ~ReachabilityStatusSource() = default;

    // 0 not reachable, 1 reachable, 2 reachable over a cellular connection.
    virtual int currentStatus() = 0;
    // Calls the handler for every change until stopWatching; false when changes cannot be watched.
    // One watch at a time: a new one replaces the last.
    virtual bool startWatching(ChangeHandler handler) = 0;
    // Afterwards the handler is not called any more.
    virtual void stopWatching() = 0;
};

// The kernel's route tables, watched through an rtnetlink socket on a thread of its own.
class KernelRouteStatusSource : public ReachabilityStatusSource
{
public:
    KernelRouteStatusSource() = default;
    ~KernelRouteStatusSource() override;

    int currentStatus() override;
    bool startWatching(ChangeHandler handler) override;
    void stopWatching() override;

private:
    void watch(int socketFd, int wakeFd, ChangeHandler handler);

    std::mutex lock;
    std::thread watcher;
    int wakeFd = -1;
};

// A status set by hand; each setStatus is a change notice, delivered on the caller's thread.
class SettableReachabilityStatusSource : public ReachabilityStatusSource
{
public:
    explicit SettableReachabilityStatusSource(int status = 0) : status(status) {}

    int currentStatus() override { return status.load(); }
    bool startWatching(ChangeHandler handler) override;
    void stopWatching() override;

    void setStatus(int newStatus);

private:
    std::atomic<int> status;
    // Held while the handler runs, so that stopWatching waits for it.
    std::recursive_mutex deliveryLock;
    ChangeHandler handler;
};

} // namespace oc::platform
