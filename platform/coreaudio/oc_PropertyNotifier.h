#pragma once

#include "coreaudio/oc_CoreAudioTypes.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace oc::coreaudio
{

// The property listeners of every object and the one thread that calls them. Calls are made without any
// lock held; a removal waits for a call to that listener in progress, except on the notification thread.
class PropertyNotifier
{
public:
    static PropertyNotifier& instance();

    OSStatus add(AudioObjectID objectID, const AudioObjectPropertyAddress& address,
                 AudioObjectPropertyListenerProc proc, void* clientData);
    OSStatus remove(AudioObjectID objectID, const AudioObjectPropertyAddress& address,
                    AudioObjectPropertyListenerProc proc, void* clientData);

    // Queues a change; the listeners whose address matches, and that were registered by now, are called later
    // on the notification thread.
    void notify(AudioObjectID objectID, const AudioObjectPropertyAddress& changed);

    // Returns once every change queued so far has been delivered (at once on the notification thread).
    void waitUntilDelivered();

    static bool matches(const AudioObjectPropertyAddress& registered,
                        const AudioObjectPropertyAddress& changed) noexcept;

private:
    PropertyNotifier() = default;
    ~PropertyNotifier();

    struct Registration
    {
        AudioObjectID objectID;
        AudioObjectPropertyAddress address;
        AudioObjectPropertyListenerProc proc;
        void* clientData;
        uint64_t serial;
    };
    struct Change
    {
        AudioObjectID objectID;
        AudioObjectPropertyAddress address;
        uint64_t firstLaterSerial; // listeners added after the change do not hear of it
    };

    void run();
    void deliver(const Change& change, std::unique_lock<std::mutex>& lock);
    bool onNotificationThread() const;

    std::mutex lock;
    std::condition_variable changed;
    std::list<Registration> registrations;
    std::deque<Change> queue;
    uint64_t nextSerial = 1;
    uint64_t callingSerial = 0; // the registration being called, 0 when none
    bool delivering = false;
    bool quitting = false;
    std::thread thread;
};

} // namespace oc::coreaudio
