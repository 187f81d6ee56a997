/*
 * Keeps the registered listeners and a queue of changes, and delivers the changes one after
 * another on a single thread. notify only queues, and run takes each change out and passes it to
 * deliver, which calls the matching listeners. One mutex guards all the state, and one condition
 * variable serves new work, the end of a call and the end of a delivery, so waiters recheck their
 * own condition and wakeups use notify_all.
 */
#include "coreaudio/oc_PropertyNotifier.h"

#include <pthread.h>

#include <algorithm>

namespace oc::coreaudio
{

PropertyNotifier& PropertyNotifier::instance()
{
    // Never destroyed: listeners may be removed by static objects at exit.
    static PropertyNotifier* notifier = new PropertyNotifier();
    return *notifier;
}

PropertyNotifier::~PropertyNotifier()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        quitting = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

bool PropertyNotifier::matches(const AudioObjectPropertyAddress& registered,
                               const AudioObjectPropertyAddress& changed) noexcept
{
    // Wildcards count only on the registered side. A listener for any scope of 'volm' on element 0
    // hears of a change in 'outp', element 0, but not in element 1.
    return (registered.mSelector == kAudioObjectPropertySelectorWildcard ||
            registered.mSelector == changed.mSelector) &&
           (registered.mScope == kAudioObjectPropertyScopeWildcard || registered.mScope == changed.mScope) &&
           (registered.mElement == kAudioObjectPropertyElementWildcard || registered.mElement == changed.mElement);
}

OSStatus PropertyNotifier::add(AudioObjectID objectID, const AudioObjectPropertyAddress& address,
                               AudioObjectPropertyListenerProc proc, void* clientData)
{
    if (proc == nullptr)
        return kAudioHardwareIllegalOperationError;
    std::lock_guard<std::mutex> guard(lock);
    for (const auto& r : registrations)
        if (r.objectID == objectID && r.address == address && r.proc == proc && r.clientData == clientData)
            return noErr;
    // Serials rise and are not reused, so they order registrations against changes and still
    // identify one after the list has changed.
    registrations.push_back({ objectID, address, proc, clientData, nextSerial++ });
    return noErr;
}

OSStatus PropertyNotifier::remove(AudioObjectID objectID, const AudioObjectPropertyAddress& address,
                                  AudioObjectPropertyListenerProc proc, void* clientData)
{
    std::unique_lock<std::mutex> guard(lock);
    auto found = std::find_if(registrations.begin(), registrations.end(),
                              [&](const Registration& r) {
                                  return r.objectID == objectID && r.address == address && r.proc == proc &&
                                         r.clientData == clientData;
                              });
    if (found == registrations.end())
        return kAudioHardwareIllegalOperationError;
    // Read before the erase, which invalidates the iterator.
    const uint64_t serial = found->serial;
    registrations.erase(found);
    // On the notification thread the call in progress may be the very one making this removal, and
    // waiting for it to end would never finish.
    if (!onNotificationThread())
        changed.wait(guard, [&] { return callingSerial != serial; });
    return noErr;
}

void PropertyNotifier::notify(AudioObjectID objectID, const AudioObjectPropertyAddress& address)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Stores the next serial without using it up. With listeners 1 and 2 present the change
        // carries 3; a listener added afterwards gets 3 and fails the test serial < 3.
        queue.push_back({ objectID, address, nextSerial });
        if (!thread.joinable())
            thread = std::thread([this] { run(); });
    }
    changed.notify_all();
}

void PropertyNotifier::waitUntilDelivered()
{
    std::unique_lock<std::mutex> guard(lock);
    if (onNotificationThread())
        return;
    // Both conditions are needed, because run takes a change off the queue before delivering it.
    changed.wait(guard, [&] { return queue.empty() && !delivering; });
}

bool PropertyNotifier::onNotificationThread() const
{
    // Called with the lock held, since notify assigns thread under it.
    return thread.joinable() && thread.get_id() == std::this_thread::get_id();
}

void PropertyNotifier::run()
{
    pthread_setname_np(pthread_self(), "CoreAudioNotify");
    std::unique_lock<std::mutex> guard(lock);
    while (!quitting)
    {
        if (queue.empty())
        {
            changed.wait(guard);
            continue;
        }
        const Change change = queue.front();
        queue.pop_front();
        delivering = true;
        deliver(change, guard);
        delivering = false;
        changed.notify_all();
    }
}

// Calls one listener at a time with the lock released; a listener removed meanwhile is skipped.
void PropertyNotifier::deliver(const Change& change, std::unique_lock<std::mutex>& guard)
{
    // Collects serials instead of iterators, as listeners may be removed while the lock is
    // released.
    std::vector<uint64_t> due;
    for (const auto& r : registrations)
        if (r.objectID == change.objectID && r.serial < change.firstLaterSerial && matches(r.address, change.address))
            due.push_back(r.serial);
    for (const uint64_t serial : due)
    {
        auto found = std::find_if(registrations.begin(), registrations.end(),
                                  [&](const Registration& r) { return r.serial == serial; });
        if (found == registrations.end())
            continue;
        // A copy, so the unlocked call does not depend on a list entry that can be erased
        // meanwhile.
        const Registration call = *found;
        callingSerial = serial;
        guard.unlock();
        try
        {
            call.proc(change.objectID, 1, &change.address, call.clientData);
        }
        catch (...)
        {
            // A failing listener must not end the notification thread.
        }
        guard.lock();
        callingSerial = 0;
        // Wakes a remove that is waiting for this call to end.
        changed.notify_all();
    }
}

} // namespace oc::coreaudio
