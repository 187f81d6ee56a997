/*
 * Carries library events to the views under test over the queues they registered with, and keeps
 * what the views ask for. Registration stores listener and queue in a shared registry; post queues
 * one call per entry, and that call looks the listener up again when it runs. Requests end up in
 * calls, lastContext and trackSourceRequests, where the test reads them and, if it wants an
 * answer, posts the event itself. The registry's lock covers the listener list, not lastContext or
 * trackSourceRequests.
 */
#pragma once

#include "oc_basics/threads/oc_CallQueue.h"
#include "oc_data/general/oc_AllTracksTrackSource.h"
#include "oc_data/general/oc_OVNode.h"
#include "support/oc_EventLog.h"
#include "support/oc_NullLibrary.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace oc::test
{

// A library for the view models' tests: it keeps its listeners with their queues, lets the test post
// library events to them (a listener removed before delivery is skipped, as the real list does), logs
// the requests the views make, and answers nothing by itself.
class ViewTestLibrary : public NullLibrary
{
public:
    struct TrackSourceRequest
    {
        void* context = nullptr;
        ReferenceCountedObjectPtr<IOVNode> node;
        ReferenceCountedObjectPtr<OVTrackSource> source;
    };

    // Duplicates are kept: a listener added twice gets each event twice and counts as two, and one
    // removeListener drops both entries. The queue is held by plain pointer, so it must outlive
    // the registration.
    void addListener(Listener* listener, CallQueue& queue) override
    {
        std::lock_guard<std::mutex> guard(registry->lock);
        registry->listeners.emplace_back(listener, &queue);
        calls.add("addListener");
    }
    // An unknown listener changes nothing in the list, but the call is still logged.
    void removeListener(Listener* listener) override
    {
        std::lock_guard<std::mutex> guard(registry->lock);
        auto& listeners = registry->listeners;
        listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                       [&](const auto& entry) { return entry.first == listener; }),
                        listeners.end());
        calls.add("removeListener");
    }

    // Posts the event to every registered listener on its own queue.
    template <typename Member, typename... Args> void post(Member member, Args... args)
    {
        // The lock keeps the list fixed while it is walked. It also means that queuef must not run
        // the call at once: has would then lock the same non-recursive mutex again.
        std::lock_guard<std::mutex> guard(registry->lock);
        for (const auto& [listener, queue] : registry->listeners)
            queue->queuef(
                [registry = registry, listener = listener, member, args...]
                {
                    // has releases the lock before the handler is called, so a handler may add or
                    // remove listeners itself. The arguments were copied into the call, which
                    // keeps counted objects alive until delivery.
                    if (registry->has(listener))
                        (listener->*member)(args...);
                });
    }

    size_t listenerCount() const
    {
        std::lock_guard<std::mutex> guard(registry->lock);
        return registry->listeners.size();
    }

    ReferenceCountedObjectPtr<OVNode> getAllTracksNode() override { return allTracksNode; }
    void getTrackSource(void* context, ReferenceCountedObjectPtr<IOVNode> node,
                        ReferenceCountedObjectPtr<OVTrackSource> source) override
    {
        // The context is stored with the request so that a test can send it back in the answering
        // event.
        trackSourceRequests.push_back({ context, node, source });
    }

    void insertTracksAfterAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                          ReferenceCountedObjectPtr<ITrackRef>, bool move) override
    {
        // The number is that of the references, the flag is move: three moved references log
        // "insertTracksAfterAskOnDuplicates(3, 1)". The target reference is not recorded.
        record("insertTracksAfterAskOnDuplicates", context, refs.size(), move);
    }
    void appendTracksAskOnDuplicates(void* context, std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs,
                                     ReferenceCountedObjectPtr<OVTrackSource>, bool move) override
    {
        record("appendTracksAskOnDuplicates", context, refs.size(), move);
    }
    void removeTrackRefsFromPlaylist(std::map<ReferenceCountedObjectPtr<ITrackRef>, std::string> refs) override
    {
        // This request has no context, so lastContext becomes null and the value of an earlier
        // request is lost. The strings in the map are not logged.
        record("removeTrackRefsFromPlaylist", nullptr, refs.size(), false);
    }
    void setPin(std::vector<ReferenceCountedObjectPtr<ITrackRef>> refs, bool pinned) override
    {
        // Here the flag is the pin state: unpinning two references logs "setPin(2, 0)".
        record("setPin", nullptr, refs.size(), pinned);
    }

    EventLog calls;
    void* lastContext = nullptr;
    std::vector<TrackSourceRequest> trackSourceRequests;
    const ReferenceCountedObjectPtr<OVNode> allTracksNode = OVNode::New(AllTracksTrackSource::New());

private:
    // Kept apart from the library object so that a queued call can hold it by shared pointer and
    // still ask has after the library is gone.
    struct Registry
    {
        bool has(Listener* listener)
        {
            std::lock_guard<std::mutex> guard(lock);
            return std::any_of(listeners.begin(), listeners.end(),
                               [&](const auto& entry) { return entry.first == listener; });
        }

        std::mutex lock;
        std::vector<std::pair<Listener*, CallQueue*>> listeners;
    };

    void record(const std::string& name, void* context, size_t count, bool flag)
    {
        lastContext = context;
        calls.add(name + "(" + std::to_string(count) + ", " + (flag ? "1" : "0") + ")");
    }

    // Shared with queued deliveries, which may outlive a test's library.
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
};

} // namespace oc::test
