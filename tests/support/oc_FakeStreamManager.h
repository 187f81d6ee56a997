#pragma once

// Header only: it needs the stream manager interface of the engine, which the support library does not link.

#include "oc_basics/events/oc_Listeners.h"
#include "oc_data/general/oc_OVTrackSource.h"
#include "oc_data/general/oc_TrackList.h"
#include "oc_engine/core/oc_IStreamManager.h"
#include "support/oc_EventLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace oc::test
{

// A stream manager that records the calls made on it, in order, and keeps the sources it was handed:
// "addActiveTrackSource(<source id>, live, splitStream, tracksOnly, background)" with the flags as 0 or 1,
// "removeActiveTrackSource(<source id>, keepBackground)", "addListener", "removeListener". It streams
// nothing; a new listener is posted the current (empty) state, as the real one does.
class FakeStreamManager : public IStreamManager
{
public:
    void addActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, ReferenceCountedObjectPtr<TrackList> list,
                              ReferenceCountedObjectPtr<ITrackRef> ref, bool live, bool splitStream, bool tracksOnly,
                              bool background) override
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            added.push_back(source);
        }
        calls.add("addActiveTrackSource(" + idOf(source) + ", " + flag(live) + ", " + flag(splitStream) + ", " +
                  flag(tracksOnly) + ", " + flag(background) + ")");
    }
    void removeActiveTrackSource(ReferenceCountedObjectPtr<OVTrackSource> source, bool keepBackground) override
    {
        calls.add("removeActiveTrackSource(" + idOf(source) + ", " + flag(keepBackground) + ")");
    }
    void addListener(Listener* listener, CallQueue& queue) override
    {
        calls.add("addListener");
        listeners.add(listener, queue);
        listeners.queue1(listener, &Listener::onStreamManagerStateChanged, StreamManagerState());
    }
    void removeListener(Listener* listener) override
    {
        calls.add("removeListener");
        listeners.remove(listener);
    }

    // Posts a state to every listener, as the real one does after each change.
    void postState(const StreamManagerState& state) { listeners.queue(&Listener::onStreamManagerStateChanged, state); }

    // The sources handed over by addActiveTrackSource, in order.
    std::vector<ReferenceCountedObjectPtr<OVTrackSource>> addedSources() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return added;
    }

    EventLog calls;

private:
    static std::string flag(bool value) { return value ? "1" : "0"; }
    static std::string idOf(const ReferenceCountedObjectPtr<OVTrackSource>& source)
    {
        return source != nullptr ? std::to_string(source->getID()) : std::string("null");
    }

    mutable std::mutex lock;
    std::vector<ReferenceCountedObjectPtr<OVTrackSource>> added;
    Listeners<Listener> listeners;
};

} // namespace oc::test
