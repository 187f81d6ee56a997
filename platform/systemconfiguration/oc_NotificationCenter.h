#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace oc::platform
{

// The process-local notification centre: observers register for a notice name, optionally from one
// sender only, and are called at once on the thread that posts.
class NotificationCenter
{
public:
    using Callback = void (*)(NotificationCenter* center, void* observer, const std::string& name, const void* sender);

    static NotificationCenter& getLocalCenter();

    // A null sender means notices from any sender.
    void addObserver(void* observer, Callback callback, const std::string& name, const void* sender);
    // Afterwards no callback of the observer runs, except one that the calling thread is inside.
    void removeEveryObserver(void* observer);
    void postNotification(const std::string& name, const void* sender);

private:
    struct Registration
    {
        void* observer;
        Callback callback;
        std::string name;
        const void* sender;
    };

    // Held while delivering, so that a removal waits for a delivery in progress.
    std::recursive_mutex lock;
    std::vector<Registration> registrations;
};

} // namespace oc::platform
