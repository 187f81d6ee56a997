/*
 * Delivers named notices synchronously to registered callbacks, under one recursive lock that lets
 * a callback add, remove or post on the same thread. Registrations are not merged, so an observer
 * added twice for a name is called twice.
 */
#include "oc_NotificationCenter.h"

#include <algorithm>

namespace oc::platform
{

NotificationCenter& NotificationCenter::getLocalCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(void* observer, Callback callback, const std::string& name, const void* sender)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    registrations.push_back({ observer, callback, name, sender });
}

void NotificationCenter::removeEveryObserver(void* observer)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    std::erase_if(registrations, [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::postNotification(const std::string& name, const void* sender)
{
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A copy: a callback may add or remove registrations.
    const std::vector<Registration> current = registrations;
    // Registrations added by a callback are not in the copy and first hear the next post.
    for (const Registration& r : current)
    {
        if (r.name != name || (r.sender != nullptr && r.sender != sender))
            continue;
        // Checked again before each call, since an earlier callback may have removed this
        // observer, whose pointer could by now be dangling.
        const bool stillRegistered = std::any_of(registrations.begin(), registrations.end(),
                                                 [&r](const Registration& now) { return now.observer == r.observer; });
        if (stillRegistered)
            r.callback(this, r.observer, name, sender);
    }
}

} // namespace oc::platform
